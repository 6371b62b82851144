#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib_memory.h"
#include "lib_records.h"

namespace {

// A record kind as the callers build them: the head, then its own fields.
struct Item {
    LibStorageRecord head;
    double weight;
};

// Owns one anchor and frees the chain (names, sub-chains and records).
class Chain {
  public:
    Chain() = default;
    Chain(const Chain &) = delete;
    Chain &operator=(const Chain &) = delete;
    ~Chain() { free_chain(&anchor); }

    LibStorageRecord anchor{};

    Item *add(const char *name) {
        auto *item = reinterpret_cast<Item *>(LibAppendStorage(&anchor, sizeof(Item)));
        if (name) {
            item->head.name = static_cast<char *>(LibValloc(std::strlen(name) + 1));
            std::strcpy(item->head.name, name);
        }
        return item;
    }
    LibStorageRecord *first() { return anchor.next; }

    // Records whose name field anchors a sub-chain are marked by the caller.
    bool names_are_chains = false;

  private:
    void free_chain(LibStorageRecord *head) {
        LibStorageRecord *r = head->next;
        while (r) {
            LibStorageRecord *next = r->next;
            if (names_are_chains && r->name) {
                free_chain(LibRecordChain(r));
                LibVfree(&r->name);
            } else {
                LibVfree(&r->name);
            }
            LibVfree(&r);
            r = next;
        }
        head->next = nullptr;
    }
};

TEST(Records, FindByEveryKind) {
    Chain chain;
    LibStorageRecord *alpha = &chain.add("alpha")->head;
    LibStorageRecord *beta = &chain.add("Beta")->head;
    LibStorageRecord *gamma = &chain.add("gamma")->head;
    alpha->number = 10;
    beta->number = 20;
    gamma->number = 20;

    struct TextCase {
        int kind;
        const char *key;
        LibStorageRecord *want;
    } text_cases[] = {
        {LIB_FIND_NAME, "BETA", beta},     {LIB_FIND_NAME, "beta", beta},  {LIB_FIND_NAME, "bet", nullptr},
        {LIB_FIND_SUBSTRING, "MM", gamma}, {LIB_FIND_SUBSTRING, "a", alpha}, {LIB_FIND_SUBSTRING, "x", nullptr},
        {LIB_FIND_NAME, nullptr, nullptr}, {LIB_FIND_NONE, "alpha", nullptr},
        {LIB_FIND_NUMBER, "20", nullptr},  // a text is no number
    };
    for (const TextCase &c : text_cases)
        EXPECT_EQ(LibFindRecord(chain.first(), c.kind, c.key), c.want) << c.kind << " " << (c.key ? c.key : "null");

    struct ValueCase {
        int kind;
        int key;
        LibStorageRecord *want;
    } value_cases[] = {
        {LIB_FIND_POSITION, 2, beta},   {LIB_FIND_POSITION, 1, alpha},  {LIB_FIND_POSITION, 3, gamma},
        {LIB_FIND_POSITION, 0, nullptr}, {LIB_FIND_POSITION, 4, nullptr}, {LIB_FIND_POSITION, -1, nullptr},
        {LIB_FIND_NUMBER, 20, beta},    {LIB_FIND_NUMBER, 10, alpha},   {LIB_FIND_NUMBER, 0, nullptr},
        {LIB_FIND_NONE, 1, nullptr},    {5, 1, nullptr},                {-1, 1, nullptr},
        {LIB_FIND_NAME, 0, nullptr},
    };
    for (const ValueCase &c : value_cases)
        EXPECT_EQ(LibFindRecord(chain.first(), c.kind, c.key), c.want) << c.kind << " " << c.key;

    // Lookups start at the given record and count it as position 1.
    EXPECT_EQ(LibFindRecord(beta, LIB_FIND_POSITION, 2), gamma);
    EXPECT_EQ(LibFindRecord(beta, LIB_FIND_NAME, "alpha"), nullptr);
    EXPECT_EQ(LibFindRecord(nullptr, LIB_FIND_POSITION, 1), nullptr);
    EXPECT_EQ(rec_func_ptr[LIB_FIND_NUMBER](chain.first(), LibRecordKey{nullptr, 20}), beta);
}

TEST(Records, NamelessRecords) {
    Chain chain;
    LibStorageRecord *unnamed = &chain.add(nullptr)->head;
    LibStorageRecord *named = &chain.add("disk")->head;
    // A nameless first record ends name lookups at once.
    EXPECT_EQ(LibFindRecord(unnamed, LIB_FIND_NAME, "disk"), nullptr);
    EXPECT_EQ(LibFindRecord(unnamed, LIB_FIND_SUBSTRING, "is"), nullptr);
    EXPECT_EQ(LibFindRecord(named, LIB_FIND_NAME, "DISK"), named);

    Chain later;
    LibStorageRecord *first = &later.add("cpu")->head;
    later.add(nullptr);
    LibStorageRecord *third = &later.add("net")->head;
    (void)first;
    EXPECT_EQ(LibFindRecord(later.first(), LIB_FIND_NAME, "NET"), third);
}

// Names are compared as upper case on their first 1023 characters: names
// that differ only past those are the same name, prefixes and names one
// letter longer are not; the first record of a name is found, and a
// nameless record is passed over. A name index of the chain finds the same
// records.
TEST(Records, NamesCompareOnTheirFirst1023Characters) {
    const std::string stem(1023, 'x');
    Chain chain;
    LibStorageRecord *short_one = &chain.add("d1")->head;
    LibStorageRecord *long_one = &chain.add((stem + "tail").c_str())->head;
    chain.add(nullptr);
    LibStorageRecord *almost = &chain.add(std::string(1022, 'y').c_str())->head;
    chain.add("D1");   // a second record of the first name
    struct Case {
        std::string key;
        LibStorageRecord *want;
    } cases[] = {
        {"D1", short_one},          {"d", nullptr},           {"d12", nullptr},
        {stem, long_one},           {std::string(1023, 'X') + "other", long_one},
        {std::string(1022, 'x'), nullptr},
        {std::string(1022, 'Y'), almost}, {std::string(1023, 'y'), nullptr},
    };
    const LibNameIndex index(chain.first());
    for (const Case &c : cases) {
        EXPECT_EQ(LibFindRecord(chain.first(), LIB_FIND_NAME, c.key.c_str()), c.want) << c.key.size();
        EXPECT_EQ(index.Find(c.key.c_str()), c.want) << c.key.size();
    }
    EXPECT_EQ(index.Find(nullptr), nullptr);

    // A chain whose first record has no name finds nothing by name.
    Chain unnamed_first;
    unnamed_first.add(nullptr);
    unnamed_first.add("d1");
    EXPECT_EQ(LibFindRecord(unnamed_first.first(), LIB_FIND_NAME, "d1"), nullptr);
    EXPECT_EQ(LibNameIndex(unnamed_first.first()).Find("d1"), nullptr);
    EXPECT_EQ(LibNameIndex(nullptr).Find("d1"), nullptr);
}

// A name index of a long chain (many names sharing a stem, names in both
// cases, names given twice, nameless records between) finds for every key
// what the walk along the chain finds.
TEST(Records, NameIndexOfALongChainFindsWhatTheChainWalkFinds) {
    Chain chain;
    std::vector<std::string> keys;
    for (int i = 0; i < 700; ++i) {
        const std::string name = (i % 3 ? "node" : "NODE") + std::to_string(i % 10) + "_sd" + std::to_string(i);
        chain.add(name.c_str());
        if (i % 7 == 0) chain.add(nullptr);
        if (i % 50 == 0) chain.add(("Node" + std::to_string(i % 10) + "_SD" + std::to_string(i)).c_str());
        keys.push_back(name);
        keys.push_back(name + "x");
        keys.push_back(name.substr(0, name.size() - 1));
    }
    for (const char *other : {"", "NODE0_SD", "node0_sd0", "nOdE9_Sd699", "node9_sd700"}) keys.push_back(other);
    const LibNameIndex index(chain.first());
    for (const std::string &key : keys)
        ASSERT_EQ(index.Find(key.c_str()), LibFindRecord(chain.first(), LIB_FIND_NAME, key.c_str())) << key;
    EXPECT_NE(index.Find("NODE9_SD699"), nullptr);
}

// An index kept as the chain grows at its end answers as the walk along the
// grown chain does, from an empty chain on, through the table's growth, and
// for a chain whose first record came without a name.
TEST(Records, NameIndexGrownWithTheChainFindsWhatTheChainWalkFinds) {
    Chain chain;
    LibNameIndex index(chain.first());
    EXPECT_EQ(index.Find("d0"), nullptr);
    for (int i = 0; i < 300; ++i) {
        const std::string name = (i % 2 ? "d" : "D") + std::to_string(i % 120);
        LibStorageRecord *added = &chain.add(i % 17 == 5 ? nullptr : name.c_str())->head;
        index.Add(added);
        for (const std::string &key : {name, "d" + std::to_string(i / 3), std::string("d999")})
            ASSERT_EQ(index.Find(key.c_str()), LibFindRecord(chain.first(), LIB_FIND_NAME, key.c_str())) << i;
    }
    Chain unnamed_first;
    LibNameIndex unnamed(unnamed_first.first());
    unnamed.Add(&unnamed_first.add(nullptr)->head);
    unnamed.Add(&unnamed_first.add("d1")->head);
    EXPECT_EQ(unnamed.Find("d1"), nullptr);
}

// FindFrom finds what Find finds, from any cursor, and leaves the cursor
// just after the record found, as it stands in the chain: over a chain of
// names that are all unlike (the cursor's record tried first), one with a
// name given twice in another case, and one with nameless records between,
// asked in the chain's order, backwards and at random, and as the chain
// grows at its end.
TEST(Records, NameIndexFromACursorFindsWhatFindFinds) {
    struct Shape {
        const char *what;
        int alike_every;     // a name given again in upper case after every n-th (0: none)
        int nameless_every;  // a nameless record after every n-th (0: none)
    };
    for (const Shape &shape : {Shape{"unlike names", 0, 0}, Shape{"names given twice", 9, 0},
                               Shape{"nameless records between", 0, 4}}) {
        SCOPED_TRACE(shape.what);
        Chain chain;
        std::vector<std::string> keys;
        for (int i = 0; i < 200; ++i) {
            const std::string name = "node" + std::to_string(i % 10) + "_sd" + std::to_string(i);
            chain.add(name.c_str());
            if (shape.alike_every && i % shape.alike_every == 0) {
                std::string upper = name;
                for (char &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                chain.add(upper.c_str());
            }
            if (shape.nameless_every && i % shape.nameless_every == 0) chain.add(nullptr);
            keys.push_back(name);
        }
        keys.push_back("node0_sd999");
        std::vector<LibStorageRecord *> order;
        for (LibStorageRecord *r = chain.first(); r; r = r->next) order.push_back(r);
        const LibNameIndex index(chain.first());
        auto check = [&](const std::vector<std::string> &asked) {
            std::size_t cursor = 0;
            for (const std::string &key : asked) {
                const std::size_t before = cursor;
                LibStorageRecord *found = index.FindFrom(key.c_str(), &cursor);
                ASSERT_EQ(found, index.Find(key.c_str())) << key << " from " << before;
                if (!found) {
                    EXPECT_EQ(cursor, before) << key;
                    continue;
                }
                ASSERT_GE(cursor, 1u);
                ASSERT_LE(cursor, order.size());
                EXPECT_EQ(order[cursor - 1], found) << key;
            }
        };
        check(keys);
        check(std::vector<std::string>(keys.rbegin(), keys.rend()));
        std::vector<std::string> shuffled = keys;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
        check(shuffled);
    }
    // Grown at its end, with a name given again after the table grew.
    Chain chain;
    LibNameIndex index(chain.first());
    std::size_t cursor = 0;
    for (int i = 0; i < 100; ++i) {
        const std::string name = i == 70 ? "D3" : "d" + std::to_string(i);
        index.Add(&chain.add(name.c_str())->head);
        for (const std::string &key : {name, std::string("d3"), "d" + std::to_string(i + 1)})
            ASSERT_EQ(index.FindFrom(key.c_str(), &cursor), index.Find(key.c_str())) << i << " " << key;
    }
}

TEST(Records, AppendLinksBothWays) {
    Chain chain;
    Item *one = chain.add("one");
    EXPECT_EQ(chain.anchor.next, &one->head);
    EXPECT_EQ(one->head.prev, nullptr);
    Item *two = chain.add("two");
    EXPECT_EQ(two->head.prev, &one->head);
    EXPECT_EQ(one->head.next, &two->head);
    EXPECT_EQ(two->head.next, nullptr);
    EXPECT_EQ(two->weight, 0.0);   // zeroed with the kind's full size
    two->weight = 1.5;
}

TEST(Records, FindCreateAndRegister) {
    Chain chain;
    LibStorageRecord *a = LibFindCreate(&chain.anchor, 7, LIB_FIND_NUMBER, sizeof(Item));
    LibStorageRecord *b = LibFindCreate(&chain.anchor, 7, LIB_FIND_NUMBER, sizeof(Item));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->number, 7);
    EXPECT_EQ(a->next, nullptr);


    Chain named;
    LibStorageRecord *pool = &named.add("pool")->head;
    EXPECT_EQ(LibFindCreate(&named.anchor, "POOL", LIB_FIND_NAME, sizeof(Item)), pool);
    LibStorageRecord *fresh = LibFindCreate(&named.anchor, "other", LIB_FIND_NAME, sizeof(Item));
    EXPECT_EQ(fresh->prev, pool);
    EXPECT_EQ(fresh->name, nullptr);   // naming is the kind's business
    EXPECT_EQ(LibFindCreate(&named.anchor, 2, LIB_FIND_POSITION, sizeof(Item)), fresh);
    // The first record has a name again, the second not: "other" is still unnamed.
    EXPECT_NE(LibFindCreate(&named.anchor, "other", LIB_FIND_NAME, sizeof(Item)), fresh);
}

TEST(Records, RegisterGivesASubChainOnce) {
    Chain chain;
    chain.names_are_chains = true;
    LibStorageRecord *plain = Register(&chain.anchor, 4, sizeof(Item), 0);
    EXPECT_EQ(plain->number, 4);
    EXPECT_EQ(plain->name, nullptr);

    LibStorageRecord *owner = Register(&chain.anchor, 9, sizeof(Item), 1);
    LibStorageRecord *sub = LibRecordChain(owner);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->next, nullptr);
    LibStorageRecord *child = LibAppendStorage(sub, sizeof(Item));
    // Registering the number again finds the record and keeps its chain.
    EXPECT_EQ(Register(&chain.anchor, 9, sizeof(Item), 1), owner);
    EXPECT_EQ(LibRecordChain(owner)->next, child);
    EXPECT_EQ(Register(&chain.anchor, 4, sizeof(Item), 0), plain);
}

