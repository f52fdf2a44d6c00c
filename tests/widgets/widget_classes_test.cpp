// The widget classes on a real X server: what they draw (read back from the
// server and compared with the same requests drawn by the test), what they
// write, which events press a button, and where range errors stop them.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "canvas.h"
#include "captured_stdout.h"
#include "exceptions.h"
#include "widgetsunit.h"

namespace {

using Lines = std::vector<std::string>;

// The lines expected from a window widget with three children, one per child in the order added; a
// hidden child still gets its line.
const Lines kThreeChildren = {"Drawing widget 0", "Drawing widget 1", "Drawing widget 2"};

// Starts from a zeroed event and sets only its type, button number and coordinates; the defaults
// give a press of button 1 without the 0x80 flag, and x and y are cut to int16_t as the protocol
// holds them.
xcb_button_press_event_t button_press(int x, int y, uint8_t detail = 1,
                                      uint8_t response_type = XCB_BUTTON_PRESS) {
    xcb_button_press_event_t event{};
    event.response_type = response_type;
    event.detail = detail;
    event.event_x = static_cast<int16_t>(x);
    event.event_y = static_cast<int16_t>(y);
    return event;
}

// The event lives on this frame, so the pointer the widget receives is valid only during the call.
void dispatch(TWidget& widget, xcb_button_press_event_t event) {
    widget.HandleEvent(reinterpret_cast<xcb_generic_event_t*>(&event));
}

// Counts the clicks it is told about and remembers who sent them.
class ClickCounter : public TObject {
public:
    // The tests check both the count and that the sender is the pressed button itself.
    void Click(TObject* Sender) {
        ++clicks;
        last_sender = Sender;
    }
    // Throws, so a test can see whether an error in one click handler leaves the window widget's
    // pass.
    void Fail(TObject*) { throw Exception("click handler failed"); }

    int clicks = 0;
    TObject* last_sender = nullptr;
};

// Records the response type of every event it receives in a shared log.
class EventRecorder : public TWidget {
public:
    // Holds the log by reference, so the log must outlive the recorder; a button press logs as
    // "first:4", since XCB_BUTTON_PRESS is 4.
    EventRecorder(std::vector<std::string>& log, std::string name)
        : FLog(log), FName(std::move(name)) {}
    void HandleEvent(xcb_generic_event_t* Event) override {
        FLog.push_back(FName + ":" + std::to_string(Event->response_type));
    }

private:
    std::vector<std::string>& FLog;
    std::string FName;
};

// One X server and an 800 x 600 canvas for each test; tests that need a clean drawable make
// another Canvas on the same server.
class WidgetDrawing : public ::testing::Test {
protected:
    bench::XServer server;
    Canvas canvas{server, 800, 600};

