// Alert definitions and their state machine, in process.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <thread>
#include <string>

#include "rta_agent.h"
#include "rta_alerts.h"
#include "rta_classes.h"
#include "rta_requests.h"
#include "test_support.h"

namespace {

// Feeds definition and event text through socket pairs into the agent's readers, steps the alert
// check by hand, and inspects the shared lists under their mutexes. The alert clock is replaced by
// a variable, so a test lets time pass by adding to it. Metrics have to be in Metric_Tree before
// the definitions that name them are read, because a name not found there is not kept. The tests
// at the end send event lines to the event store and count what it holds.
time_t alert_test_now = 0;
time_t AlertTestClock() { return alert_test_now; }

struct Sample {
    double value;
};

class RtaAlerts : public ::testing::Test {
  protected:
    // Metric_Tree is passed to AddCounter by the tests, so the root is created here, after the
    // reset has cleared what an earlier test left.
    void SetUp() override {
        RtaResetState();
        RtaSetLogPlace(logs_.path().c_str(), "testhost");
        RtaSetAlertClock(AlertTestClock);
        alert_test_now = 1000000;
        ASSERT_TRUE(CreateMetricRoot("testhost"));
    }
    void TearDown() override {
        // The clock is a setting outside the fixture object, so it is taken out here and does not
        // reach into the next test.
        RtaSetAlertClock(nullptr);
        RtaResetState();
    }
    // Feeds an <EXPDEF> body to the definition reader as from `client`.
    void Define(const std::string &body, const char *client = " 10.0.0.1") {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        // Nothing reads yet, so the whole body has to fit into the socket's buffer; a larger one
        // would block here. StoreEvents uses a thread for that reason.
        ASSERT_EQ(write(pair[0], body.data(), body.size()), static_cast<ssize_t>(body.size()));
        // End of file ends the body for the reader, which is why most definitions in these tests
        // come without a closing </EXPDEF> line.
        close(pair[0]);
        RtaLineReader in(pair[1]);
        rtal_expdef_action(in, client);
        close(pair[1]);
    }
    // Copies the names in list order while holding the lock, so that a test can compare them, and
    // their order, after it is released.
    std::vector<std::string> Defined() {
        std::vector<std::string> names;
        std::lock_guard lock(expdef_mutex);
        for (const auto &d : Expdef_list) names.push_back(std::string(d->exp_name) + "@" + d->metric_name);
        return names;
    }
    // Takes alert_mutex itself, so the tests call it before they lock that mutex to look into
    // Alert_list.
    std::size_t Queued() {
        std::lock_guard lock(alert_mutex);
        return Alert_list.size();
    }
    vtest::TempDir logs_;
};

// AddCounter is given no row count; the row of zeros and empty strings closes the table.
CounterEntry kValueTable[] = {{1, 0, "Value", RT_DOUBLE, "A value", 1, "#", 1}, {0, 0, "", 0, "", 0, "", 0}};

TEST_F(RtaAlerts, RaisesOnceAfterTheDurationAndClearsOnce) {
    // The counter is registered by address: a later change of s.value is what the next check
    // reads.
    Sample s{95};
    ASSERT_EQ(AddCounter("Test", kValueTable, &s, Metric_Tree), 1);
    Define("High::Test->Value::>::90::0::2::Above ninety\n</EXPDEF>\n");
    ASSERT_EQ(Defined(), std::vector<std::string>{"High@Test->Value"});
    rtal_intvl = 120;
    rtal_checkexp();   // first held check
    EXPECT_EQ(Queued(), 0u);
    alert_test_now += 120;
    s.value = 97;
    rtal_checkexp();   // held for 120 s: raised
    ASSERT_EQ(Queued(), 1u);
    alert_test_now += 120;
    s.value = 93;
    rtal_checkexp();   // still held: nothing more
    EXPECT_EQ(Queued(), 1u);
    alert_test_now += 120;
    s.value = 50;
    rtal_checkexp();   // the clearing notice with the whole run
    ASSERT_EQ(Queued(), 2u);
    {
        std::lock_guard lock(alert_mutex);
        const ExceptionObject &raised = *Alert_list[0], &cleared = *Alert_list[1];
        // The figures cover the held readings: (95 + 97) / 2 = 96 when raised, (95 + 97 + 93) / 3
        // = 95 when cleared. The 50 that ends the run is left out, or the minimum would be 50.
        EXPECT_DOUBLE_EQ(raised.average, 96.0);
        EXPECT_DOUBLE_EQ(raised.minimum, 95.0);
        EXPECT_DOUBLE_EQ(cleared.average, 95.0);
        EXPECT_DOUBLE_EQ(cleared.minimum, 93.0);
        EXPECT_DOUBLE_EQ(cleared.maximum, 97.0);
        // After the limit of 90 come average, minimum and maximum. Searching backwards from
        // position 0 can match only at the start, so this compares a prefix.
        EXPECT_EQ(RtaAlertLine(raised).rfind("High::Test->Value::>::90.000000::96.000000::95.000000::97.000000::", 0),
                  0u);
        // The description keeps the line end it came with: an empty line follows.
        EXPECT_EQ(RtaAlertLine(raised).substr(RtaAlertLine(raised).size() - 16), "::Above ninety\n\n");
    }
    alert_test_now += 120;
    rtal_checkexp();   // armed again, idle: nothing
    EXPECT_EQ(Queued(), 2u);
    std::lock_guard lock(expdef_mutex);
    EXPECT_EQ(Expdef_list[0]->armed, 1);
}

// A reading of 0 meets >= 0 and must appear as the minimum, not count as "no value yet".
// Not-a-number compares unequal to everything, so == 0 stays quiet and != 0 raises. With a
// duration of 0 one check is enough, and the queue holds Z and then N.
TEST_F(RtaAlerts, ZeroIsARealMinimumAndNotANumberOnlyDiffers) {
    Sample zero{0}, nan{std::nan("")};
    AddCounter("Zero", kValueTable, &zero, Metric_Tree);
    AddCounter("Nan", kValueTable, &nan, Metric_Tree);
    Define("Z::Zero->Value::>=::0::0::0::z\nE::Nan->Value::==::0::0::0::e\nN::Nan->Value::!=::0::0::0::n\n");
    ASSERT_EQ(Defined().size(), 3u);
    rtal_checkexp();
    ASSERT_EQ(Queued(), 2u);
    std::lock_guard lock(alert_mutex);
    EXPECT_STREQ(Alert_list[0]->exp_name, "Z");
    EXPECT_EQ(RtaAlertLine(*Alert_list[0]).rfind("Z::Zero->Value::>=::0.000000::0.000000::0.000000::0.000000::", 0), 0u);
    EXPECT_STREQ(Alert_list[1]->exp_name, "N");
}

TEST_F(RtaAlerts, WildcardsExpandToLeavesAndAMissingMetricEndsTheRequest) {
    dskrcd a{}, b{};
    auto ta = RtaInstanceTable(DiskCounters, "%s->%s", "sd0"), tb = RtaInstanceTable(DiskCounters, "%s->%s", "sd1");
    AddCounter("Disk", ta.data(), &a, Metric_Tree);
    AddCounter("Disk", tb.data(), &b, Metric_Tree);
    Sample s{1};
    AddCounter("Test", kValueTable, &s, Metric_Tree);
    Define("D::Disk->*::>::5::0::0::busy\n");
    EXPECT_EQ(Defined().size(), 8u);   // four metric leaves of two disks
    // Another client asks, so its nine leaves (eight of the disks, one of Test) are added to the
    // eight already there.
    Define("All::*->*::>::5::0::0::all\n", " 10.0.0.2");
    EXPECT_EQ(Defined().size(), 8u + 9u);
    // A lone * matches no leaf, so the count stays at 17.
    Define("None::*::>::5::0::0::x\n", " 10.0.0.3");
    EXPECT_EQ(Defined().size(), 17u);
    // A new request of a client replaces its own definitions only; a missing
    // metric ends it there.
    Define("T1::Test->Value::>::0::0::0::t\nT2::Test->Nothing::>::0::0::0::t\nT3::Test->Value::>::0::0::0::t\n");
    const auto names = Defined();
    EXPECT_EQ(names.size(), 9u + 1u);
    EXPECT_EQ(names.back(), "T1@Test->Value");
    // An empty or over-long metric name names nothing.
    Define(std::string("X::") + std::string(600, 'a') + "::>::0::0::0::x\n", " 10.0.0.4");
    Define("Y::::>::0::0::0::x\n", " 10.0.0.5");
    EXPECT_EQ(Defined().size(), 10u);
}

TEST_F(RtaAlerts, AVanishedFileSystemTakesItsDefinitionsAlong) {
    fsrcd var{}, vartmp{};
    auto tv = RtaInstanceTable(FsCounters, "%s->%s", "/var"), tt = RtaInstanceTable(FsCounters, "%s->%s", "/var/tmp");
    AddCounter("FileSystem", tv.data(), &var, Metric_Tree);
    AddCounter("FileSystem", tt.data(), &vartmp, Metric_Tree);
    Define("V::FileSystem->/var->Total::>::0::0::0::v\nW::FileSystem->/var/tmp->Total::>::0::0::0::w\n");
    ASSERT_EQ(Defined().size(), 2u);
    // The path is a textual prefix of /var/tmp as well; the match has to end at a whole path
    // element for W to survive.
    RtaDropExpdefsUnder("FileSystem->/var");
    EXPECT_EQ(Defined(), std::vector<std::string>{"W@FileSystem->/var/tmp->Total"});
}

}  // namespace

