// tileboard: buttons sized by their labels in "7x13", the drag trace, the
// dots left in the window and in its background, and the label limits.
#include <gtest/gtest.h>

#include "drag_bench.h"

namespace {

using namespace dragtest;

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;
// Every character of "7x13" is 7 pixels wide; ascent 11, descent 2.
constexpr int CELL_WIDTH = 7;
constexpr int CELL_HEIGHT = 13;
constexpr int ASCENT = 11;

struct Tile {
    const char* label;
    At origin;
    uint32_t colour;
};

const Tile TILES[] = {
    {"red", {50, 50}, 0xED1B24},
    {"yellow", {200, 50}, 0xF3EA43},
    {"blue", {50, 100}, 0x00A3E8},
    {"violet", {200, 100}, 0xA349A3},
};

int label_width(const Tile& tile) {
    return CELL_WIDTH * static_cast<int>(std::string(tile.label).size());
}

class Tileboard : public ::testing::Test {
protected:
    DragBench run{bench::program_path("tileboard"), 4};

    // Count of `colour` pixels in the 5 x 5 dot left by a button at `origin`.
    int dot_pixels(At origin, uint32_t colour) {
        return run.x().get_image(run.window(), origin.x - 5, origin.y - 5, 5, 5).count(colour);
    }
    int window_pixels(uint32_t colour) { return run.x().get_image(run.window()).count(colour); }

    bool caption_shown(int slot) {
        const Tile& tile = TILES[slot];
        bench::ReferenceDrawing reference(run.x(), label_width(tile), CELL_HEIGHT, BLACK, WHITE);
        reference.image_text_8(0, ASCENT, tile.label);
        return run.wait_image(run.buttons()[slot], 0, 0, reference.image());
    }
};

TEST_F(Tileboard, ButtonsAreRegisteredAndSizedByTheirLabels) {
    ASSERT_TRUE(run.wait_registrations());
    const auto lines = run.program().stdout_lines();
    ASSERT_GE(lines.size(), 4u);
    for (int slot = 0; slot < 4; ++slot) {
        const bench::Geometry g = run.x().geometry(run.buttons()[slot]);
        EXPECT_EQ(lines[slot], registration_line(run.buttons()[slot], slot));
        EXPECT_EQ((At{g.x, g.y}), TILES[slot].origin) << TILES[slot].label;
        EXPECT_EQ(g.width, label_width(TILES[slot])) << TILES[slot].label;
        EXPECT_EQ(g.height, CELL_HEIGHT) << TILES[slot].label;
        EXPECT_EQ(g.border, 1);
        EXPECT_TRUE(caption_shown(slot)) << TILES[slot].label;
    }
}

// The background pixmap is white before the window first shows it, also
// when no window manager delays the mapping.
TEST_F(Tileboard, MainWindowShowsAWhiteBackground) {
    EXPECT_EQ(run.x().get_image(run.window(), 0, 150, 300, 150).count(WHITE), 300 * 150);
}

class TileboardDots : public Tileboard, public ::testing::WithParamInterface<int> {};

// Two steps straight down into the empty lower part of the window: each
// prints one motion line and leaves one dot at the button's new corner;
// a drag on the main window before them prints and paints nothing.
TEST_P(TileboardDots, EachStepLeavesOneDotThatOutlivesACover) {
    const int slot = GetParam();
    const Tile& tile = TILES[slot];
    const xcb_window_t button = run.buttons()[slot];
    const std::string id = std::to_string(button);
    const At first{tile.origin.x, tile.origin.y + 60};
    const At second{tile.origin.x, tile.origin.y + 120};

    // A press on the main window is not traced and starts no drag.
    run.pointer_to({150, 280});
    run.x().press(1);
    run.pointer_to({160, 270});
    run.x().release(1);

    run.press_on(button, 3, 3);
    const At pressed = run.inside(button, 3, 3);
    ASSERT_TRUE(run.step({pressed.x, pressed.y + 60}, button, first));
    ASSERT_TRUE(run.step({pressed.x, pressed.y + 120}, button, second));
    run.x().release(1);
    ASSERT_TRUE(run.program().wait_for_line("release: " + id));
    EXPECT_EQ(run.lines_from("press:"),
              (std::vector<std::string>{"press: " + id, "motion: " + id + "; x:3, y:63",
                                        "motion: " + id + "; x:3, y:63", "release: " + id}));
    EXPECT_EQ(run.program().stdout_lines().size(), 4u + 4u);

    EXPECT_TRUE(run.x().wait_until([&] { return window_pixels(tile.colour) == 2 * 25; }, 5s));
    EXPECT_EQ(dot_pixels(first, tile.colour), 25);
    EXPECT_EQ(dot_pixels(second, tile.colour), 25);

    // A window of the test's own covers the main window and goes away: the
    // server repaints the background with the dots, the program the labels.
    const xcb_window_t cover = run.cover({0, 0}, 300, 300);
    ASSERT_TRUE(run.x().wait_until([&] { return window_pixels(tile.colour) == 0; }, 5s));
    xcb_destroy_window(run.x().connection(), cover);
    run.x().sync();

    EXPECT_TRUE(run.x().wait_until([&] { return window_pixels(tile.colour) == 2 * 25; }, 5s));
    for (int other = 0; other < 4; ++other)
        EXPECT_TRUE(caption_shown(other)) << TILES[other].label;
}

INSTANTIATE_TEST_SUITE_P(Buttons, TileboardDots, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return std::string(TILES[info.param].label); });

std::string driver() {
    return bench::test_program_path("tileboard_driver");
}

TEST(TileboardLabel, NinetyNineCharactersAreAccepted) {
    DragBench run(driver(), 1, {"99"});
    ASSERT_TRUE(run.wait_registrations());
    EXPECT_EQ(run.program().stdout_lines().front(), registration_line(run.buttons()[0], 0));
    EXPECT_EQ(run.x().geometry(run.buttons()[0]).width, 99 * CELL_WIDTH);
    run.end(Ending::KeyOnMainWindow);
    EXPECT_EQ(run.program().wait_exit(), 0);
}

TEST(TileboardLabel, OneHundredCharactersEndTheProgram) {
    bench::XServer server;
    const bench::RunResult result =
        bench::run(driver(), {"100"}, bench::Environment::for_display(server));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "error: tried to make button with label > 100 chars\n");
    EXPECT_EQ(result.err, "");
}

// Without "7x13" the extents cannot be asked: each label reports its
// error and is sized by the font's nominal cell instead.
TEST(TileboardFont, MissingFontIsReportedAndButtonsKeepTheirSize) {
    bench::FontPathWithout fonts("7x13");
    bench::XServer::Options options;
    options.font_path = fonts.path();
    DragBench run(bench::program_path("tileboard"), 4, {}, options);
    ASSERT_TRUE(run.wait_registrations());

    const auto lines = run.program().stdout_lines();
    ASSERT_GE(lines.size(), 8u);
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(lines[2 * slot], "STRING ERROR");
        EXPECT_EQ(lines[2 * slot + 1], registration_line(run.buttons()[slot], slot));
        const bench::Geometry g = run.x().geometry(run.buttons()[slot]);
        EXPECT_EQ(g.width, label_width(TILES[slot]));
        EXPECT_EQ(g.height, CELL_HEIGHT);
    }
}

}  // namespace
