// A MeasureWare export day through the conversion: the input is split at
// lines "@@" into the global, process, disk, network, volume, configuration
// and processor files of one Solaris export day, converted into a collector
// file that is then removed.
//
// The conversion runs under a file-size limit, the most an export of the
// input's lines can make: a heading of a header and a scale record a class
// and a configuration record a line, and for every window of the period an
// interval record, a machine record for each processor a system can have
// (MWA_MAX_PROCESSORS) and two records for every line (a global line gives
// a CPU and a metric record), none larger than the writer makes one. A
// conversion that meets the limit writes more than its input can describe
// (a figure of the input multiplied into records): a finding at its first
// write past the limit, where without the limit it would only run long and
// fill the disk.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "di_driver.h"
#include "fuzz_common.h"
#include "mwa_convert.h"
#include "zkd_writer.h"

namespace {

// The classes of a converted file, and the windows of the period converted
// (00:00 to 02:00).
constexpr std::uint64_t kFuzzClasses = 9;
constexpr std::uint64_t kFuzzWindows = 2 * 3600 / MWA_INTERVAL + 1;

std::uint64_t fuzz_most_bytes(std::uint64_t lines) {
    const std::uint64_t heading = 2 * kFuzzClasses + lines;
    const std::uint64_t window = 1 + static_cast<std::uint64_t>(MWA_MAX_PROCESSORS) + 2 * lines;
    // The file's four-byte mark, then the records.
    return 4 + (heading + kFuzzWindows * window) * static_cast<std::uint64_t>(ZKD_WRITER_RECORD_MAX);
}

// A write met the limit: the finding is reported there, with the stack that
// wrote (only what a signal handler may call).
void fuzz_past_limit(int) {
    static const char said[] = "finding: the conversion wrote more than any export of this size can describe\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, said, sizeof said - 1);
    std::abort();
}

// The file-size limit for one conversion; the limit and the signal's
// action before come back after it.
class FuzzSizeLimit {
  public:
    explicit FuzzSizeLimit(std::uint64_t bytes) {
        struct sigaction noted {};
        noted.sa_handler = fuzz_past_limit;
        sigemptyset(&noted.sa_mask);
        ::sigaction(SIGXFSZ, &noted, &savedAction_);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(std::min<std::uint64_t>(bytes, saved_.rlim_max));
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FuzzSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::sigaction(SIGXFSZ, &savedAction_, nullptr);
    }
    FuzzSizeLimit(const FuzzSizeLimit &) = delete;
    FuzzSizeLimit &operator=(const FuzzSizeLimit &) = delete;

  private:
    rlimit saved_{};
    struct sigaction savedAction_ {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    solaris = 1, hpux = 0, aix = 0, is_linux = 0, is_esx = 0;
    const std::string dir = vfuzz::Scratch() + "/export";
    const std::string out = vfuzz::Scratch() + "/converted";
    std::filesystem::create_directories(dir);
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    const auto lines = static_cast<std::uint64_t>(std::count(rest.begin(), rest.end(), '\n')) + 7;
    for (const char *ext : {"gbl", "prc", "dsk", "net", "vol", "cfg", "cpu"}) {
        const std::size_t cut = rest.find("\n@@\n");
        const std::string_view part = rest.substr(0, cut);
        vfuzz::WriteInput(std::string("export/wqhs_mwa_mwhost_2011Mar07.") + ext,
                          reinterpret_cast<const std::uint8_t *>(part.data()), part.size());
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 4);
    }
    char result[1024];
    try {
        const FuzzSizeLimit limit(fuzz_most_bytes(lines));
        ExtractMWAandCreateZkd(dir.c_str(), out.c_str(), "mwhost", nullptr, "07-Mar-2011:00:00", "07-Mar-2011:02:00",
                               result, sizeof result, 0);
    } catch (const vfuzz::Exit &) {
    }
    return 0;
}