TEST(Records, FindStr) {
    const char *entries[] = {"CPU", "Disk", "", "Net", nullptr};
    struct Case {
        const char *text;
        int first, last;
        int want;
        const char *upper;
    } cases[] = {
        {"disk", 0, 5, 1, "DISK"}, {"net", 0, 5, -1, "NET"},   // stops at the empty entry
        {"cpu", 1, 5, -1, "CPU"},  {"cpu", 0, 0, 0, "CPU"},    {"Disk", 0, 0, -1, "DISK"},
        {"net", 3, 3, 3, "NET"},   {"net", 3, 9, 3, "NET"},
    };
    for (const Case &c : cases) {
        char text[16];
        std::strcpy(text, c.text);
        EXPECT_EQ(LibFindStr(text, entries, c.first, c.last), c.want) << c.text << " " << c.first;
        EXPECT_STREQ(text, c.upper);
    }
    const char *trailing[] = {"a", nullptr};
    char b[] = "b";
    EXPECT_EQ(LibFindStr(b, trailing, 0, 5), -1);   // a null entry ends the search too
    EXPECT_EQ(LibFindStr(b, nullptr, 0, 5), -1);
    EXPECT_EQ(LibFindStr(nullptr, entries, 0, 5), -1);
}

TEST(Records, FindSubStr) {
    struct Case {
        const char *text;
        const char *part;
        int want;
    } cases[] = {
        {"  hello", "hel", 1}, {"  hello", "HEL", 0}, {"  hello", "hello world", 0},
        {"  hello", "llo", 1}, {"  hello", " hel", 0},   // leading blanks are skipped first
        {"hello", "", 1},      {"", "", 1},           {"", "a", 0},
        {nullptr, "a", 0},     {"a", nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LibFindSubStr(c.text, c.part), c.want)
            << (c.text ? c.text : "null") << " / " << (c.part ? c.part : "null");
}

}  // namespace
