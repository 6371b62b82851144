// Line-editor regular expressions: a compiler into a 512-byte buffer of
// operations and a backtracking matcher over it, after the matcher of
// Thompson's ed as described in Kernighan and Plauger, "Software Tools"
// (1976), chapter 5. Every write into the buffer is checked against its
// room, so a pattern whose compiled form does not fit is refused.
#include "lib_regex.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kRegexBufferSize = 512;
constexpr int kRegexGroups = 9;
constexpr int kRegexClassMax = 255;   // members + 1 must fit the count byte

// Operation codes; a repeated item is its code plus kRegexStar.
enum : unsigned char {
    kRegexGroupStart = 1,
    kRegexChar = 2,
    kRegexDot = 4,
    kRegexClass = 6,
    kRegexNotClass = 8,
    kRegexEndOfText = 10,
    kRegexEnd = 11,
    kRegexGroupEnd = 12,
    kRegexBackRef = 18,
    kRegexStar = 1,
};

unsigned char regex_expbuf[kRegexBufferSize];
std::size_t regex_explen = 0;         // bytes of the compiled pattern
bool regex_backrefs = false;          // the compiled pattern refers back to a group
int regex_circf = 0;

// Bounded backtracking. Without back-references whether the pattern's rest
// at `ep` matches the text at `lp` depends on those two places alone, so a
// place pair that failed once is not tried again: matching takes at most
// (pattern length x text length) steps. With back-references the answer
// also depends on the groups' text, so the work is bounded by a step count
// instead, past which the answer is "no match".
constexpr long kRegexStepLimit = 1000000;
struct RegexBounds {
    const unsigned char *text = nullptr;
    std::size_t text_length = 0;
    std::vector<std::uint8_t> failed;   // (ep, lp) pairs known to fail, one bit each
    bool memo = false;
    long steps_left = kRegexStepLimit;
};
RegexBounds regex_bounds;

bool regex_known_failure(const unsigned char *lp, const unsigned char *ep, bool mark) {
    RegexBounds &b = regex_bounds;
    if (!b.memo) return false;
    const std::size_t e = static_cast<std::size_t>(ep - regex_expbuf);
    const std::size_t l = static_cast<std::size_t>(lp - b.text);
    if (e >= regex_explen || l > b.text_length) return false;
    const std::size_t bit = e * (b.text_length + 1) + l;
    std::uint8_t &byte = b.failed[bit / 8];
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit % 8));
    if (mark) byte |= mask;
    return (byte & mask) != 0;
}
const unsigned char *regex_braslist[kRegexGroups];
const unsigned char *regex_braelist[kRegexGroups];

char regex_msg_no_previous[] = "No previous regular expression";
char regex_msg_too_long[] = "Regular expression too long";
char regex_msg_missing_bracket[] = "missing ]";
char regex_msg_too_many_groups[] = "too many \\(\\) pairs";
char regex_msg_unmatched_close[] = "unmatched \\)";
char regex_msg_unmatched_open[] = "unmatched \\(";

// Writes the operations of one pattern into a scratch buffer.
class RegexCompiler {
  public:
    // Null on success with the compiled form in out_/length_.
    char *compile(const unsigned char *sp) {
        for (;;) {
            const unsigned char c = *sp++;
            if (c == '\0') {
                if (open_count_ > 0) return regex_msg_unmatched_open;
                if (!room(2)) return regex_msg_too_long;
                emit(kRegexEnd);
                emit(0);
                return nullptr;
            }
            switch (c) {
            case '*':
                if (last_item_ >= 0) {
                    out_[last_item_] |= kRegexStar;   // a second '*' changes nothing
                    continue;
                }
                if (!literal(c)) return regex_msg_too_long;
                continue;
            case '.':
                if (!room(1)) return regex_msg_too_long;
                last_item_ = static_cast<int>(length_);
                emit(kRegexDot);
                continue;
            case '$':
                if (*sp != '\0') {
                    if (!literal(c)) return regex_msg_too_long;
                    continue;
                }
                if (!room(1)) return regex_msg_too_long;
                last_item_ = -1;
                emit(kRegexEndOfText);
                continue;
            case '[':
                if (char *error = char_class(sp)) return error;
                continue;
            case '\\':
                if (char *error = escape(sp)) return error;
                continue;
            default:
                if (!literal(c)) return regex_msg_too_long;
                continue;
            }
        }
    }

    const unsigned char *data() const { return out_; }
    std::size_t length() const { return length_; }

  private:
    bool room(std::size_t bytes) const { return length_ + bytes <= kRegexBufferSize; }
    void emit(unsigned char byte) { out_[length_++] = byte; }

