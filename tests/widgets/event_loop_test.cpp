// The event loop on a real X server: events queued for the loop's
// connection before Run (real ones from the server and XTEST, sent ones
// from the test's client) and the lines and calls they lead to.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench.h"
#include "captured_stdout.h"
#include "exceptions.h"
#include "widgetsunit.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kExpose = "Expose event received, redrawing window...";
const std::string kConfigure = "ConfigureNotify event received, redrawing window...";
const std::string kPress = "ButtonPress event received";
const std::string kExit = "Exiting event loop";

// The loop's own connection with a mapped 400 x 300 window, a graphics
// context and a widget tree of one button at (150, 150), 100 x 30; and the
// test's client that sends input and events to that window.
class LoopWindow : public ::testing::Test {
protected:
    // Run blocks until an event ends it: a loop that misses its exit fails
    // the test by the alarm instead of hanging it.
    void SetUp() override { alarm(60); }

    void open_window(uint32_t event_mask) {
        app = xcb_connect(server.display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(app), 0);
        screen = xcb_setup_roots_iterator(xcb_get_setup(app)).data;
        window = xcb_generate_id(app);
        const uint32_t values[] = {screen->white_pixel, event_mask};
        xcb_create_window(app, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        gc = xcb_generate_id(app);
        xcb_create_gc(app, gc, window, 0, nullptr);
        xcb_map_window(app, window);
        xcb_flush(app);
        ASSERT_TRUE(x.wait_viewable(window));

        tree = std::make_unique<TWindowWidget>(screen);
        button = std::make_unique<TButton>("Click Me", 150, 150, 100, 30, screen);
        tree->AddWidget(button.get());
    }

    void TearDown() override {
        if (app != nullptr)
            xcb_disconnect(app);
    }

    // An event sent by the test's client with the given event mask.
    template <typename Event>
    void send(const Event& event, uint32_t mask) {
        static_assert(sizeof event <= 32);
        char bytes[32] = {};
        std::memcpy(bytes, &event, sizeof event);
        xcb_send_event(x.connection(), 0, window, mask, bytes);
        x.sync();
    }

    void send_button_press(int px, int py) {
        xcb_button_press_event_t press{};
        press.response_type = XCB_BUTTON_PRESS;
        press.detail = 1;
        press.event = window;
        press.event_x = static_cast<int16_t>(px);
        press.event_y = static_cast<int16_t>(py);
        press.same_screen = 1;
        send(press, XCB_EVENT_MASK_BUTTON_PRESS);
    }

    // Waits until the server has processed what the loop's connection sent,
    // leaving its replies' events in the queue as they came.
    void sync_app() {
        free(xcb_get_input_focus_reply(app, xcb_get_input_focus(app), nullptr));
    }

    void run() {
        TEventLoop loop(app, *tree, gc, window);
        loop.Run();
    }

    Lines run_loop() {
        return lines_written_by([&] { run(); });
    }

    bench::XServer server;
    bench::XClient x{server};
    xcb_connection_t* app = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    std::unique_ptr<TWindowWidget> tree;
    std::unique_ptr<TButton> button;
};

// Counts clicks; records the response type of every event handed to it.
class Recorder : public TWidget {
public:
    void HandleEvent(xcb_generic_event_t* Event) override {
        response_types.push_back(Event->response_type);
    }
    void Click(TObject*) { ++clicks; }