namespace {

// An <EVENT> body through the store's reader.
void StoreEvents(const std::string &body) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Writing runs beside the reader, so a body larger than the socket buffer cannot block both
    // ends.
    std::thread writer([&] {
        std::size_t at = 0;
        while (at < body.size()) {
            const ssize_t n = write(pair[0], body.data() + at, body.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        close(pair[0]);
    });
    RtaLineReader in(pair[1]);
    handle_event_request(in, pair[1], " 127.0.0.1");
    // The writer uses body and pair by reference, so it has to end before this function returns.
    writer.join();
    close(pair[1]);
}

TEST_F(RtaAlerts, TheEventStoreHoldsFiveHundredTwelveLines) {
    std::string many;
    for (int i = 0; i < 511; ++i) many += "E" + std::to_string(i) + "\n";
    StoreEvents(many);
    EXPECT_EQ(RtaEventCount(), 511);
    StoreEvents("last\nover\n");   // the 512th fills the store, the rest is dropped
    EXPECT_EQ(RtaEventCount(), 512);
    StoreEvents("E513\n");
    EXPECT_EQ(RtaEventCount(), 512);
    // A line longer than a slot is stored as two events.
    RtaResetEvents();
    // The store was full, where the count would stay at 512 whatever came in; it is emptied first
    // so that the two pieces can be counted.
    StoreEvents(std::string(600, 'x') + "\n");
    EXPECT_EQ(RtaEventCount(), 2);
}

}  // namespace
