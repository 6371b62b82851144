// tezo_graph's pictures on an eight-processor node with an overlay: every
// text and legend mark measured in its font lies on the page and clear of
// the others, the picture's edges stay empty, and the PostScript page is a
// landscape one. The pictures are kept for a person to look at.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "busy_node.h"
#include "di_graphs.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "plot_engine.h"
#include "test_support.h"
#include "tezo_graph.h"
#include "zkd_reader.h"

namespace {

std::string Keep() {
    const char *dir = std::getenv("VANTREL_SCREENSHOTS");
    const std::string path = dir && *dir ? dir : std::string(VANTREL_BINARY_DIR) + "/screenshots";
    mkdir(path.c_str(), 0755);
    return path;
}

// A graph of the node as tezo_graph selects it.
struct Picture {
    const char *item;
    const char *overlay;    // "" for none
    const char *begin = "01-Dec-2026:08:00:00";
    const char *end = "01-Dec-2026:12:00:00";
    double width = 11, height = 8.5;
    int unit = DI_GRAPH_INCH;
};

class GraphPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        DiResetGraphRun();
        path_ = vtest::WriteBusyNode(dir_.path());
    }

    // Builds the graph set and selects the picture's graph into `g`.
    bool Select(const Picture &p, GraphStructure &g) {
        zkdsolResetReader();
        zkdResetAllDataCtx();
        DiFreeCmdLine(&request_);
        auto copy = [](const std::string &t) {
            auto *c = static_cast<char *>(LibValloc(t.size() + 1));
            t.copy(c, t.size());
            return c;
        };
        request_.flags = DI_FLAG_ZKDUNIX;
        request_.zkdunix_path = copy(path_);
        request_.start_time_str = copy(p.begin);
        request_.end_time_str = copy(p.end);
        if (define_tm_time(&request_, LIB_TIME_DAY_SECONDS) != 1) return false;
        request_.graph_item = p.item;
        request_.graph_overlay = p.overlay;
        request_.graph_type = DI_GRAPH_GIF;
        request_.graph_width = p.width;
        request_.graph_height = p.height;
        request_.graph_unit = p.unit;
        request_.graph_file = dir_.file("unused.gif");
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        set_ = zkdunixGetZKDSOLARISData(&request_);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        return set_ && GraphSelect(*set_, request_, g) == CLGF_OK;
    }
    void TearDown() override { DiFreeCmdLine(&request_); }

    vtest::TempDir dir_;
    std::string path_;
    DiCmdLine request_{};
    std::unique_ptr<DiGraphSet> set_;
};

// What the page drew, each text and mark inside the page and clear of all
// the others.
void ExpectApart(const std::vector<PlotDrawnItem> &drawn, int marks) {
    int found = 0;
    for (std::size_t a = 0; a < drawn.size(); ++a) {
        const PlotDrawnItem &i = drawn[a];
        found += i.text.empty();
        EXPECT_TRUE(i.x0 >= 0 && i.y0 >= 0 && i.x1 <= 4096 && i.y1 <= 4096)
            << "\"" << i.text << "\" at " << i.x0 << "," << i.y0 << " - " << i.x1 << "," << i.y1;
        for (std::size_t b = a + 1; b < drawn.size(); ++b) {
            const PlotDrawnItem &j = drawn[b];
            const bool apart = i.x1 <= j.x0 || j.x1 <= i.x0 || i.y1 <= j.y0 || j.y1 <= i.y0;
            // The overlay's frame repeats the box's texts in the same places.
            const bool same = i.text == j.text && i.x0 == j.x0 && i.y0 == j.y0;
            EXPECT_TRUE(apart || same) << "\"" << i.text << "\" over \"" << j.text << "\"";
        }
    }
    EXPECT_EQ(found, marks);
}

bool HasText(const std::vector<PlotDrawnItem> &drawn, const std::string &text) {
    for (const PlotDrawnItem &i : drawn)
        if (i.text == text) return true;
    return false;
}

