// export_day: writes 24 hours of 60-second dumps of a Linux server (P730_64,
// wqhl_) and of an HP-UX server (P720_64, wqhh_) on 2 Dec 2026, each dump
// with eight processors, six disks, four file systems, a network record and
// 120 processes, in the record layouts the exporter reads. Prints the two
// file names.
//
//   export_day <folder>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "zkd_format.h"

namespace {

// The one generator state behind both files. Its fixed start makes every run write the same
// values, but an added or dropped draw changes all that follow, in the second file too.
std::uint64_t day_state = 20261202;

// Steps a linear congruential generator modulo 2^64 and keeps the top 31 bits, as the low bits of
// such a generator repeat quickly. The result runs from 0 to range - 1, and range must be above 0.
std::int64_t DayValue(std::int64_t range) {
    day_state = day_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::int64_t>((day_state >> 33) % static_cast<std::uint64_t>(range));
}

// A record body built field by field in the file's byte order.
class DayBody {
  public:
    explicit DayBody(ZkdByteOrder order) : order_(order) {}
    // Takes 64 bits so that DayValue results fit in without a cast, and stores the low 32.
    // Returning the body lets a record be written as one chain in field order.
    DayBody &I32(std::int64_t v) {
        unsigned char b[4];
        ZkdStore32(b, static_cast<std::uint32_t>(v), order_);
        bytes_.append(reinterpret_cast<char *>(b), 4);
        return *this;
    }
    DayBody &I64(std::int64_t v) {
        unsigned char b[8];
        ZkdStore64(b, static_cast<std::uint64_t>(v), order_);
        bytes_.append(reinterpret_cast<char *>(b), 8);
        return *this;
    }
    // One length byte, then the characters without a terminator: "venus" takes 6 bytes. The text
    // must not exceed 255 characters.
    DayBody &Text(const std::string &t) {
        bytes_ += static_cast<char>(t.size());
        bytes_ += t;
        return *this;
    }
    const std::string &bytes() const { return bytes_; }

  private:
    ZkdByteOrder order_;
    std::string bytes_;
};

// Owns the open file and closes it when destroyed, so it should not be copied. Its byte order goes
// into each body it hands out and each record head. Check ok() before the first Write.
class DayFile {
  public:
    DayFile(const std::string &path, ZkdByteOrder order) : order_(order), file_(std::fopen(path.c_str(), "wb")) {}
    ~DayFile() {
        if (file_) std::fclose(file_);
    }
    bool ok() const { return file_ != nullptr; }
    DayBody Body() const { return DayBody(order_); }
    void Write(int type, const DayBody &body) {
        DayBody head(order_);
        // The length counts the 8 bytes of the head itself: a time record with its 8-byte body is
        // stored as 16.
        head.I32(static_cast<std::int64_t>(body.bytes().size()) + 8).I32(type);
        std::fwrite(head.bytes().data(), 1, head.bytes().size(), file_);
        std::fwrite(body.bytes().data(), 1, body.bytes().size(), file_);
    }

