/*
 * Helpers that let the drawing-window suites act on a program's window through the test's own
 * connection. They start the program against the private server and wait for its window, check
 * what the window shows and where it lies, send it synthetic events, free one of its graphics
 * contexts and briefly cover part of it. Several of them end with a round trip on the test
 * connection, so the server has handled the request before the test looks at how the program
 * reacts.
 */
#include "xcbwin_helpers.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>

namespace probes_test {

xcb_window_t ProgramOnServer::start_program(const std::string& name,
                                            const bench::Program::Options& options) {
    FProgram = std::make_unique<bench::Program>(bench::program_path(name),
                                                bench::Environment::for_display(FServer), options);
    // Blocks until a window of that process id appears; the Program stays in FProgram for the
    // later checks.
    return FClient.wait_for_window_of(FProgram->pid());
}

void ProgramOnServer::end_silently_on_a_key(xcb_window_t window) {
    // The pointer is moved into the window first, so that the press of key code 38 goes to it.
    FClient.move_pointer(window, 10, 10);
    FClient.key(38);
    EXPECT_EQ(FProgram->wait_exit(), 0);
    EXPECT_EQ(FProgram->stdout_text(), "");
    EXPECT_EQ(FProgram->stderr_text(), "");
}

::testing::AssertionResult wait_until_shows(bench::XClient& client, xcb_window_t window,
                                            const bench::Image& expected) {
    // The image that wait_for_image returns is compared once more to count the pixels that still
    // differ.
    const int differences = client.wait_for_image(window, 0, 0, expected).differences(expected);
    if (differences == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differences << " of " << expected.width() * expected.height()
           << " pixels still differ from the expected picture";
}

void expect_geometry(bench::XClient& client, xcb_window_t window, const bench::Geometry& expected) {
    const bench::Geometry geometry = client.geometry(window);
    EXPECT_EQ(geometry.x, expected.x);
    EXPECT_EQ(geometry.y, expected.y);
    EXPECT_EQ(geometry.width, expected.width);
    EXPECT_EQ(geometry.height, expected.height);
    EXPECT_EQ(geometry.border, expected.border);
}

::testing::AssertionResult wait_for_lines(bench::Program& program,
                                          const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (!program.wait_for_line(line))
            return ::testing::AssertionFailure() << "no line \"" << line << "\" came";
    return ::testing::AssertionSuccess();
}

namespace {

void send(bench::XClient& client, xcb_window_t window, const void* event) {
    // With propagate 0 and an empty mask, the server delivers the event to the window's creator;
    // the event is read as 32 bytes.
    xcb_send_event(client.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                   static_cast<const char*>(event));
    // The sync returns only after the server has taken the event.
    client.sync();
}

}  // namespace

void send_expose(bench::XClient& client, xcb_window_t window) {
    xcb_expose_event_t expose{};
    expose.response_type = XCB_EXPOSE;
    expose.window = window;
    expose.width = 10;
    expose.height = 10;
    // The expose is copied into a zeroed 32-byte buffer so that the 32 bytes sent never run past
    // the struct.
    char wire[32] = {};
    static_assert(sizeof expose <= sizeof wire);
    std::memcpy(wire, &expose, sizeof expose);
    send(client, window, wire);
}

void send_client_message(bench::XClient& client, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = XCB_ATOM_STRING;
    send(client, window, &message);
}

void free_foreign_gc(bench::XClient& client, xcb_gcontext_t gc) {
    bench::XReply<xcb_generic_error_t> error(
        xcb_request_check(client.connection(), xcb_free_gc_checked(client.connection(), gc)),
        &std::free);
    ASSERT_FALSE(error) << "graphics context " << gc << " could not be freed";
}

xcb_gcontext_t only_fontable_of_client(bench::XClient& client, xcb_window_t window) {
    xcb_connection_t* connection = client.connection();
    // Every client's ids share the server's mask; the program's first ids
    // lie just above its base.
    const uint32_t mask = xcb_get_setup(connection)->resource_id_mask;
    // Clearing the mask bits leaves the client's id base: with mask 0x1FFFFF, window 0x600005
    // gives base 0x600000.
    const uint32_t base = window & ~mask;
    std::vector<uint32_t> fontables;
    // QueryFont succeeds on a font or a graphics context, so each success among the first 64 ids
    // is collected; the error from each failure is freed.
    for (uint32_t id = base; id < base + 64; ++id) {
        xcb_generic_error_t* error = nullptr;
        bench::XReply<xcb_query_font_reply_t> font(
            xcb_query_font_reply(connection, xcb_query_font(connection, id), &error), &std::free);
        std::free(error);
        if (font)
            fontables.push_back(id);
    }
    EXPECT_EQ(fontables.size(), 1u) << "the client of window " << window;
    // 0 when nothing was found, after the expectation above has already failed.
    return fontables.empty() ? 0 : fontables.front();
}

void cover_and_uncover(bench::XClient& client, xcb_window_t window, int x, int y, int width,
                       int height) {
    xcb_connection_t* connection = client.connection();
    const bench::Point origin = client.absolute_position(window);
    const xcb_window_t cover = xcb_generate_id(connection);
    // Values follow the order of their mask bits: the background pixel, then override-redirect,
    // which keeps a window manager from moving or decorating the cover.
    const uint32_t values[] = {client.screen()->black_pixel, 1};
    // The cover is a child of the root, so the area's offset is added to the window's absolute
    // position.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, cover, client.root(),
                      static_cast<int16_t>(origin.x + x), static_cast<int16_t>(origin.y + y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, cover);
    // The cover must be viewable before it is destroyed, so that its removal exposes the area it
    // hid.
    ASSERT_TRUE(client.wait_viewable(cover));
    xcb_destroy_window(connection, cover);
    client.sync();
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each line feed and still keeps a last line that has none; an empty text gives
    // no lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> lines_from(const bench::Program& program, std::size_t first) {
    std::vector<std::string> lines = program.stdout_lines();
    // A start at or past the end gives no lines rather than an invalid range.
    if (first >= lines.size())
        return {};
    return {lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end()};
}

}  // namespace probes_test
