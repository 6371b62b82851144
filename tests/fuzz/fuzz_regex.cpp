// A regular expression and a text: the input's first line is the pattern,
// the rest the text matched against it.
#include <string>
#include <string_view>

#include "fuzz_common.h"
#include "lib_regex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    const std::string_view all(reinterpret_cast<const char *>(data), size);
    const std::size_t cut = all.find('\n');
    const std::string pattern(all.substr(0, cut));
    const std::string text(cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1));
    if (_re_comp(pattern.c_str()) == nullptr) _re_exec(text.c_str());
    return 0;
}
