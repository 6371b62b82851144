// The Internet protocol records of a slot: 111x (IP), 112x and 113x (TCP),
// 114x (UDP), x the platform's network digit.
//
// The savers take the collector network fields from the interval's network
// record (a field the record does not carry counts as 0) and keep each
// record's values in print order: the IP table holds 111x, the TCP table 112x
// then 113x, the UDP table 114x. Sums and differences are formed in single
// precision, as the collector's values are.
#include <array>

#include "perf_records.h"
#include "perf_records_util.h"

namespace {

// Network slot of a collector field; -1 when the platform's record has none.
using NetSlotOf = int (*)(int field);

// The ranges include both ends: 1101 maps to slot 0 and 1177 to slot 76. Tru64 and Linux share the
// numbers from 1101 on, so a field number has a meaning just together with its platform's
// function.
int net_slot_tru(int field) { return field >= 1101 && field <= 1177 ? field - 1101 : -1; }
int net_slot_sun(int field) { return field >= 801 && field <= 920 ? field - 801 : -1; }
int net_slot_linux(int field) { return field >= 1101 && field <= 1161 ? field - 1101 : -1; }

// The values of one network record by collector field number.
class NetFields {
  public:
    // Keeps the pointer without owning or checking it: net_ready must have found the record, and
    // the record must outlive this object.
    NetFields(ZkdCtxNet *net, NetSlotOf slot_of) : net_(net), slot_of_(slot_of) {}
    // An unmapped field or a slot outside the array reads as 0, so the savers can use fields in
    // sums without testing each one.
    float operator[](int field) const {
        const int k = slot_of_(field);
        return k >= 0 && k < ZKD_NET_SLOTS ? net_->slots[k] : 0.0f;
    }
    // A field's value, replaced by 0 (also in the record) when negative.
    float not_negative(int field) {
        // The correction is written into the shared record, so later reads of the field, through
        // this object or another, also see 0. For that reason the method is not const and the
        // HP-UX saver's object for the 10.20 form is not either.
        const int k = slot_of_(field);
        if (k < 0 || k >= ZKD_NET_SLOTS) return 0.0f;
        if (net_->slots[k] < 0) net_->slots[k] = 0.0f;
        return net_->slots[k];
    }

  private:
    ZkdCtxNet *net_;
    NetSlotOf slot_of_;
};

// Multiplies by 0.001 in single precision: 2500 becomes 2.5.
float net_scaled(float v) { return v * 0.001f; }

// The length of each list becomes the length of the stored row, so it must agree with the counts
// the platform's writer passes to net_write. The TCP list carries two records one after the other.
void net_store(PerfDoubleSlots &ip, PerfDoubleSlots &tcp, PerfDoubleSlots &udp, int s,
               std::initializer_list<double> ip_values, std::initializer_list<double> tcp_values,
               std::initializer_list<double> udp_values) {
    PerfStoreRow(ip, s, ip_values);
    PerfStoreRow(tcp, s, tcp_values);
    PerfStoreRow(udp, s, udp_values);
}

// The four records from the platform's tables; nothing when they do not
// belong to the run's platform.
int net_write(FILE *file, int s, int digit, const char *conv, const PerfDoubleSlots &ip, const PerfDoubleSlots &tcp,
              const PerfDoubleSlots &udp, int ip_count, int tcp_first, int tcp_second) {
    // The TCP row is fetched with the length of both records and split at tcp_first. The three
    // rows are checked before the first write, so either four records are written or none. The
    // digit completes the codes: 4 gives 1114, 1124, 1134 and 1144.
    const double *ip_row = PerfRow(ip, s, ip_count);
    const double *tcp_row = PerfRow(tcp, s, tcp_first + tcp_second);
    const double *udp_row = PerfRow(udp, s, 2);
    if (!file || !ip_row || !tcp_row || !udp_row) return 0;
    PerfWriteRow(file, 1110 + digit, conv, ip_row, ip_count);
    PerfWriteRow(file, 1120 + digit, conv, tcp_row, tcp_first);
    PerfWriteRow(file, 1130 + digit, conv, tcp_row + tcp_first, tcp_second);
    PerfWriteRow(file, 1140 + digit, conv, udp_row, 2);
    return 1;
}

// Common precondition of the network savers; it must hold before data->net is handed to a
// NetFields.
bool net_ready(const ZkdDataContext *data, const PerfSummaryContext *ctx, int s) {
    return data && data->net && ctx && ctx->slot_ok(s);
}

}  // namespace

