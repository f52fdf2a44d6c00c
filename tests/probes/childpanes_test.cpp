/*
 * Runs the childpanes program on a private X server with a window manager and checks the four
 * child panes it creates. SetUp starts the program, finds its top-level window by process id,
 * waits until exactly four children exist and then until each is viewable; every test relies on
 * that order. The tests read each pane's gravity and geometry, resize the top window through the
 * window manager, compare pixels, and check that only Escape, or losing the connection, ends the
 * program with the single line "bye!".
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bench.h"

namespace {

using namespace std::chrono_literals;

constexpr uint8_t kKeycodeEscape = 9;
// A 50-pixel pane with a 2-pixel border on each side spans 54 pixels, so four panes stacked at the
// origin exactly cover the starting window.
constexpr int kStartSize = 54;
constexpr int kPaneSize = 50;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// A pane as the server has it: gravity, x, y, width, height, border.
using Placement = std::array<int, 6>;

Placement pane_at(int gravity, int x, int y) {
    return {gravity, x, y, kPaneSize, kPaneSize, 2};
}

// Where the panes belong once the window grew by dw x dh, in the order of
// their creation.
std::vector<Placement> spread_panes(int dw, int dh) {
    // Each pane moves by the growth its gravity follows: at 200x150, dw is 146 and dh is 96, so
    // the north-east pane's outer edge runs from x 146 to 199, flush with the right side.
    return {pane_at(XCB_GRAVITY_NORTH_WEST, 0, 0), pane_at(XCB_GRAVITY_NORTH_EAST, dw, 0),
            pane_at(XCB_GRAVITY_SOUTH_WEST, 0, dh), pane_at(XCB_GRAVITY_SOUTH_EAST, dw, dh)};
}

class Childpanes : public testing::Test {
protected:
    void SetUp() override {
        x.warm_up();
        panes_program.emplace(bench::program_path("childpanes"),
                              bench::Environment::for_display(server));
        window = x.wait_for_window_of(panes_program->pid());
        // The panes can be created after the top window is found, so the count is awaited before
        // viewability is checked.
        ASSERT_TRUE(x.wait_until([&] { return x.children(window).size() == 4; }));
        for (xcb_window_t pane : x.children(window))
            ASSERT_TRUE(x.wait_viewable(pane));
    }

    int gravity_of(xcb_window_t pane) {
        xcb_connection_t* connection = x.connection();
        bench::XReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection,
                                            xcb_get_window_attributes(connection, pane), nullptr),
            &std::free);
        EXPECT_TRUE(attributes);
        // On a failed reply the test is marked failed and -1 is returned, which matches no gravity
        // constant, so the placement comparison fails as well.
        return attributes ? attributes->win_gravity : -1;
    }

    // From the bottom to the top of the stack.
    std::vector<Placement> panes() {
        std::vector<Placement> result;
        for (xcb_window_t pane : x.children(window)) {
            bench::Geometry g = x.geometry(pane);
            result.push_back({gravity_of(pane), g.x, g.y, g.width, g.height, g.border});
        }
        return result;
    }

    xcb_window_t pane_with_gravity(int gravity) {
        for (xcb_window_t pane : x.children(window))
            if (gravity_of(pane) == gravity)
                return pane;
        ADD_FAILURE() << "no pane with gravity " << gravity;
        return XCB_NONE;
    }

    // Through the window manager, as a user would.
    bench::Geometry enlarge_to(int width, int height) {
        // The wmctrl -e value is gravity,x,y,width,height, where 0 keeps the window's own gravity
        // and -1 leaves that coordinate unchanged, so only the size changes.
        wm.wmctrl("-i -r " + std::to_string(window) + " -e 0,-1,-1," + std::to_string(width) +
                  "," + std::to_string(height));
        EXPECT_TRUE(x.wait_until([&] {
            bench::Geometry g = x.geometry(window);
            return g.width == width && g.height == height;
        }));
        // The size is read back from the server, and callers derive dw and dh from it rather than
        // from the requested size.
        return x.geometry(window);
    }

    bench::XServer server;
    bench::WindowManager wm{server};
    bench::XClient x{server};
    std::optional<bench::Program> panes_program;
    xcb_window_t window = XCB_NONE;
};

TEST_F(Childpanes, StartsWithFourStackedPanesTheSouthEastOneOnTop) {
    bench::Geometry top = x.geometry(window);
    EXPECT_EQ(top.width, kStartSize);
    EXPECT_EQ(top.height, kStartSize);
    EXPECT_EQ(panes(), spread_panes(0, 0));

    // The server paints them: a black 2-pixel frame around a white square,
    // covering the whole window.
    bench::Image image = x.get_image(window);
    EXPECT_EQ(image.count(kWhite), kPaneSize * kPaneSize);
    // 54 x 54 minus the 2500 white interior pixels leaves 416 black border pixels, all belonging
    // to the top pane.
    EXPECT_EQ(image.count(kBlack), kStartSize * kStartSize - kPaneSize * kPaneSize);
    EXPECT_EQ(image.pixel(1, 1), kBlack);
    EXPECT_EQ(image.pixel(2, 2), kWhite);
}

struct Enlargement {
    int width, height;
};

std::ostream& operator<<(std::ostream& out, const Enlargement& size) {
    return out << size.width << "x" << size.height;
}

class ChildpanesEnlarged : public Childpanes, public testing::WithParamInterface<Enlargement> {};

TEST_P(ChildpanesEnlarged, GravityMovesEachPaneToItsCorner) {
    bench::Geometry top = enlarge_to(GetParam().width, GetParam().height);
    int dw = top.width - kStartSize;
    int dh = top.height - kStartSize;

    const std::vector<Placement> corners = spread_panes(dw, dh);
    EXPECT_EQ(panes(), corners);

    // Each corner shows a pane's frame around white; where no pane covers
    // it, the window's own white background shows.
    bench::Image image = x.get_image(window);
    for (const Placement& pane : corners) {
        // Pane coordinates are the outer corner, so +1 lands in the 2-pixel border and +25 lands
        // in the white interior, which runs from 2 to 51.
        EXPECT_EQ(image.pixel(pane[1] + 1, pane[2] + 1), kBlack) << "gravity " << pane[0];
        EXPECT_EQ(image.pixel(pane[1] + kPaneSize / 2, pane[2] + kPaneSize / 2), kWhite) << "gravity " << pane[0];
    }
    // Any pixel outside the panes shows the window's background, so together the two colours
    // account for the whole window.
    EXPECT_EQ(image.count(kBlack) + image.count(kWhite), top.width * top.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChildpanesEnlarged,
                         testing::Values(Enlargement{200, 150}, Enlargement{300, 54},
                                         Enlargement{54, 120}),
                         [](const testing::TestParamInfo<Enlargement>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Where the key presses land, with the panes spread: on the window itself
// between the panes, or on one of the panes.
struct Receiver {
    int gravity;   // 0: the window itself
    const char* name;
};

std::ostream& operator<<(std::ostream& out, const Receiver& receiver) {
    return out << receiver.name;
}

class ChildpanesKeys : public Childpanes, public testing::WithParamInterface<Receiver> {};

TEST_P(ChildpanesKeys, OnlyEscapeEndsItWhicheverWindowGetsTheKey) {
    bench::Geometry top = enlarge_to(200, 150);
    int gravity = GetParam().gravity;
    xcb_window_t receiver = window;
    // At 200x150 the centre (100, 75) falls between the panes, which is where gravity 0 sends the
    // keys, since no pane has that gravity.
    bench::Point spot = {top.width / 2, top.height / 2};
    for (const Placement& pane : spread_panes(top.width - kStartSize, top.height - kStartSize)) {
        if (pane[0] == gravity) {
            receiver = pane_with_gravity(gravity);
            spot = {pane[1] + kPaneSize / 2, pane[2] + kPaneSize / 2};
        }
    }

    x.move_pointer(window, spot.x, spot.y);
    xcb_connection_t* connection = x.connection();
    // With the focus on the top window, X delivers key events to whichever descendant of it lies
    // under the pointer, so the pane under the pointer receives them.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    bench::XReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr),
        &std::free);
    ASSERT_TRUE(pointer);
    // The query reports the direct child that contains the pointer, or None when the pointer is
    // over the window itself.
    ASSERT_EQ(pointer->child, receiver == window ? xcb_window_t{XCB_NONE} : receiver);

    for (uint8_t other : {38, 36, 65, 10})   // a, Return, space, 1
        x.key(other);
    // The wait returns false when the program is still running after 500 ms.
    EXPECT_FALSE(panes_program->wait_exit(500ms)) << "a key other than Escape ended it";

    x.key(kKeycodeEscape);
    EXPECT_EQ(panes_program->wait_exit(), 0);
    EXPECT_EQ(panes_program->stdout_lines(), std::vector<std::string>{"bye!"});
    EXPECT_EQ(panes_program->stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Receivers, ChildpanesKeys,
                         testing::Values(Receiver{0, "Window"},
                                         Receiver{XCB_GRAVITY_NORTH_WEST, "NorthWestPane"},
                                         Receiver{XCB_GRAVITY_NORTH_EAST, "NorthEastPane"},
                                         Receiver{XCB_GRAVITY_SOUTH_WEST, "SouthWestPane"},
                                         Receiver{XCB_GRAVITY_SOUTH_EAST, "SouthEastPane"}),
                         [](const testing::TestParamInfo<Receiver>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Childpanes, LosingTheConnectionSaysBye) {
    // Killing the client closes the program's connection from the server side; it must still print
    // "bye!" and exit with 0.
    x.kill_client(window);
    EXPECT_EQ(panes_program->wait_exit(), 0);
    EXPECT_EQ(panes_program->stdout_lines(), std::vector<std::string>{"bye!"});
    EXPECT_EQ(panes_program->stderr_text(), "");
}

}  // namespace
