// Marker windows: the logged-values file and its graph, markers from the
// preview images beside it, clicks that choose a time, and files whose
// record count cannot be trusted.

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/window/WidgetFixture.h"
#include "ui/MarkerWindow.h"

namespace {

std::string StatFile(int32_t count, const std::vector<zkLoggedStat>& records) {
    std::string bytes(reinterpret_cast<const char*>(&count), sizeof(count));
    bytes.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(zkLoggedStat));
    return bytes;
}

const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int row) {
    return &pixels[static_cast<size_t>(row * zkMarkerWindow::GRAPH_WIDTH + x) * 4];
}

bool IsColour(const uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b) {
    return pixel[0] == r && pixel[1] == g && pixel[2] == b && pixel[3] == 255;
}

class MarkerWindowTest : public WidgetTest {
protected:
    zkMarkerWindow* Marker() { return Widget<zkMarkerWindow>("M"); }
    // A time line 1000 wide for loadLength 1000: one unit per time step. An
    // onAction script lets it take the focus, and with it the keys.
    void Open(int loadLength, float width = 1000.0f) {
        gui.SetStateString("statData", "demos/run/stats.dat");
        gui.SetStateInt("loadLength", loadLength);
        const std::string rect = "0,0," + std::to_string(static_cast<int>(width)) + ",50";
        ASSERT_TRUE(LoadFresh("windowDef Desktop { rect 0,0,1024,480\n"
                              "  markerDef M { rect " + rect + " background \"guis/graph\" markerMat \"guis/mark\"\n"
                              "    markerStop \"guis/stop\" onAction { }\n  }\n"
                              "  windowDef markerText { rect 0,100,100,20 }\n"
                              "  windowDef markerBackground { rect 0,200,100,20 }\n"
                              "}\n"));
        gui.Activate(true, 0);
    }
    const char* VarOf(const char* window, const char* var) {
        return Win(window)->LookupWinVar(var, false, nullptr)->GetText();
    }
};

TEST_F(MarkerWindowTest, TheGraphPlotsEachValueOnItsScale) {
    const std::vector<zkLoggedStat> records = {{{10, 0, 6, 50}}, {{20, 125, 12, 100}}, {{0, 0, 0, 0}}};
    std::vector<uint8_t> pixels(zkMarkerWindow::GRAPH_WIDTH * zkMarkerWindow::GRAPH_HEIGHT * 4, 0);
    zkMarkerWindow::PlotGraph(records.data(), 3, pixels.data());
    // Value 2 of the second record (12 of 12) is the top of its 62 rows.
    EXPECT_TRUE(IsColour(Pixel(pixels, 255, 63 - 62), 0, 0, 255));
    // Value 1 starts at the bottom row; value 0 at 10 is 6 rows up at x 0.
    EXPECT_TRUE(IsColour(Pixel(pixels, 0, 63), 0, 255, 0));
    EXPECT_TRUE(IsColour(Pixel(pixels, 0, 63 - 6), 255, 0, 0));
    // The last segment ends in the image's last column; every column is painted.
    EXPECT_TRUE(IsColour(Pixel(pixels, 511, 63), 255, 255, 0));
    int painted = 0;
    for (size_t i = 3; i < pixels.size(); i += 4) {
        painted += pixels[i] != 0 ? 1 : 0;
    }
    EXPECT_GE(painted, 512);
}