    // Whether these requests reach the server depends on the widget flushing, which the tests
    // observe through written().
    void draw(TWidget& widget) { widget.Draw(canvas.connection(), canvas.pixmap(), canvas.gc()); }
    // Reads one pixel back; callers flush first, or queued requests are not drawn yet.
    uint32_t pixel(int x, int y) { return canvas.read(x, y, 1, 1).pixel(0, 0); }
};

TEST_F(WidgetDrawing, WindowWidgetClearsItsFixedAreaAndFlushesWithNoChildren) {
    TWindowWidget window(canvas.screen());
    // written() rising after the draw shows that the window widget flushed by itself.
    const uint64_t before = canvas.written();
    const Lines lines = lines_written_by([&] { draw(window); });

    EXPECT_EQ(lines, Lines{});
    EXPECT_GT(canvas.written(), before) << "not flushed";
    canvas.flush();
    // 400 x 300 although the drawable measures 800 x 600.
    EXPECT_EQ(canvas.read(0, 0, 400, 300).count(Canvas::kWhite), 400 * 300);
    // Reading nearly the whole drawable finds the same count, so nothing outside the 400 x 300
    // rectangle turned white.
    EXPECT_EQ(canvas.read(0, 0, 800, 599).count(Canvas::kWhite), 400 * 300);
    // The clear leaves the gc with a white foreground and a blue background.
    EXPECT_EQ(canvas.foreground(), Canvas::kWhite);
    EXPECT_EQ(canvas.background(), Canvas::kBlue);
}

TEST_F(WidgetDrawing, EveryChildIsAnnouncedAndHiddenOnesSendNothing) {
    string4 text;
    text.FromUTF8("label");
    TWindowWidget window(canvas.screen());
    TLabel label(text, 500, 400, canvas.screen(), false);
    TButton hidden("hidden", 500, 450, 100, 30, canvas.screen());
    // A hidden child is announced like the others but draws nothing, so its place keeps the
    // canvas's untouched grey.
    hidden.SetVisible(false);
    TButton button("shown", 500, 500, 100, 30, canvas.screen());
    window.AddWidget(&label);
    window.AddWidget(&hidden);
    window.AddWidget(&button);

    const Lines lines = lines_written_by([&] { draw(window); });
    canvas.flush();

    EXPECT_EQ(lines, kThreeChildren);
    EXPECT_EQ(pixel(501, 401), Canvas::kWhite);   // the label's box
    EXPECT_EQ(pixel(501, 451), Canvas::kGrey);    // the hidden button's place
    EXPECT_EQ(pixel(501, 501), Canvas::kWhite);   // the last button's box
    // The button's black caption is the last colour set, so the gc ends black.
    EXPECT_EQ(canvas.foreground(), Canvas::kBlack);
    EXPECT_EQ(canvas.background(), Canvas::kBlue);
}

TEST_F(WidgetDrawing, HiddenWindowWidgetDrawsNothingYetPassesEventsOn) {
    ClickCounter counter;
    TWindowWidget window(canvas.screen());
    TButton button("b", 10, 10, 50, 20, canvas.screen());
    button.SetOnClick(TNotifyEvent(&counter, &ClickCounter::Click));
    window.AddWidget(&button);
    window.SetVisible(false);

    const uint64_t before = canvas.written();
    const Lines lines = lines_written_by([&] { draw(window); });
    // Not even the clear goes out, and the gc keeps red, its foreground while nothing has changed
    // it.
    EXPECT_EQ(canvas.written(), before);
    canvas.flush();
    // Visibility gates only drawing: (20, 20) lies in the button's 10..60 by 10..30 rectangle, so
    // the press still reaches it through the hidden window.
    dispatch(window, button_press(20, 20));

    EXPECT_EQ(lines, Lines{});
    EXPECT_EQ(canvas.read(0, 0, 400, 300).count(Canvas::kGrey), 400 * 300);
    EXPECT_EQ(canvas.foreground(), Canvas::kRed);
    EXPECT_EQ(counter.clicks, 1);
}

TEST_F(WidgetDrawing, LabelFlushesAndButtonLeavesItsRequestsQueued) {
    string4 text;
    text.FromUTF8("label");
    TButton button("button", 10, 10, 100, 30, canvas.screen());
    TLabel label(text, 10, 100, canvas.screen(), false);

    const uint64_t before = canvas.written();
    draw(button);
    // A button queues its requests without flushing, so written() stays put; the label's flush
    // then sends both sets, and both boxes come out white.
    EXPECT_EQ(canvas.written(), before);
    draw(label);
    EXPECT_GT(canvas.written(), before);
    canvas.flush();
    EXPECT_EQ(pixel(11, 11), Canvas::kWhite);
    EXPECT_EQ(pixel(11, 101), Canvas::kWhite);
}

// One drawn widget and the requests that the test expects it to have sent:
// a white box, then its text item in black.
struct TextCase {
    const char* name;
    std::function<std::unique_ptr<TWidget>(xcb_screen_t*, string4&)> make;
    std::string utf8;   // the label's string
    // The rectangle filled white before the text is drawn.
    xcb_rectangle_t box;
    // Where the text item starts: 5 right and 20 down from a label's corner (50, 50 gives 55, 70),
    // 10 and 20 for a button (150, 150 gives 160, 170).
    int text_x, text_y;
    std::string bytes;  // the item's bytes as the server should receive them
};

// Sends the expected requests through the reader client into a reference image of the size the
// tests read back, 800 x 599, so the two can be compared pixel by pixel.
bench::Image reference_image(bench::XClient& client, const TextCase& c) {
    bench::ReferenceDrawing reference(client, 800, 599, Canvas::kBlack, Canvas::kGrey);
    reference.set_foreground(Canvas::kWhite);
    reference.fill_rectangle(c.box.x, c.box.y, c.box.width, c.box.height);
    reference.set_foreground(Canvas::kBlack);
    reference.poly_text_8(c.text_x, c.text_y, c.bytes);
    return reference.image();
}

TEST_F(WidgetDrawing, TextGoesOutAsOneItemOfItsBytes) {
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    // The same eight bytes in reverse order, so each two-byte sequence also has its bytes swapped.
    const std::string hebrew_reversed = "\x9D\xD7\x95\xD7\x9C\xD7\xA9\xD7";
    auto label = [](bool rtl) {
        return [rtl](xcb_screen_t* screen, string4& text) -> std::unique_ptr<TWidget> {
            return std::make_unique<TLabel>(text, 50, 50, screen, rtl);
        };
    };
    auto button = [](const std::string& caption) {
        return [caption](xcb_screen_t* screen, string4&) -> std::unique_ptr<TWidget> {
            return std::make_unique<TButton>(caption, 150, 150, 100, 30, screen);
        };
    };
    // The longest text expected to go out as a single item; 255 bytes raise a range error in
    // WidgetRange.
    const std::string longest(254, 'w');
    const TextCase cases[] = {
        {"right-to-left label reversed byte by byte", label(true), hebrew, {50, 50, 200, 30},
         55, 70, hebrew_reversed},
        {"left-to-right label as UTF-8", label(false), hebrew, {50, 50, 200, 30}, 55, 70, hebrew},
        {"Cyrillic label", label(false), "Привет, мир!", {50, 50, 200, 30}, 55, 70,
         "Привет, мир!"},
        {"empty label clears its box", label(false), "", {50, 50, 200, 30}, 55, 70, ""},
        {"254 bytes still fit one item", label(false), longest, {50, 50, 200, 30}, 55, 70,
         longest},
        {"button caption byte for byte", button("Click Me"), "", {150, 150, 100, 30}, 160, 170,
         "Click Me"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A canvas per case, so no case sees pixels left by the one before.
        Canvas fresh(server, 800, 600);
        string4 text;
        text.FromUTF8(c.utf8);
        // The button maker ignores text and draws its own caption; the label keeps using text,
        // which lives until the end of this iteration.
        std::unique_ptr<TWidget> widget = c.make(fresh.screen(), text);
        widget->Draw(fresh.connection(), fresh.pixmap(), fresh.gc());
        fresh.flush();
        bench::Image drawn = fresh.read(0, 0, 800, 599);
        // Zero differences means the widget sent the white box and one text item with exactly
        // these bytes.
        EXPECT_EQ(drawn.differences(reference_image(fresh.reader(), c)), 0);
        // The comparison would also pass if neither image drew a glyph, so non-empty text must
        // leave black pixels as well.
        if (!c.bytes.empty()) {
            EXPECT_GT(drawn.count(Canvas::kBlack), 0) << "no glyph was drawn";
        }
    }
}

TEST_F(WidgetDrawing, ReversedHebrewDiffersFromItsUtf8Form) {
    // Guards the comparison above: in the server's font the two byte
    // orders draw differently.
    TextCase forward{"", nullptr, "", {50, 50, 200, 30}, 55, 70,
                     "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"};
    TextCase reversed = forward;
    reversed.bytes = "\x9D\xD7\x95\xD7\x9C\xD7\xA9\xD7";
    EXPECT_GT(reference_image(canvas.reader(), forward)
                  .differences(reference_image(canvas.reader(), reversed)),
              0);
}

TEST_F(WidgetDrawing, LabelShowsItsStringAsItIsAtEachDraw) {
    string4 text;
    text.FromUTF8("before");
    TLabel label(text, 50, 50, canvas.screen(), false);
    draw(label);
    // Changing the string between draws and finding "after" on the canvas shows the label reads
    // the string at each draw.
    text.FromUTF8("after");
    draw(label);
    canvas.flush();

    TextCase expected{"", nullptr, "", {50, 50, 200, 30}, 55, 70, "after"};
    EXPECT_EQ(canvas.read(0, 0, 800, 599).differences(reference_image(canvas.reader(), expected)),
              0);
}

// A widget whose X values are at or past the edge of their fields.
struct RangeCase {
    const char* name;
    std::function<std::unique_ptr<TWidget>(xcb_screen_t*, string4&)> make;
    // Whether Draw is expected to throw ERangeError.
    bool raises;
    int box_x;             // a pixel inside the box that the widget fills
    bool box_filled;       // whether that fill reached the server
    uint32_t foreground;   // the gc's foreground afterwards
};

// The text is set inside the maker, so it takes its value only when the case runs.
std::function<std::unique_ptr<TWidget>(xcb_screen_t*, string4&)> label_at(int32_t x,
                                                                         std::string utf8 = "L") {
    return [x, utf8](xcb_screen_t* screen, string4& text) -> std::unique_ptr<TWidget> {
        text.FromUTF8(utf8);
        return std::make_unique<TLabel>(text, x, 0, screen, false);
    };
}

// The width is passed on uncut, so values outside 0..65535 reach the widget.
std::function<std::unique_ptr<TWidget>(xcb_screen_t*, string4&)> button_at(
    int32_t x, int32_t width, std::string caption = "B") {
    return [x, width, caption](xcb_screen_t* screen, string4&) -> std::unique_ptr<TWidget> {
        return std::make_unique<TButton>(caption, x, 0, width, 30, screen);
    };
}

TEST(WidgetRange, ValuesThatDoNotFitStopDrawingAfterWhatWasQueued) {
    // A label's text starts 5 right of its corner and a button's 10 right, so label_at(32762) puts
    // it at 32767, the int16 maximum, and 32763 one past; the box fill goes out before that check,
    // so the box is white either way. A width of 65536 or -1 fails before the fill, after white is
    // set; x of -32769 fails before any request, so red stays; 255-byte text fails after the box
    // and the black foreground.
    const RangeCase cases[] = {
        {"label text origin at 32767", label_at(32762), false, 32763, true, Canvas::kBlack},
        {"label text origin past 32767", label_at(32763), true, 32764, true, Canvas::kBlack},
        {"button caption origin at 32767", button_at(32757, 10), false, 32758, true,
         Canvas::kBlack},
        {"button caption origin past 32767", button_at(32758, 10), true, 32759, true,
         Canvas::kBlack},
        {"button 65535 wide", button_at(0, 65535), false, 32766, true, Canvas::kBlack},
        {"button 65536 wide", button_at(0, 65536), true, 5, false, Canvas::kWhite},
        {"button -1 wide", button_at(0, -1), true, 5, false, Canvas::kWhite},
        {"label at x -32768", label_at(-32768), false, 0, false, Canvas::kBlack},
        {"label at x -32769", label_at(-32769), true, 0, false, Canvas::kRed},
        {"label text of 255 bytes", label_at(0, std::string(255, 'x')), true, 5, true,
         Canvas::kBlack},
        {"button caption of 255 bytes", button_at(0, 10, std::string(255, 'x')), true, 5, true,
         Canvas::kBlack},
    };
    bench::XServer server;
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 32767 wide so a pixel exists at the largest int16 x; a new canvas per case starts from
        // grey pixels and a red foreground.
        Canvas canvas(server, 32767, 64);
        string4 text;
        std::unique_ptr<TWidget> widget = c.make(canvas.screen(), text);
        bool raised = false;
        try {
            widget->Draw(canvas.connection(), canvas.pixmap(), canvas.gc());
        } catch (const ERangeError& error) {
            raised = true;
            EXPECT_EQ(error.Message(), "Range check error");
        }
        EXPECT_EQ(raised, c.raises);
        // Whatever was queued before the check goes out with the next flush.
        canvas.flush();
        EXPECT_EQ(canvas.read(c.box_x, 5, 1, 1).pixel(0, 0),
                  c.box_filled ? Canvas::kWhite : Canvas::kGrey);
        EXPECT_EQ(canvas.foreground(), c.foreground);
    }
}

TEST(WidgetRange, ErrorEndsTheWindowWidgetsPassWithoutFlushing) {
    bench::XServer server;
    Canvas canvas(server, 800, 600);
    string4 text;
    text.FromUTF8("L");
    TWindowWidget window(canvas.screen());
    // x of 40000 does not fit int16, so this first child throws during the pass.
    TLabel bad(text, 40000, 0, canvas.screen(), false);
    TButton later("B", 500, 400, 100, 30, canvas.screen());
    window.AddWidget(&bad);
    window.AddWidget(&later);

    const uint64_t before = canvas.written();
    bool raised = false;
    const Lines lines = lines_written_by([&] {
        try {
            window.Draw(canvas.connection(), canvas.pixmap(), canvas.gc());
        } catch (const ERangeError&) {
            raised = true;
        }
    });
    EXPECT_TRUE(raised);
    // Only the failing child was announced, nothing was flushed, and the later button was never
    // drawn; the flush below still shows the clear made before the error.
    EXPECT_EQ(lines, Lines{"Drawing widget 0"});
    EXPECT_EQ(canvas.written(), before) << "flushed after the error";
    canvas.flush();
    EXPECT_EQ(canvas.read(0, 0, 1, 1).pixel(0, 0), Canvas::kWhite);
    EXPECT_EQ(canvas.read(501, 401, 1, 1).pixel(0, 0), Canvas::kGrey);  // never drawn
}

// With a null screen each widget class throws before sending anything, so the gc keeps its red
// foreground after every attempt.
TEST(WidgetRange, WidgetWithoutScreenRaisesBeforeSendingAnything) {
    bench::XServer server;
    Canvas canvas(server, 100, 100);
    string4 text;
    TWindowWidget window(nullptr);
    TLabel label(text, 0, 0, nullptr, false);
    TButton button("b", 0, 0, 10, 10, nullptr);
    for (TWidget* widget : std::initializer_list<TWidget*>{&window, &label, &button}) {
        std::string error;
        try {
            widget->Draw(canvas.connection(), canvas.pixmap(), canvas.gc());
        } catch (const Exception& raised) {
            error = raised.Message();
        }
        EXPECT_EQ(error, "Widget has no screen to draw on");
        EXPECT_EQ(canvas.foreground(), Canvas::kRed);
    }
}

// A press at (x, y) on a button of the given rectangle.
struct HitCase {
    int32_t left, top, width, height;
    int x, y;
    uint8_t detail;
    uint8_t response_type;
    bool clicks;
};

TEST(ButtonHitTest, PressesInsideTheRectangleEdgesIncludedCallOnClick) {
    // Edges count as inside: the button at 150, 150 sized 100 x 30 covers x 150..250 and y
    // 150..180, so x 149 or 251 and y 149 or 181 miss.
    const HitCase cases[] = {
        {150, 150, 100, 30, 150, 150, 1, XCB_BUTTON_PRESS, true},
        {150, 150, 100, 30, 250, 180, 1, XCB_BUTTON_PRESS, true},
        {150, 150, 100, 30, 200, 165, 1, XCB_BUTTON_PRESS, true},
        {150, 150, 100, 30, 149, 165, 1, XCB_BUTTON_PRESS, false},
        {150, 150, 100, 30, 251, 165, 1, XCB_BUTTON_PRESS, false},
        {150, 150, 100, 30, 200, 149, 1, XCB_BUTTON_PRESS, false},
        {150, 150, 100, 30, 200, 181, 1, XCB_BUTTON_PRESS, false},
        // Any button, the wheel included.
        {150, 150, 100, 30, 200, 165, 2, XCB_BUTTON_PRESS, true},
        {150, 150, 100, 30, 200, 165, 3, XCB_BUTTON_PRESS, true},
        {150, 150, 100, 30, 200, 165, 4, XCB_BUTTON_PRESS, true},
        {150, 150, 100, 30, 200, 165, 5, XCB_BUTTON_PRESS, true},
        // A press another client sent, and events that are no press.
        {150, 150, 100, 30, 200, 165, 1, XCB_BUTTON_PRESS | 0x80, false},
        {150, 150, 100, 30, 200, 165, 1, XCB_BUTTON_RELEASE, false},
        {150, 150, 100, 30, 200, 165, 1, XCB_MOTION_NOTIFY, false},
        // Edges far out, where a 32-bit sum would wrap round: to a
        // negative right or bottom edge, or past a negative width to a
        // right edge of INT32_MAX.
        {32700, 0, INT32_MAX, 10, 32767, 5, 1, XCB_BUTTON_PRESS, true},
        {0, 32700, 10, INT32_MAX, 5, 32767, 1, XCB_BUTTON_PRESS, true},
        {INT32_MIN, 0, -1, 10, 0, 5, 1, XCB_BUTTON_PRESS, false},
    };
    // In 32-bit sums, 32700 + INT32_MAX wraps to a negative right edge that would leave 32767
    // outside, and INT32_MIN + -1 wraps to INT32_MAX, which would take 0 inside; the expected
    // results hold only without that wrap.
    for (const HitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "button " << c.left << "," << c.top << " "
                                          << c.width << "x" << c.height << ", press at " << c.x
                                          << "," << c.y << " button " << int(c.detail)
                                          << " type " << int(c.response_type));
        ClickCounter counter;
        // No screen is needed, since hit testing sends nothing to the server.
        TButton button("b", c.left, c.top, c.width, c.height, nullptr);
        button.SetOnClick(TNotifyEvent(&counter, &ClickCounter::Click));
        dispatch(button, button_press(c.x, c.y, c.detail, c.response_type));
        EXPECT_EQ(counter.clicks, c.clicks ? 1 : 0);
        if (c.clicks) {
            // The sender passed to the handler is the button itself.
            EXPECT_EQ(counter.last_sender, &button);
        }
    }
}