    bool literal(unsigned char c) {
        if (!room(2)) return false;
        last_item_ = static_cast<int>(length_);
        emit(kRegexChar);
        emit(c);
        return true;
    }

    // After a backslash: groups, back-references or an ordinary character.
    // A backslash that ends the pattern stands for itself.
    char *escape(const unsigned char *&sp) {
        const unsigned char c = *sp;
        if (c == '\0') return literal('\\') ? nullptr : regex_msg_too_long;
        ++sp;
        if (c == '(') {
            if (group_count_ >= kRegexGroups) return regex_msg_too_many_groups;
            if (!room(2)) return regex_msg_too_long;
            open_[open_count_++] = static_cast<unsigned char>(group_count_);
            emit(kRegexGroupStart);
            emit(static_cast<unsigned char>(group_count_++));
            last_item_ = -1;
            return nullptr;
        }
        if (c == ')') {
            if (open_count_ == 0) return regex_msg_unmatched_close;
            if (!room(2)) return regex_msg_too_long;
            emit(kRegexGroupEnd);
            emit(open_[--open_count_]);
            last_item_ = -1;
            return nullptr;
        }
        if (c >= '1' && c <= '9') {
            if (!room(2)) return regex_msg_too_long;
            backrefs_ = true;
            last_item_ = static_cast<int>(length_);
            emit(kRegexBackRef);
            emit(static_cast<unsigned char>(c - '1'));
            return nullptr;
        }
        return literal(c) ? nullptr : regex_msg_too_long;
    }

    // Class after '[': code, count byte (members + 1), members.
    char *char_class(const unsigned char *&sp) {
        if (!room(2)) return regex_msg_too_long;
        const std::size_t start = length_;
        emit(kRegexClass);
        emit(0);
        int members = 0;
        auto add = [&](unsigned char member) {
            if (!room(1) || members + 1 >= kRegexClassMax) return false;
            emit(member);
            ++members;
            return true;
        };
        unsigned char c = *sp++;
        if (c == '^') {
            out_[start] = kRegexNotClass;
            c = *sp++;
        }
        do {
            if (c == '\0') return regex_msg_missing_bracket;
            if (c == '-' && members > 0) {
                const unsigned char high = *sp++;
                if (high == '\0') return regex_msg_missing_bracket;
                if (high == ']') {
                    if (!add('-')) return regex_msg_too_long;
                    break;
                }
                // Both ends are members; the ones between only when the
                // range ascends.
                for (unsigned lo = out_[length_ - 1] + 1u; lo < high; ++lo)
                    if (!add(static_cast<unsigned char>(lo))) return regex_msg_too_long;
                c = high;
            }
            if (!add(c)) return regex_msg_too_long;
            c = *sp++;
        } while (c != ']');
        out_[start + 1] = static_cast<unsigned char>(members + 1);
        last_item_ = static_cast<int>(start);
        return nullptr;
    }

    unsigned char out_[kRegexBufferSize] = {};
    std::size_t length_ = 0;
    int last_item_ = -1;                  // the item a '*' would repeat
    int group_count_ = 0;
    unsigned char open_[kRegexGroups] = {};
    int open_count_ = 0;

  public:
    bool backrefs_ = false;
};

// Whether `c` is (af 1) or is not (af 0) among the class members; the end of
// the text is in no class and matches neither form.
int regex_cclass(const unsigned char *set, unsigned char c, int af) {
    if (c == '\0') return 0;
    const int count = *set++;
    for (int i = 1; i < count; ++i)
        if (*set++ == c) return af;
    return !af;
}

// Whether the text of group n is found again at lp.
bool regex_backref(int n, const unsigned char *lp) {
    const unsigned char *bp = regex_braslist[n];
    const unsigned char *end = regex_braelist[n];
    for (; bp < end; ++bp, ++lp)
        if (*lp != *bp) return false;
    return true;
}

int regex_advance(const unsigned char *lp, const unsigned char *ep);

// Tries the rest of the pattern after a repeated item, from the longest run
// (ending at `end`) down to the empty one (at `start`), `step` at a time.
int regex_star(const unsigned char *start, const unsigned char *end, std::ptrdiff_t step,
               const unsigned char *ep) {
    for (const unsigned char *lp = end;; lp -= step) {
        if (const int answer = regex_advance(lp, ep)) return answer;
        if (lp - start < step || step == 0) return 0;
    }
}

int regex_advance_here(const unsigned char *lp, const unsigned char *ep);

// One try of the pattern's rest at `ep` on the text at `lp`, within the
// bounds of the match in progress.
int regex_advance(const unsigned char *lp, const unsigned char *ep) {
    if (--regex_bounds.steps_left < 0) return 0;
    if (regex_known_failure(lp, ep, false)) return 0;
    const int answer = regex_advance_here(lp, ep);
    if (answer == 0) regex_known_failure(lp, ep, true);
    return answer;
}