TEST_F(GraphPictures, LegendsLabelsAndTitlesStandApartOnThePage) {
    const Picture pictures[] = {
        // Eight processors and a disk overlay of thousands on the right.
        {"Overall CPU Utilization By Processor", "Overall Disk I/O Operation Rate@I/O Operations"},
        // Thousands on the left, a scale to 110 on the right.
        {"Top 10 Disks by I/O Operations", "Overall CPU Utilization@CPU Active"},
        // A small picture in pixels, without an overlay.
        {"Overall CPU Utilization By Processor", "", "01-Dec-2026:08:00:00", "01-Dec-2026:12:00:00", 480, 360,
         DI_GRAPH_PIXEL},
    };
    for (const Picture &p : pictures) {
        SCOPED_TRACE(std::string(p.item) + " / " + p.overlay);
        GraphStructure g;
        ASSERT_TRUE(Select(p, g));
        FILE *out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        PlotPage page;
        ASSERT_TRUE(page.Open("gif", out, "1056x816"));
        ClgfDrawGraph(g, page);
        ExpectApart(page.drawn(), g.main.count + (g.has_overlay ? 1 : 0));
        EXPECT_TRUE(HasText(page.drawn(), g.main.title));
        EXPECT_TRUE(HasText(page.drawn(), "Tuesday, 01 December 2026"));
        for (const std::string &name : g.main.names) EXPECT_TRUE(HasText(page.drawn(), name)) << name;
        EXPECT_TRUE(page.Close());
        std::fclose(out);
    }
}

// A day asked for from 00:00 to 23:59 is that day, though its graph runs two
// minutes into the next.
TEST_F(GraphPictures, AWholeDayIsDatedByItsDay) {
    GraphStructure g;
    ASSERT_TRUE(Select({"Overall CPU Utilization", "", "01-Dec-2026:00:00:00", "01-Dec-2026:23:59:00"}, g));
    EXPECT_EQ(g.period_end - g.period_start, 86460);
    FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    PlotPage page;
    ASSERT_TRUE(page.Open("gif", out, "1056x816"));
    ClgfDrawGraph(g, page);
    EXPECT_TRUE(HasText(page.drawn(), "Tuesday, 01 December 2026"));
    EXPECT_FALSE(HasText(page.drawn(), "December 2026, Week # 48"));
    EXPECT_TRUE(page.Close());
    std::fclose(out);
}

// 1 when every pixel of a strip of the picture is white.
bool WhiteStrip(const std::string &picture, const std::string &geometry) {
    const vtest::RunResult r = vtest::Run(
        {"/usr/bin/convert", picture, "-crop", geometry, "+repage", "-format", "%[fx:minima]", "info:"});
    return r.status == 0 && r.out == "1";
}

// The program's pictures as a user gets them: a GIF whose edges are empty
// (nothing cut), and a PostScript page in landscape, both kept as PNG.
TEST_F(GraphPictures, TheProgramsGifAndPostScriptAreKept) {
    const std::string keep = Keep();
    const std::string gif = keep + "/tezo_graph_eight_cpus_overlay.gif";
    const std::string ps = keep + "/tezo_graph_eight_cpus_overlay.ps";
    for (const auto &[type, out] : {std::pair{"gif", gif}, std::pair{"ps", ps}}) {
        const vtest::RunResult r = vtest::Run(
            {vtest::BuiltProgram("tezo_graph"), "-zkdunix", path_, "-begin", "01-Dec-2026:08:00:00", "-end",
             "01-Dec-2026:12:00:00", "-item", "Overall CPU Utilization By Processor", "-overlay",
             "Overall Disk I/O Operation Rate@I/O Operations", "-type", type, "-graph", out});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    ASSERT_EQ(vtest::Run({"/usr/bin/convert", gif, keep + "/tezo_graph_eight_cpus_overlay_gif.png"}).status, 0);
    for (const char *edge : {"1056x4+0+0", "1056x4+0+812", "4x816+0+0", "4x816+1052+0"})
        EXPECT_TRUE(WhiteStrip(gif, edge)) << edge;

    std::ifstream in(ps);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("%%Orientation: Landscape"), std::string::npos);
    const std::string png = keep + "/tezo_graph_eight_cpus_overlay_ps.png";
    const vtest::RunResult gs = vtest::Run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-dAutoRotatePages=/None",
                                            "-sDEVICE=png16m", "-r60", "-sOutputFile=" + png, ps});
    ASSERT_EQ(gs.status, 0) << gs.out << gs.err;
    // Kept as a landscape page is read: the sheet turned a quarter.
    EXPECT_EQ(vtest::Run({"/usr/bin/convert", png, "-rotate", "90", png}).status, 0);
    // The drawing lies along the sheet's long side, turned a quarter.
    const std::string::size_type box = text.str().find("%%BoundingBox: ");
    ASSERT_NE(box, std::string::npos);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(text.str().c_str() + box, "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4);
    EXPECT_GT(y1 - y0, (x1 - x0) * 5 / 4);
}

}  // namespace