TEST(ButtonHitTest, HiddenButtonIsPressedAndUnsetHandlerIsNoClick) {
    ClickCounter counter;
    TButton hidden("b", 0, 0, 10, 10, nullptr);
    // Hiding gates only drawing, so the press still clicks; a button without a handler takes the
    // press without throwing.
    hidden.SetVisible(false);
    hidden.SetOnClick(TNotifyEvent(&counter, &ClickCounter::Click));
    dispatch(hidden, button_press(5, 5));
    EXPECT_EQ(counter.clicks, 1);

    TButton unset("b", 0, 0, 10, 10, nullptr);
    EXPECT_NO_THROW(dispatch(unset, button_press(5, 5)));
}

TEST(ButtonHitTest, LabelsIgnoreEveryEvent) {
    ClickCounter counter;
    string4 text;
    TLabel label(text, 0, 0, nullptr, false);
    // The press lies in the label's corner, yet a label runs no handler.
    label.SetOnClick(TNotifyEvent(&counter, &ClickCounter::Click));
    dispatch(label, button_press(5, 5));
    EXPECT_EQ(counter.clicks, 0);
}

TEST(WindowWidgetEvents, EveryChildGetsEveryEventInTheOrderAdded) {
    std::vector<std::string> log;
    ClickCounter counter;
    TWindowWidget window(nullptr);
    EventRecorder first(log, "first");
    TButton button("b", 0, 0, 10, 10, nullptr);
    button.SetOnClick(TNotifyEvent(&counter, &ClickCounter::Click));
    EventRecorder last(log, "last");
    window.AddWidget(&first);
    // The null entry is skipped during the pass, and the button is added twice on purpose.
    window.AddWidget(nullptr);
    window.AddWidget(&button);
    window.AddWidget(&button);
    window.AddWidget(&last);

    dispatch(window, button_press(5, 5));
    // Only the press clicks; the motion event reaches the recorders but never the handler.
    dispatch(window, button_press(5, 5, 1, XCB_MOTION_NOTIFY));

    // The button reacted twice (it stands twice in the list), and the pass
    // went on after it.
    EXPECT_EQ(counter.clicks, 2);
    // 4 and 6 are XCB_BUTTON_PRESS and XCB_MOTION_NOTIFY, in the order the events were sent.
    EXPECT_EQ(log, (std::vector<std::string>{"first:4", "last:4", "first:6", "last:6"}));
}