// The lists hold 8 IP values, 15 and 13 TCP values and 2 UDP values, the counts
// writeNetworkRecord_tru passes on.
int saveNetworkRecord_tru(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!net_ready(data, ctx, s)) return 0;
    const NetFields n(data->net, net_slot_tru);
    // With 1101 at 50, 1102 at 30 and 1103 at 60, c is 20 and the record shows 1101 - c = 30
    // followed by 20. If 1103 exceeds the other two together, c is held at 0 and 1101 is shown in
    // full.
    float c = n[1101] + n[1102] - n[1103];
    if (c < 0) c = 0;
    net_store(ctx->tru_ip_slots, ctx->tru_tcp_slots, ctx->tru_udp_slots, s,
              {n[1147], n[1156] + n[1161], n[1156], n[1161], n[1160], n[1156], n[1157], n[1147]},
              {// 1120
               n[1126], n[1116], net_scaled(n[1128] + n[1135] + n[1137] + n[1139]), net_scaled(n[1118] + n[1120]),
               n[1125], n[1124], n[1122], n[1123], n[1121], n[1119], n[1144], n[1131], n[1130], n[1129], n[1140],
               // 1130
               n[1146], n[1141], n[1138], n[1136], n[1134], n[1132], n[1127], n[1102], n[1101] - c, c, n[1106],
               n[1105], n[1104]},
              {n[1168], n[1177]});
    return 1;
}

int saveNetworkRecord_sun(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!net_ready(data, ctx, s)) return 0;
    const NetFields n(data->net, net_slot_sun);
    // The last IP value is what fields 855 to 859 leave of 854: 100 less five times 10 is 50. The
    // two 0.0 entries fill up record 1123 to its ten values.
    net_store(ctx->sun_ip_slots, ctx->sun_tcp_slots, ctx->sun_udp_slots, s,
              {n[854], n[861] + n[862], n[861], n[862], n[855], n[856], n[857], n[858], n[859], n[860],
               n[854] - n[855] - n[856] - n[857] - n[858] - n[859]},
              {// 1123
               n[821] + n[822] + n[825] + n[827] + n[829] + n[832] + n[833], n[812] + n[815] + n[818] + n[820],
               net_scaled(n[830] + n[832] + n[834] + n[836] + n[838]), net_scaled(n[816] + n[817]), n[820], n[818],
               n[815], n[812], 0.0, 0.0,
               // 1133
               n[827], n[825], n[833], n[831], n[829], n[809], n[805], n[806], n[807], n[808]},
              {n[884], n[886]});
    return 1;
}

// The collector delivers HP-UX data in two forms with different field numbers. Each branch must
// store the same 8, 29 and 2 values, because writeNetworkRecord_hpux does not know which form was
// saved; positions a form cannot fill are set to 0.0.
int saveNetworkRecord_hpux(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!net_ready(data, ctx, s)) return 0;
    if (ZkdNet1020Form(data->net) == 1) {
        NetFields n(data->net, ZkdNetSlotHpux1020);
        // Both values are read before the list is built, so a negative count becomes 0 before it
        // enters a sum. q is used three times in the IP row, once with 760 added.
        const float p = n.not_negative(747);
        const float q = n.not_negative(758);
        net_store(ctx->hpux_ip_slots, ctx->hpux_tcp_slots, ctx->hpux_udp_slots, s,
                  {p, q + n[760], q, 0.0, 0.0, q, n[759], 0.0},
                  {// 1124
                   n[726], n[716], net_scaled(n[728] + n[733] + n[735] + n[737] + n[739]), net_scaled(n[718] + n[720]),
                   n[701] + n[702] - n[703], n[703] - n[702], n[702], n[704], n[705], n[706] - n[704],
                   // 1134
                   n[725], n[724], n[722], n[723], n[721], n[719], n[717], n[744], n[731], n[730], n[729], n[740],
                   n[746], n[741], n[738], n[736], n[734], n[732], n[727]},
                  {0.0, 0.0});
        return 1;
    }
    // The other form uses numbers from 1003 on. Field 1009 fills three IP positions, and six
    // values of 1124 and four of 1134 are 0.0.
    const NetFields n(data->net, ZkdNetSlotHpux11);
    net_store(ctx->hpux_ip_slots, ctx->hpux_tcp_slots, ctx->hpux_udp_slots, s,
              {n[1003], n[1009], n[1009], 0.0, 0.0, n[1009], 0.0, 0.0},
              {// 1124
               n[1031], n[1032], net_scaled(n[1044] + n[1047] + n[1048] + n[1050] + n[1052] + n[1054]),
               net_scaled(n[1035]), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
               // 1134
               n[1041], n[1039], n[1040], n[1038], n[1036], n[1033], n[1034], n[1043], 0.0, 0.0, 0.0, 0.0, n[1056],
               n[1055], n[1053], n[1046], n[1049], n[1049], n[1045]},
              {n[1064], n[1065]});
    return 1;
}