TEST_F(MarkerWindowTest, LinesStepAlongTheLongerAxisAndSkipPointsOutside) {
    std::vector<uint8_t> pixels(zkMarkerWindow::GRAPH_WIDTH * zkMarkerWindow::GRAPH_HEIGHT * 4, 0);
    const uint8_t white[4] = {255, 255, 255, 255};
    zkMarkerWindow::PlotLine(0, 0, 4, 2, pixels.data(), white);
    const int expected[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    for (const auto& point : expected) {
        EXPECT_TRUE(IsColour(Pixel(pixels, point[0], 63 - point[1]), 255, 255, 255))
            << point[0] << "," << point[1];
    }
    EXPECT_FALSE(IsColour(Pixel(pixels, 1, 63 - 1), 255, 255, 255));
    zkMarkerWindow::PlotLine(10, 60, 10, 70, pixels.data(), white);
    EXPECT_TRUE(Warned("Out of bounds on point 10 : 64"));
    EXPECT_TRUE(IsColour(Pixel(pixels, 10, 0), 255, 255, 255));
}

TEST_F(MarkerWindowTest, MarkersSitAtTheirTimesAlongTheBottom) {
    AddFile("demos/run/stats.dat", StatFile(2, {{{1, 1, 1, 1}}, {{-5, 2, 2, 2}}}));
    AddFile("demos/run/0100.tga", "x");
    AddFile("demos/run/0200.tga", "x");
    Open(400, 400.0f);
    ASSERT_EQ(Marker()->LoggedStatCount(), 2);
    ASSERT_EQ(Marker()->Markers().Num(), 2);
    Draw();
    std::vector<quadBox_t> boxes;
    for (const recordedQuad_t& quad : QuadsOf(Mat("guis/mark"))) {
        boxes.push_back(Box(quad));
    }
    ASSERT_EQ(boxes.size(), 2u);
    std::vector<quadBox_t> expected = {{92, 30, 16, 16}, {192, 30, 16, 16}};
    if (!(boxes[0] == expected[0])) {
        std::swap(expected[0], expected[1]);
    }
    EXPECT_EQ(boxes, expected);

    // Hovering previews the marker under the cursor (the first move only
    // enters the window); moving off it, with no marker chosen, shows that
    // there is no preview.
    gui.SetCursor(200.0f, 38.0f);
    Send(SE_MOUSE, 0, 0, 0);
    Send(SE_MOUSE, 0, 0, 0);
    EXPECT_STREQ(VarOf("markerBackground", "background"), Mat("demos/run/0200.tga")->GetName());
    EXPECT_STREQ(VarOf("markerBackground", "matcolor"), "1 1 1 1");
    EXPECT_STREQ(VarOf("markerBackground", "text"), "");
    gui.SetCursor(300.0f, 38.0f);
    Send(SE_MOUSE, 0, 0, 0);
    EXPECT_STREQ(VarOf("markerBackground", "matcolor"), "0 0 0 0");
    EXPECT_STREQ(VarOf("markerBackground", "text"), "No Preview");
}

TEST_F(MarkerWindowTest, AClickBeyondTheLoadedPartAsksToJump) {
    Open(1000);
    gui.SetStateString("loadPct", "0.5");
    gui.SetCursor(600.0f, 20.0f);
    Draw();
    EXPECT_STREQ(Press(K_MOUSE1), "cmdDemoGotoMarker");
    EXPECT_EQ(Marker()->StopTime(), 600);
    Release(K_MOUSE1);

    gui.SetCursor(400.0f, 20.0f);
    Draw();
    EXPECT_STREQ(Press(K_MOUSE1), "");
    EXPECT_STREQ(State("currentMarker"), "400");
    EXPECT_STREQ(VarOf("markerText", "text"), "Marker set at 00:06");
    EXPECT_STREQ(VarOf("markerBackground", "text"), "No Preview");
    Release(K_MOUSE1);

    EXPECT_STREQ(Press(K_MOUSE2), "cmdDemoGotoMarker");
    EXPECT_STREQ(State("currentMarker"), "-1");
    EXPECT_STREQ(Press(K_SPACE), "cmdDemoPauseFrame");
}

// A missing length is a time line of length 1 for the click's test too, so
// the last time of a fully loaded line is no jump.
TEST_F(MarkerWindowTest, AClickOnALineWithoutLengthMeasuresTheLoadedPartAsLengthOne) {
    Open(0, 400.0f);
    gui.SetStateString("loadPct", "1");
    gui.SetCursor(400.0f, 20.0f);
    Draw();
    EXPECT_STREQ(Press(K_MOUSE1), "");
    EXPECT_EQ(Marker()->StopTime(), 1);
    EXPECT_STREQ(State("currentMarker"), "1");
    Release(K_MOUSE1);
}

TEST_F(MarkerWindowTest, ACountTheTableOrTheFileCannotHoldIsRefused) {
    const std::vector<zkLoggedStat> three = {{{1, 1, 1, 1}}, {{2, 2, 2, 2}}, {{3, 3, 3, 3}}};
    struct row_t {
        int32_t count;
        int loaded;
    };
    const row_t rows[] = {{3, 3}, {10000, 0}, {-1, 0}, {4, 0}};
    for (const row_t& row : rows) {
        AddFile("demos/run/stats.dat", StatFile(row.count, three));
        Open(100);
        EXPECT_EQ(Marker()->LoggedStatCount(), row.loaded) << row.count;
    }
    EXPECT_TRUE(Warned("bad logged-values count 10000"));
}

}  // namespace