int regex_advance_here(const unsigned char *lp, const unsigned char *ep) {
    for (;;) {
        switch (*ep++) {
        case kRegexChar:
            if (*ep++ == *lp++) continue;
            return 0;
        case kRegexDot:
            if (*lp++) continue;
            return 0;
        case kRegexEndOfText:
            if (*lp == '\0') continue;
            return 0;
        case kRegexEnd:
            return 1;
        case kRegexClass:
        case kRegexNotClass:
            if (regex_cclass(ep, *lp++, ep[-1] == kRegexClass)) {
                ep += *ep;
                continue;
            }
            return 0;
        case kRegexGroupStart:
            regex_braslist[*ep++] = lp;
            continue;
        case kRegexGroupEnd:
            regex_braelist[*ep++] = lp;
            continue;
        case kRegexBackRef: {
            const int n = *ep++;
            if (!regex_braslist[n] || !regex_braelist[n] || regex_braelist[n] < regex_braslist[n]) return -1;
            if (!regex_backref(n, lp)) return 0;
            lp += regex_braelist[n] - regex_braslist[n];
            continue;
        }
        case kRegexBackRef + kRegexStar: {
            const int n = *ep++;
            if (!regex_braslist[n] || !regex_braelist[n] || regex_braelist[n] < regex_braslist[n]) return -1;
            const std::ptrdiff_t step = regex_braelist[n] - regex_braslist[n];
            const unsigned char *start = lp;
            if (step > 0)
                while (regex_backref(n, lp)) lp += step;
            return regex_star(start, lp, step, ep);
        }
        case kRegexDot + kRegexStar: {
            const unsigned char *start = lp;
            while (*lp) ++lp;
            return regex_star(start, lp, 1, ep);
        }
        case kRegexChar + kRegexStar: {
            const unsigned char *start = lp;
            const unsigned char c = *ep++;
            while (*lp == c) ++lp;
            return regex_star(start, lp, 1, ep);
        }
        case kRegexClass + kRegexStar:
        case kRegexNotClass + kRegexStar: {
            const unsigned char *start = lp;
            const int af = ep[-1] == kRegexClass + kRegexStar;
            while (regex_cclass(ep, *lp, af)) ++lp;
            ep += *ep;
            return regex_star(start, lp, 1, ep);
        }
        default:
            return -1;   // no valid pattern compiled
        }
    }
}

}  // namespace

char *_re_comp(const char *pattern) {
    if (!pattern || *pattern == '\0') return regex_expbuf[0] ? nullptr : regex_msg_no_previous;
    const auto *sp = reinterpret_cast<const unsigned char *>(pattern);
    regex_circf = *sp == '^';
    if (regex_circf) ++sp;
    RegexCompiler compiler;
    if (char *error = compiler.compile(sp)) {
        regex_expbuf[0] = 0;
        regex_explen = 0;
        regex_backrefs = false;
        return error;
    }
    std::memcpy(regex_expbuf, compiler.data(), compiler.length());
    regex_explen = compiler.length();
    regex_backrefs = compiler.backrefs_;
    return nullptr;
}

int _re_exec(const char *text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text ? text : "");
    for (int i = 0; i < kRegexGroups; ++i) regex_braslist[i] = regex_braelist[i] = nullptr;
    RegexBounds &b = regex_bounds;
    b.text = p;
    b.text_length = std::strlen(reinterpret_cast<const char *>(p));
    b.steps_left = kRegexStepLimit;
    // The failure table costs pattern x text bits: kept for what a line
    // editor matches (up to 4 MB), the step bound alone beyond.
    const std::size_t bits = regex_explen * (b.text_length + 1);
    b.memo = !regex_backrefs && bits <= (std::size_t{32} << 20);
    b.failed.assign(b.memo ? bits / 8 + 1 : 0, 0);
    if (regex_circf) return regex_advance(p, regex_expbuf);
    if (regex_expbuf[0] == kRegexChar) {
        const unsigned char first = regex_expbuf[1];
        do {
            if (*p == first && regex_advance(p, regex_expbuf) == 1) return 1;
        } while (*p++);
        return 0;
    }
    do {
        if (regex_advance(p, regex_expbuf) == 1) return 1;
    } while (*p++);
    return 0;
}

void LibRegexReset() {
    std::memset(regex_expbuf, 0, sizeof regex_expbuf);
    regex_explen = 0;
    regex_backrefs = false;
    regex_bounds = RegexBounds{};
    regex_circf = 0;
    for (int i = 0; i < kRegexGroups; ++i) regex_braslist[i] = regex_braelist[i] = nullptr;
}