  private:
    ZkdByteOrder order_;
    std::FILE *file_;
};

const std::time_t kDayStart = 1796169600;   // 2 Dec 2026 00:00 UTC

// One header record, then 1,440 dumps of 142 records each, 204,481 in all. The fields carry no
// tags, so their order and width are the format. False means the file could not be opened.
bool WriteLinux(const std::string &path) {
    DayFile f(path, ZKD_LITTLE_ENDIAN);
    if (!f.ok()) return false;
    f.Write(5, f.Body().I32(16777216).Text("x86_64").I32(8).Text("venus").Text("P730_64").Text("collector")
                   .I32(0).Text("Linux").Text("5.10").Text("venus.example.com").I32(0).I32(500).I32(60));
    for (int m = 0; m < 1440; ++m) {
        // The time record opens each dump; the last one stands at 23:59, 86,340 seconds after the
        // start.
        f.Write(9, f.Body().I64(kDayStart + 60 * m));
        auto cpu = f.Body();
        for (int i = 0; i < 9; ++i) cpu.I64(DayValue(10000));
        f.Write(1, cpu);
        for (int p = 0; p < 8; ++p) {
            auto b = f.Body().I32(p);
            for (int i = 0; i < 9; ++i) b.I64(DayValue(1000));
            f.Write(8, b);
        }
        auto mem = f.Body();
        for (int i = 0; i < 11; ++i) mem.I64(DayValue(1 << 30));
        f.Write(3, mem);
        for (int d = 0; d < 6; ++d) {
            auto b = f.Body().Text("sd" + std::string(1, static_cast<char>('a' + d)));
            for (int i = 0; i < 11; ++i) b.I64(DayValue(100000));
            f.Write(2, b);
        }
        for (int s = 0; s < 4; ++s) {
            auto b = f.Body().Text("/fs" + std::to_string(s)).Text("/dev/sda" + std::to_string(s));
            for (int i = 0; i < 7; ++i) b.I64(DayValue(1 << 20));
            f.Write(14, b);
        }
        auto net = f.Body();
        for (int i = 0; i < 61; ++i) net.I64(DayValue(1000000));
        f.Write(11, net);
        for (int p = 0; p < 120; ++p) {
            auto b = f.Body();
            // The second field is 1000 + p instead of a draw, so process p keeps the same number
            // in every dump.
            for (int i = 0; i < 6; ++i) b.I32(i == 1 ? 1000 + p : DayValue(100));
            for (int i = 0; i < 4; ++i) b.I64(DayValue(6000));
            // 30 programs and 12 users are shared among the 120 processes: p = 47 gets program17
            // and user11.
            b.I32(20).Text("/usr/bin/program" + std::to_string(p % 30) + " -x").Text("user" + std::to_string(p % 12));
            for (int i = 0; i < 14; ++i) b.I64(DayValue(100000));
            f.Write(4, b);
        }
    }
    return true;
}

// Makes the same number of records per dump as WriteLinux, but big-endian and with other layouts
// and type numbers: type 9 is the time there and a file system here, where the time is type 6.
bool WriteHpux(const std::string &path) {
    DayFile f(path, ZKD_BIG_ENDIAN);
    if (!f.ok()) return false;
    f.Write(5, f.Body().Text("P720_64").Text("collector").I64(16777216).I32(8).Text("9000/800").Text("192.0.2.9")
                   .Text("mars").I32(0).Text("HP-UX").Text("B.11.31").Text("mars.example.com").I32(0).I32(500)
                   .I32(60));
    for (int m = 0; m < 1440; ++m) {
        f.Write(6, f.Body().I64(kDayStart + 60 * m));
        auto cpu = f.Body();
        for (int i = 0; i < 13; ++i) cpu.I32(DayValue(10000));
        f.Write(1, cpu);
        for (int p = 0; p < 8; ++p) {
            auto b = f.Body().I32(p);
            for (int i = 0; i < 11; ++i) b.I32(DayValue(1000));
            f.Write(8, b);
        }
        // The widths are mixed: 8, 4, 21 times 8, twice 4 and three times 8 bytes make a body of
        // 212.
        auto mem = f.Body().I64(DayValue(1 << 30)).I32(DayValue(10));
        for (int i = 0; i < 21; ++i) mem.I64(DayValue(100000));
        mem.I32(DayValue(1000)).I32(DayValue(1000));
        for (int i = 0; i < 3; ++i) mem.I64(DayValue(1000));
        f.Write(3, mem);
        for (int d = 0; d < 6; ++d) {
            auto b = f.Body().Text("c0t" + std::to_string(d) + "d0");
            for (int i = 0; i < 7; ++i) b.I64(DayValue(100000));
            f.Write(2, b);
        }
        for (int s = 0; s < 4; ++s) {
            // The device comes before the mount point, the reverse of the Linux record.
            auto b = f.Body().Text("/dev/vg00/lvol" + std::to_string(s)).Text("/fs" + std::to_string(s));
            for (int i = 0; i < 6; ++i) b.I32(DayValue(1 << 20));
            f.Write(9, b);
        }
        auto net = f.Body();
        for (int i = 0; i < 100; ++i) net.I32(DayValue(1000000));
        f.Write(11, net);
        for (int p = 0; p < 120; ++p) {
            auto b = f.Body().I32(0).I32(1000 + p).I32(100).I32(20).I32(1);
            for (int i = 0; i < 9; ++i) b.I64(DayValue(6000));
            // The two texts close the record here, while the Linux one has 14 more numbers after
            // them.
            b.I32(0).I64(154).Text("/usr/bin/program" + std::to_string(p % 30) + " -x").Text("user" + std::to_string(p % 12));
            f.Write(4, b);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: export_day <folder>\n");
        return 2;
    }
    const std::string linux_path = std::string(argv[1]) + "/wqhl_venus_2026Dec02.zkd-1";
    const std::string hpux_path = std::string(argv[1]) + "/wqhh_mars_2026Dec02.zkd-1";
    // The Linux file goes first, and the HP-UX values depend on that because the generator runs
    // on. If the first fails, the second is not tried. The folder must exist, as fopen does not
    // create it.
    if (!WriteLinux(linux_path) || !WriteHpux(hpux_path)) {
        std::fprintf(stderr, "export_day: cannot write into %s\n", argv[1]);
        return 1;
    }
    // Both files are closed by now, since each DayFile ended with its function, so a reader can
    // open the printed names at once.
    std::printf("%s\n%s\n", linux_path.c_str(), hpux_path.c_str());
    return 0;
}
