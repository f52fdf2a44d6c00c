#pragma once

// What the suites of the drawing window, sketchpad, shapeshow and inkpane
// do to a program's window from the test's own connection.

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

#include "bench.h"

namespace probes_test {

// A private server, the test's own connection to it and one program.
class ProgramOnServer : public ::testing::Test {
protected:
    // Starts the program built under `name`; returns once its window is
    // mapped.
    xcb_window_t start_program(const std::string& name,
                               const bench::Program::Options& options = {});
    // Presses a key with the pointer in the window; the program ends with
    // exit code 0, having written nothing that was captured.
    void end_silently_on_a_key(xcb_window_t window);

    bench::XServer FServer;
    bench::XClient FClient{FServer};
    std::unique_ptr<bench::Program> FProgram;
};

// A drawing reaches the server some time after the program's flush:
// waits until the window's top-left corner shows `expected`, and fails
// with the number of pixels that still differ when it never does.
::testing::AssertionResult wait_until_shows(bench::XClient& client, xcb_window_t window,
                                            const bench::Image& expected);

// Checks where the window lies on its parent, its size and its border.
void expect_geometry(bench::XClient& client, xcb_window_t window, const bench::Geometry& expected);

// Waits for each line in turn, every one after the one before.
::testing::AssertionResult wait_for_lines(bench::Program& program,
                                          const std::vector<std::string>& lines);

// Events sent with an empty event mask go to the window's creator.
void send_expose(bench::XClient& client, xcb_window_t window);
void send_client_message(bench::XClient& client, xcb_window_t window);

// Frees a graphics context of another client; its later drawing fails.
void free_foreign_gc(bench::XClient& client, xcb_gcontext_t gc);

// The one graphics context (or font) among the ids of the client that
// made `window`: the ids that QueryFont accepts.
xcb_gcontext_t only_fontable_of_client(bench::XClient& client, xcb_window_t window);

// Maps a window of the test's own over the area (relative to `window`),
// then takes it away, so that the server exposes what it hid.
void cover_and_uncover(bench::XClient& client, xcb_window_t window, int x, int y, int width,
                       int height);

// The lines of a captured output, without their line feeds.
std::vector<std::string> split_lines(const std::string& text);

// Lines of the program's output from `first` on.
std::vector<std::string> lines_from(const bench::Program& program, std::size_t first);

}  // namespace probes_test
