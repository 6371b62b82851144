// A planner base model file through the base reader into an empty store,
// then the same text as a configuration file over what was read. A read
// that refuses its file must say why.
//
// An input that begins with "D" damages a whole base file instead, as the
// planner writes it (every kind of record, headings and the informative
// READSYS lines): the rest of the input is edits (vfuzz::Damaged). Damage
// only where the reader reads nothing (the comments, the READSYS figures)
// must leave the model as the undamaged file gives it, or be refused with a
// message.
#include <string>
#include <vector>

#include "cs_model_files.h"
#include "fuzz_common.h"
#include "lib_codes.h"

namespace {

// Every kind of record, with the keys a whole file holds.
const char *const kFuzzBase =
    "!\n! Model File Version 1.2\n!\nMODEL:VERSION=V1.2\n"
    "NET:NAME=lan:TYPE=ETHERNET:SPEED=10.000000:LENGTH=0.000000:NODES=2:LOAD=20.000000:THRESHOLD=60.000000\n"
    "NET:NAME=wan:TYPE=FDDI:SPEED=100.000000:LENGTH=0.000000:NODES=1:LOAD=5.000000:THRESHOLD=60.000000\n"
    "BROUTER:NAME=br1:MODEL=DECB90\n"
    "CPU:NAME=n1:GROUP=0:TYPE=UNKNOWN:OS=SUNSOLARIS:VERSION=5.9:\\\n"
    "NCPU=2:TOTAL_MEMORY=2048.000000:PAGED_MEMORY=0.000000:ELAPSED_TIME=3600000.000000:\\\n"
    "FREE_PAGES=100.000000:MOD_PAGES=0.000000:SYS_WS=10.000000:\\\nGWSO=1.000000:MEM_E=2.000000:\\\n"
    "BUFFER_CACHE_SIZE=0.000000:WRITE_AGGREGATION=0.000000:GWSO=1.000000:MEM_E=2.000000:\\\n"
    "BYTESPERPAGE=8192.000000:\\\nINTERRUPT_CPU=0.000000:MPSYNCH=0.000000:OVERHEAD=0.000000:\\\n"
    "WIN=1:X=10:Y=20:WIDTH=300:HEIGHT=200\n"
    "CPU:NAME=n2:GROUP=0:TYPE=UNKNOWN:OS=SUNSOLARIS:VERSION=5.10:\\\n"
    "NCPU=4:TOTAL_MEMORY=4096.000000:PAGED_MEMORY=0.000000:ELAPSED_TIME=3600000.000000:\\\n"
    "FREE_PAGES=100.000000:MOD_PAGES=0.000000:SYS_WS=10.000000:\\\nGWSO=1.000000:MEM_E=2.000000:\\\n"
    "BUFFER_CACHE_SIZE=0.000000:WRITE_AGGREGATION=0.000000:GWSO=1.000000:MEM_E=2.000000:\\\n"
    "BYTESPERPAGE=8192.000000:\\\nINTERRUPT_CPU=0.000000:MPSYNCH=0.000000:OVERHEAD=0.000000\n"
    "ADAPTER:NAME=n1$hme0:TYPE=NONE:CPU=n1:BUS=lan:CLASS=ETHERNET\n"
    "ADAPTER:NAME=n2$hme0:TYPE=NONE:CPU=n2:BUS=lan:CLASS=ETHERNET\n"
    "CONNECT:BROUTER=br1:BUS=lan:BUS=wan\n"
    "SERVER:NAME=s1:TYPE=VAX:CPU=n1:BUS=lan:NO_CHANNEL=1\n"
    "DISK:NAME=d1:TYPE=UNKNOWN:SEEK=1.000000:HDA_CACHE=0.250000:SERVER=s1:CHANNEL=0\n"
    "DISK:NAME=d2:TYPE=UNKNOWN:SEEK=1.000000:HDA_CACHE=0.500000:SERVER=s1:CHANNEL=0\n"
    "DISK:NAME=d3:TYPE=UNKNOWN:SEEK=1.000000:HDA_CACHE=0.000000:SERVER=s1:CHANNEL=1\n"
    "DISKSET:NAME=d2:TYPE=Stripe:SIZE=1:MEMBER=d3\n"
    "CLASS:NAME=A:TYPE=Interactive:ATTRIBUTE=Closed:LOAD_LIMIT=0.000000:GROWTH=0.000000:\\\n"
    "GROWTH_TYPE=Linear:MIGRATE_TYPE=NONE:USERDEF_CPU=0.000000:USERDEF_IO=0.000000:\\\nUSER:smith,jones\n"
    "CLASS:NAME=B:TYPE=Batch:ATTRIBUTE=Closed:LOAD_LIMIT=0.000000:GROWTH=10.000000:\\\n"
    "GROWTH_TYPE=Linear:MIGRATE_TYPE=NONE:USERDEF_CPU=0.000000:USERDEF_IO=0.000000\n"
    "SUBCLASS:NAME=sub1\n"
    "SERVED_DISK:NODE=n2:NAME=d1:SERVER=n1\n"
    "SSERVER:NAME=n1$A:TYPE=Multithread:NODE=n1:CLASS=A\n"
    "WORKLOAD:CPU=n1:CLASS=A:\\\nUSERS=20.000000:MPL=20.000000:THINK=5000.000000:ARRIVAL_RATE=1.000000:"
    "GROWTH=0.000000:\\\nCPU_TIME=100.000000:TOTIO=3.000000:PAGEFAULT=0.000000:TOTPFIO=0.000000:\\\n"
    "LOCKS=0.000000:PRIORITY=0.000000:BASE_PRIORITY=0.000000:\\\nSYSTEM_LOAD=0.000000:STATIC_LOAD=0.000000:\\\n"
    "WORKING_SET=100.000000:PRIVATE=90.000000:GLOBAL=10.000000:MEMA=0.000000:MEMB=0.000000:MEMC=0.000000:"
    "MEMD=0.000000:MEMV=0.000000e+00:GBLOVLP=1.000000\n"
    "WORKLOAD:CPU=n2:CLASS=B:\\\nUSERS=2.000000:MPL=2.000000:THINK=0.000000:ARRIVAL_RATE=1.000000:"
    "GROWTH=0.000000:\\\nCPU_TIME=900.000000:TOTIO=6.000000:PAGEFAULT=0.000000:TOTPFIO=0.000000:\\\n"
    "LOCKS=0.000000:PRIORITY=0.000000:BASE_PRIORITY=0.000000:\\\nSYSTEM_LOAD=0.000000:STATIC_LOAD=0.000000:\\\n"
    "WORKING_SET=100.000000:PRIVATE=90.000000:GLOBAL=10.000000:MEMA=0.000000:MEMB=0.000000:MEMC=0.000000:"
    "MEMD=0.000000:MEMV=0.000000e+00:GBLOVLP=1.000000\n"
    "WORKLOAD:CPU=n1:CLASS=A:DISK=d1:\\\nIOVZT=2.000000:IOSIZE=8.000000:READ=0.500000:PFIOVZT=0.000000:"
    "PFIOSIZE=0.000000\n"
    "WORKLOAD:CPU=n2:CLASS=B:DISK=d2:\\\nIOVZT=4.000000:IOSIZE=16.000000:READ=0.700000:PFIOVZT=1.000000:"
    "PFIOSIZE=8.000000\n"
    "WORKLOAD:SOURCE=n1:SOURCE_CLASS=A:DESTINATION=n2:\\\nPROTOCOL=TCP/IP:SIZE=1.000000:PACKETS=2.000000\n"
    "WORKLOAD:CPU=n1:CLASS=A:SSERVER=n1$A:\\\nSYVZT=1.000000:ASYVZT=0.000000:TX_PACKETS=1.000000:"
    "TX_SIZE=2.000000:RX_PACKETS=0.000000:RX_SIZE=0.000000:PROTOCOL=TCP/IP\n"
    "WORKLOAD:CPU=n2:CLASS=B:SUBCLASS=sub1:\\\nUSERS=1.000000:MPL=1.000000:THINK=0.000000:ARRIVAL_RATE=1.000000:"
    "GROWTH=0.000000:\\\nCPU_TIME=300.000000:TOTIO=0.000000:PAGEFAULT=0.000000:TOTPFIO=0.000000:\\\n"
    "LOCKS=0.000000:PRIORITY=0.000000:BASE_PRIORITY=0.000000:\\\nSYSTEM_LOAD=0.000000:STATIC_LOAD=0.000000:\\\n"
    "WORKING_SET=0.000000:PRIVATE=0.000000:GLOBAL=0.000000:MEMA=0.000000:MEMB=0.000000:MEMC=0.000000:"
    "MEMD=0.000000:MEMV=0.000000:GBLOVLP=0.000000\n"
    "BENCHMARK:SPECint95\n";

// A fresh store, as in a new planner process.
void fuzz_model_reset() {
    CsModelReset();
    CsResetBaseReader();
}

// The base file of the model read from `path`, as the planner writes it;
// "" when the read was refused.
std::string fuzz_model_of(const std::string &path) {
    fuzz_model_reset();
    const char *files[] = {path.c_str(), nullptr};
    if (!CsReadBase(files)) return {};
    const std::string written = vfuzz::Scratch() + "/written.base";
    if (!CsWriteBase(written.c_str(), cur_list)) vfuzz::Finding("a model read cannot be written");
    return vfuzz::ReadOutput(written);
}

// The undamaged file as the planner writes it, its model, and the places
// where the reader reads nothing: a comment after its "!", the figures of
// the READSYS and NFS_OPS lines.
const vfuzz::Undamaged &fuzz_good() {
    static const vfuzz::Undamaged good = [] {
        vfuzz::Undamaged g;
        g.text = fuzz_model_of(vfuzz::WriteText("whole.base", kFuzzBase));
        if (g.text.empty()) vfuzz::Finding("the undamaged base file is refused");
        g.model = fuzz_model_of(vfuzz::WriteText("again.base", g.text));
        if (g.model != g.text) vfuzz::Finding("the undamaged base file does not read back as written");
        g.unread.assign(g.text.size(), false);
        std::size_t start = 0;
        while (start < g.text.size()) {
            std::size_t end = g.text.find('\n', start);
            if (end == std::string::npos) end = g.text.size();
            const std::string_view line(g.text.data() + start, end - start);
            if (line.starts_with("!")) {
                for (std::size_t i = start + 1; i < end; ++i) g.unread[i] = true;
            } else if (line.starts_with("READSYS=") || line.starts_with("NFS_OPS=")) {
                bool value = false;
                for (std::size_t i = start; i < end; ++i) {
                    const char c = g.text[i];
                    if (c == ':' || c == '\\') value = false;
                    else if (value) g.unread[i] = true;
                    else if (c == '=') value = true;
                }
            }
            start = end + 1;
        }
        return g;
    }();
    return good;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    try {
        if (size > 0 && data[0] == 'D') {
            const vfuzz::Undamaged &good = fuzz_good();
            const vfuzz::Damage damage = vfuzz::Damaged(good.text, good.unread, "\n", data + 1, size - 1);
            vfuzz::CountMessages();
            const std::string model = fuzz_model_of(vfuzz::WriteText("damaged.base", damage.text));
            if (model.empty() && vfuzz::MessagesSaid() == 0) vfuzz::Finding("a damaged base file refused in silence");
            if (!model.empty() && damage.outside && model != good.model)
                vfuzz::Finding("damage where nothing is read changed the model");
        } else {
            const std::string path = vfuzz::WriteInput("model.base", data, size);
            fuzz_model_reset();
            vfuzz::CountMessages();
            const char *files[] = {path.c_str(), nullptr};
            if (!CsReadBase(files)) {
                if (vfuzz::MessagesSaid() == 0) vfuzz::Finding("a base file refused in silence");
                LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MODELED", 0, 1, nullptr);
            }
            cur_list = global_list;
            CsReadCfg(path.c_str());
        }
    } catch (const vfuzz::Exit &) {
    }
    CsModelReset();
    return 0;
}