int saveNetworkRecord_aix(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!net_ready(data, ctx, s)) return 0;
    const NetFields n(data->net, ZkdNetSlotAix);
    // Both differences are replaced by 0 in the list when negative. With 701 at 20, 702 at 5 and
    // 703 at 30, the first is -5 and is stored as 0, the second is 25.
    float established = n[701] + n[702] - n[703];
    float closed = n[703] - n[702];
    // The eighth value of 1135 is what remains of field 725 after eleven other fields are taken
    // off; 725 itself closes the record. The last IP value is likewise a difference, 754 less 767.
    net_store(ctx->aix_ip_slots, ctx->aix_tcp_slots, ctx->aix_udp_slots, s,
              {n[754], n[763] + n[768], n[763], n[768], n[767], n[763], n[764], n[754] - n[767]},
              {// 1125
               n[726], n[716], net_scaled(n[727] + n[734] + n[736] + n[738]), net_scaled(n[718] + n[720]),
               established < 0 ? 0.0f : established, closed < 0 ? 0.0f : closed, n[702], n[704], n[705],
               n[704] + n[706],
               // 1135
               n[724], 0.0, n[722], n[723], n[721], n[719], n[717],
               n[725] - n[726] - n[728] - n[729] - n[730] - n[731] - n[733] - n[735] - n[737] - n[739] - n[740] -
                   n[745],
               n[730], n[729], n[728], n[739], n[745], n[740], n[737], n[735], n[733], n[731], n[725]},
              {n[789], n[797]});
    return 1;
}

// Also the ESX network data, whose record the ESX reader lays out as Linux's.
int saveNetworkRecord_linux(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!net_ready(data, ctx, s)) return 0;
    const NetFields n(data->net, net_slot_linux);
    // The shortest set: 2 IP values, 2 and 3 TCP values and 2 UDP values. The second IP value is a
    // sum of four fields.
    net_store(ctx->linux_ip_slots, ctx->linux_tcp_slots, ctx->linux_udp_slots, s,
              {n[1103], n[1106] + n[1110] + n[1111] + n[1112]}, {n[1155], n[1156], n[1154], n[1152], n[1153]},
              {n[1158], n[1161]});
    return 1;
}

// The last three numbers are the lengths of the IP record and of the two TCP records. They must
// follow any change to the lists in saveNetworkRecord_tru, or values would be printed under the
// wrong code.
int writeNetworkRecord_tru(FILE *file, PerfSummaryContext *ctx, int s) {
    return ctx ? net_write(file, s, 0, "~%f", ctx->tru_ip_slots, ctx->tru_tcp_slots, ctx->tru_udp_slots, 8, 15, 13)
               : 0;
}

// Digit 3 gives codes 1113 to 1143, and the TCP row is read as 10 + 10 values. Three decimals are
// printed here, where "~%f" prints six.
int writeNetworkRecord_sun(FILE *file, PerfSummaryContext *ctx, int s) {
    return ctx ? net_write(file, s, 3, "~%0.3f", ctx->sun_ip_slots, ctx->sun_tcp_slots, ctx->sun_udp_slots, 11, 10,
                           10)
               : 0;
}

// Reads 10 + 19 TCP values, whichever of the two forms the saver met.
int writeNetworkRecord_hpux(FILE *file, PerfSummaryContext *ctx, int s) {
    return ctx ? net_write(file, s, 4, "~%f", ctx->hpux_ip_slots, ctx->hpux_tcp_slots, ctx->hpux_udp_slots, 8, 10,
                           19)
               : 0;
}

// The lengths equal those of HP-UX, but the rows come from the AIX tables and the codes end in 5.
int writeNetworkRecord_aix(FILE *file, PerfSummaryContext *ctx, int s) {
    return ctx ? net_write(file, s, 5, "~%f", ctx->aix_ip_slots, ctx->aix_tcp_slots, ctx->aix_udp_slots, 8, 10, 19)
               : 0;
}

// The TCP row of five values is split into 2 for 1126 and 3 for 1136.
int writeNetworkRecord_linux(FILE *file, PerfSummaryContext *ctx, int s) {
    return ctx ? net_write(file, s, 6, "~%0.3f", ctx->linux_ip_slots, ctx->linux_tcp_slots, ctx->linux_udp_slots, 2,
                           2, 3)
               : 0;
}