TEST(WindowWidgetEvents, ChildAddedDuringAPassIsReachedByTheNext) {
    std::vector<std::string> log;
    TWindowWidget window(nullptr);
    EventRecorder late(log, "late");
    class Adder : public TWidget {
    public:
        Adder(TWindowWidget& window, TWidget& late) : FWindow(window), FLate(late) {}
        // Adds late on every event: the first pass appends it but does not reach it, and the
        // second appends another copy, reaches the first copy only, and logs one line.
        void HandleEvent(xcb_generic_event_t*) override { FWindow.AddWidget(&FLate); }

    private:
        TWindowWidget& FWindow;
        TWidget& FLate;
    } adder(window, late);
    window.AddWidget(&adder);

    dispatch(window, button_press(5, 5));
    EXPECT_EQ(log, std::vector<std::string>{});
    dispatch(window, button_press(5, 5));
    EXPECT_EQ(log, std::vector<std::string>{"late:4"});
}

TEST(WindowWidgetEvents, ClickHandlerErrorStopsThePass) {
    ClickCounter failing, later;
    TWindowWidget window(nullptr);
    TButton first("a", 0, 0, 10, 10, nullptr);
    first.SetOnClick(TNotifyEvent(&failing, &ClickCounter::Fail));
    TButton second("b", 0, 0, 10, 10, nullptr);
    second.SetOnClick(TNotifyEvent(&later, &ClickCounter::Click));
    window.AddWidget(&first);
    window.AddWidget(&second);

    try {
        dispatch(window, button_press(5, 5));
        ADD_FAILURE() << "the handler's error did not leave HandleEvent";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "click handler failed");
    }
    // second comes after first in the list, so its handler never runs once first's throws.
    EXPECT_EQ(later.clicks, 0);
}

}  // namespace
