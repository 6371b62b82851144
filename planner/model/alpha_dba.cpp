// The Alpha application database: measured application migrations loaded
// into the Common library's migration table and the processor-time factors.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cs_model.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"

// Loads a text file of application migrations into vectors kept here and into the Common library's
// table. These three pointers give other code access to the vectors, so they hold only until the
// next load or reset. Entries are numbered from 1 in the file and in the arrays, with slot 0 left
// spare. CsReadAlphaDba needs the count line first, because it sizes everything; the numbered
// lines then fill their slots, and alpha_publish hands over the product names and times at the
// end.
char **alpha_prod_name = nullptr;
double *alpha_e_time = nullptr;
double *alpha_nbr_io = nullptr;

namespace {

inline constexpr int ALPHA_MAX_ENTRIES = 100000;
inline constexpr const char *ALPHA_FILE_LABEL = "alpha_appln.dba";

// Owns the characters that alpha_product_ptrs points to; assigning to a string here can move them,
// so the pointers are taken again afterwards.
std::vector<std::string> alpha_products;
std::vector<char *> alpha_product_ptrs;
std::vector<double> alpha_elapsed, alpha_ios;

// The result is a view into the caller's line, valid only while that text is unchanged. Carriage
// returns are trimmed as well, so files with CRLF line ends read the same.
std::string_view alpha_trim(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = line.find_last_not_of(" \t\r\n");
    return line.substr(first, last - first + 1);
}

// The next blank-separated word of `rest`; with `quoted` a field in double
// quotes is taken whole, blanks included.
std::string alpha_word(std::string_view &rest, bool quoted = false) {
    const auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    if (quoted && rest.front() == '"') {
        rest.remove_prefix(1);
        // Without a closing quote the field runs to the end of the line and rest becomes empty.
        // From "New York" 12 with its quotes, the word is New York and rest keeps the blank and
        // 12.
        const auto close = rest.find('"');
        std::string word(rest.substr(0, close));
        rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
        return word;
    }
    const auto end = rest.find_first_of(" \t");
    std::string word(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return word;
}

// One slot more than count, so that entry numbers index directly. The global pointers are taken
// after the assigns, which may move the storage.
void alpha_allocate(int count) {
    const auto n = static_cast<std::size_t>(count) + 1;
    alpha_products.assign(n, std::string());
    alpha_product_ptrs.assign(n, nullptr);
    alpha_elapsed.assign(n, 0.0);
    alpha_ios.assign(n, 0.0);
    alpha_prod_name = alpha_product_ptrs.data();
    alpha_e_time = alpha_elapsed.data();
    alpha_nbr_io = alpha_ios.data();
    LibAlphaTableAllocate(count);
}

// The library is given the times from entry 1 on: for a count of 3, times holds 4 values and 3 are
// passed. A count of 0 passes null and 0.
void alpha_publish(const std::vector<double> &times) {
    for (std::size_t i = 0; i < alpha_products.size(); ++i) alpha_product_ptrs[i] = alpha_products[i].data();
    LibAlphaTimesSet(times.size() > 1 ? times.data() + 1 : nullptr, static_cast<int>(times.size()) - 1);
}

}  // namespace

// The global pointers are cleared along with the vectors, so none is left pointing at emptied
// storage.
void CsResetAlphaDba() {
    alpha_products.clear();
    alpha_product_ptrs.clear();
    alpha_elapsed.clear();
    alpha_ios.clear();
    alpha_prod_name = nullptr;
    alpha_e_time = alpha_nbr_io = nullptr;
    LibResetAlphaTable();
    LibAlphaTimesSet(nullptr, 0);
}

// Answers 0 when the file cannot be opened or a line is refused. Failing before the count is
// accepted leaves earlier tables untouched. Entries the file does not list keep an empty product
// and zeros, and a repeated number overwrites the earlier entry.
int CsReadAlphaDba() {
    char path[4096];
    LibDbFilePath(path, sizeof path, "axp_appl.dba");
    std::ifstream file(path);
    if (!file) return 0;
    std::string raw;
    int count = -1;
    std::vector<double> times;
    while (std::getline(file, raw)) {
        const std::string_view line = alpha_trim(raw);
        if (line.empty() || line.front() == '!') continue;
        std::string_view rest = line;
        if (count < 0) {
            std::string word = alpha_word(rest);
            for (char &c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            const std::string number = alpha_word(rest);
            const long value = std::strtol(number.c_str(), nullptr, 10);
            // The limit is checked before alpha_allocate, so a huge or negative count never
            // reaches the allocation.
            if (word != "ALPHA_COUNT" || value < 0 || value > ALPHA_MAX_ENTRIES) {
                LibMessage("DEV_COUNT", "ALPHA_COUNT", ALPHA_FILE_LABEL);
                return 0;
            }
            count = static_cast<int>(value);
            alpha_allocate(count);
            times.assign(static_cast<std::size_t>(count) + 1, 0.0);
            continue;
        }
        const std::string number = alpha_word(rest);
        char *end = nullptr;
        const long index = std::strtol(number.c_str(), &end, 10);
        // Testing *end refuses a number with trailing characters, such as 12x.
        if (index < 1 || index > count || !end || *end) {
            LibMessage("INVDEVNO", "Application Number", ALPHA_FILE_LABEL);
            // The entries read before the bad line stay loaded, so their names and times are
            // published even though the answer is 0.
            alpha_publish(times);
            return 0;
        }
        // Declarators in one declaration are initialised left to right, which keeps the words in
        // file order. As arguments of a single call they could be read in any order.
        const std::string appl = alpha_word(rest), product = alpha_word(rest), trans = alpha_word(rest),
                          source = alpha_word(rest), dest = alpha_word(rest, true);
        const auto i = static_cast<std::size_t>(index);
        alpha_products[i] = product;
        // The last three fields are elapsed time, the time passed to the library, and I/O count:
        // 10.5 2.0 400 gives 10.5, 2 and 400. A field left out reads as 0.
        alpha_elapsed[i] = std::atof(alpha_word(rest).c_str());
        times[i] = std::atof(alpha_word(rest).c_str());
        alpha_ios[i] = std::atof(alpha_word(rest).c_str());
        LibAlphaTableSet(static_cast<int>(index),
                         AlphaMigrationEntry{appl.c_str(), trans.c_str(), source.c_str(), dest.c_str()});
    }
    if (count < 0) {
        // Only comments: nothing to load.
        return 1;
    }
    alpha_publish(times);
    return 1;
}