    std::vector<int> response_types;
    int clicks = 0;
};

// Runs an action of the test for every event it receives.
class ActionWidget : public TWidget {
public:
    explicit ActionWidget(std::function<void()> action) : FAction(std::move(action)) {}
    void HandleEvent(xcb_generic_event_t*) override { FAction(); }

private:
    std::function<void()> FAction;
};

TEST_F(LoopWindow, DispatchesOnTheCodeAndHandsEventsOnAsReceived) {
    open_window(XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                XCB_EVENT_MASK_KEY_PRESS);
    Recorder recorder;
    tree->AddWidget(&recorder);
    button->SetOnClick(TNotifyEvent(&recorder, &Recorder::Click));

    // The Expose of the mapping is queued already; then, in this order:
    xcb_expose_event_t expose{};
    expose.response_type = XCB_EXPOSE;
    expose.window = window;
    expose.width = 400;
    expose.height = 300;
    send(expose, XCB_EVENT_MASK_EXPOSURE);            // arrives as 0x8C
    x.click(window, 200, 165);                          // a real press inside
    send_button_press(200, 165);                        // 0x84 inside: no click
    xcb_key_press_event_t key{};
    key.response_type = XCB_KEY_PRESS;
    key.event = window;
    send(key, XCB_EVENT_MASK_KEY_PRESS);               // ignored
    xcb_free_gc(app, 0x1fffffff);                       // an error report, code 0
    sync_app();
    xcb_client_message_event_t other{};
    other.response_type = XCB_CLIENT_MESSAGE;
    other.format = 32;
    other.window = window;
    other.type = x.atom("WM_NAME");
    other.data.data32[0] = x.atom("WM_DELETE_WINDOW");
    send(other, 0);                                    // not WM_PROTOCOLS: ignored
    x.send_delete_window(window);

    const Lines expected = {kExpose, "Drawing widget 0", "Drawing widget 1",
                            kExpose, "Drawing widget 0", "Drawing widget 1",
                            kPress,  kPress,
                            "Window close request received", kExit};
    EXPECT_EQ(run_loop(), expected);
    EXPECT_EQ(recorder.clicks, 1);
    EXPECT_EQ(recorder.response_types, (std::vector<int>{XCB_BUTTON_PRESS, 0x84}));
    // The redraws reached the window: the caption is there.
    sync_app();
    bench::Image drawn = x.get_image(window, 150, 150, 100, 30);
    EXPECT_GT(drawn.count(0x000000), 0);
}

TEST_F(LoopWindow, FlushesAfterARedrawAndNotAfterAPress) {
    open_window(XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS);
    // A hidden root sends nothing and does not flush, so whatever leaves
    // at an Expose leaves through the loop's own flush.
    tree->SetVisible(false);
    // At every press: note what the connection has written so far, then
    // queue one request.
    std::vector<uint64_t> written;
    ActionWidget queuer([&] {
        written.push_back(xcb_total_written(app));
        const uint32_t black[] = {screen->black_pixel};
        xcb_change_gc(app, gc, XCB_GC_FOREGROUND, black);
    });
    tree->AddWidget(&queuer);

    // After the Expose of the mapping:
    send_button_press(10, 10);
    send_button_press(10, 10);
    xcb_expose_event_t expose{};
    expose.response_type = XCB_EXPOSE;
    expose.window = window;
    send(expose, XCB_EVENT_MASK_EXPOSURE);
    send_button_press(10, 10);
    x.send_delete_window(window);

    const Lines expected = {kExpose, kPress, kPress, kExpose, kPress,
                            "Window close request received", kExit};
    EXPECT_EQ(run_loop(), expected);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[1], written[0]) << "flushed after a press";
    EXPECT_GT(written[2], written[1]) << "not flushed after a redraw";
}

TEST_F(LoopWindow, RedrawsOnConfigureNotifyAndEndsOnDestroyNotify) {
    open_window(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    const uint32_t position[] = {20, 30};
    xcb_configure_window(app, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_destroy_window(app, window);
    sync_app();

    const Lines expected = {kConfigure, "Drawing widget 0", "Window closed", kExit};
    EXPECT_EQ(run_loop(), expected);
}

TEST_F(LoopWindow, ConnectionLostDuringAnEventEndsTheLoop) {
    open_window(XCB_EVENT_MASK_BUTTON_PRESS);
    // A child that makes the server drop the loop's connection and then
    // waits for a reply, so that libxcb has seen the loss when the loop
    // looks again.
    ActionWidget dropper([this] {
        x.kill_client(window);
        sync_app();
    });
    tree->AddWidget(&dropper);
    x.click(window, 10, 10);

    const Lines expected = {kPress, "Error: Connection to X server lost", kExit};
    EXPECT_EQ(run_loop(), expected);
}

TEST_F(LoopWindow, ErrorsOfTheTreeLeaveRun) {
    open_window(XCB_EVENT_MASK_BUTTON_PRESS);
    class Failing : public TObject {
    public:
        void Click(TObject*) { throw Exception("handler failed"); }
    } failing;
    button->SetOnClick(TNotifyEvent(&failing, &Failing::Click));
    x.click(window, 200, 165);

    std::string error;
    const Lines lines = lines_written_by([&] {
        try {
            run();
        } catch (const Exception& raised) {
            error = raised.Message();
        }
    });
    EXPECT_EQ(error, "handler failed");
    EXPECT_EQ(lines, Lines{kPress});
}

TEST_F(LoopWindow, RangeErrorWhileRedrawingLeavesRun) {
    open_window(XCB_EVENT_MASK_EXPOSURE);
    string4 text;
    TLabel far_out(text, 40000, 0, screen, false);
    tree->AddWidget(&far_out);

    bool raised = false;
    const Lines lines = lines_written_by([&] {
        try {
            run();
        } catch (const ERangeError&) {
            raised = true;
        }
    });
    EXPECT_TRUE(raised);
    EXPECT_EQ(lines, (Lines{kExpose, "Drawing widget 0", "Drawing widget 1"}));
}

TEST(EventLoopAtoms, NoAtomEndsTheProgramWithExitCode1) {
    // A connection that failed from the start gives no reply to InternAtom.
    EXPECT_EXIT(
        {
            xcb_connection_t* broken = xcb_connect("/nonexistent/display:0", nullptr);
            TWindowWidget tree(nullptr);
            TEventLoop loop(broken, tree, 0, 0);
            std::fflush(stdout);
            // The line goes to standard error here, where the death test
            // can match it.
            dup2(STDERR_FILENO, STDOUT_FILENO);
            loop.Run();
        },
        ::testing::ExitedWithCode(1), "^Error: Unable to get WM_PROTOCOLS atom\n$");
}

}  // namespace
