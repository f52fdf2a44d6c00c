/*
 * Checks the base layer from the outside and directly: helper programs are started through bench,
 * and their exit codes, standard output and error, or the lines they send over a pipe are compared
 * with fixed expectations, while the narrowing helpers and the line writer are called in-process.
 * Each parameterised suite names its cases through a name generator or PrintTo, so a failure shows
 * the case name. The descriptor test only works if the spawned reporter finds the pipe's write end
 * at descriptor 3, where it writes its report.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench.h"
#include "child_process.h"
#include "narrow.h"
#include "output.h"

namespace {

using namespace std::chrono_literals;

struct UnhandledCase {
    const char* kind;
    const char* second_line;
};

class UnhandledReport : public ::testing::TestWithParam<UnhandledCase> {};

TEST_P(UnhandledReport, GoesToStandardErrorWithExitCode217) {
    bench::RunResult result = bench::run(bench::program_path("unhandled_raiser"),
                                         {GetParam().kind}, bench::Environment::minimal());
    // The body writes "before" and then raises, so standard output must hold exactly that line
    // even though the program ends through the unhandled path.
    EXPECT_EQ(result.exit_code, 217);
    EXPECT_EQ(result.out, "before\n");

    // Text after the last newline is dropped by this split, which is why the last check separately
    // requires standard error to end with a newline.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = result.err.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(result.err.substr(start, end - start));
    // The address line, the error line and a closing line at least; streaming result.err shows the
    // whole report when this fails.
    ASSERT_GE(lines.size(), 3u) << result.err;
    // Only the format is fixed: a dollar sign and 16 upper-case hex digits, whatever the address
    // is on a given run.
    EXPECT_THAT(lines[0],
                testing::MatchesRegex("An unhandled exception occurred at \\$[0-9A-F]{16}:"));
    EXPECT_EQ(lines[1], GetParam().second_line);
    // The report must close with an empty line.
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(result.err.back(), '\n');
}

// Each case pairs the argument for unhandled_raiser with the line it must print; the memory case
// expects std::bad_alloc to be reported as EOutOfMemory, and the plain C++ error under its own
// type name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnhandledReport,
    ::testing::Values(UnhandledCase{"exception", "Exception: Something went wrong"},
                      UnhandledCase{"range", "ERangeError: Range check error"},
                      UnhandledCase{"io", "EInOutError: File not found"},
                      UnhandledCase{"memory", "EOutOfMemory: Out of memory"},
                      UnhandledCase{"std", "std::runtime_error: plain C++ error"}),
    [](const ::testing::TestParamInfo<UnhandledCase>& info) { return info.param.kind; });

// With "none" the body returns 3 without raising, so that code must pass through and nothing may
// reach standard error.
TEST(UnhandledReport, ANormalEndKeepsTheBodysExitCode) {
    bench::RunResult result = bench::run(bench::program_path("unhandled_raiser"), {"none"},
                                         bench::Environment::minimal());
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err, "");
}

// Each standard descriptor that the starter closed is /dev/null once the
// body runs, standard input for reading and the outputs for writing; the
// others are left as they were (the bench hands /dev/null over for reading
// and writing).
struct ClosedDescriptors {
    const char* name;
    const char* redirections;
    std::vector<std::string> seen;
};

void PrintTo(const ClosedDescriptors& closed, std::ostream* out) {
    *out << closed.name;
}

class StandardDescriptors : public ::testing::TestWithParam<ClosedDescriptors> {};

TEST_P(StandardDescriptors, AreOpenWhenTheBodyRuns) {
    bench::Pipe report;
    bench::SpawnRequest request;
    // The shell applies the redirections, closing the chosen standard descriptors, then execs the
    // reporter, whose path arrives as $0, the first argument after the script.
    request.path = "/bin/sh";
    request.arguments = {"-c", std::string("exec \"$0\" ") + GetParam().redirections,
                         bench::test_program_path("descriptor_reporter")};
    request.environment = bench::Environment::minimal().entries();
    request.extra_fds = {report.write_end()};
    pid_t reporter = bench::spawn(request);
    // Closing the parent's copy of the write end lets read_line see end of file once the reporter
    // exits, instead of waiting out its 10 s.
    report.close_write();

    std::vector<std::string> seen;
    while (std::optional<std::string> line = bench::read_line(report.read_end(), 10s))
        seen.push_back(*line);
    std::optional<int> status = bench::wait_for_exit(reporter, 10s);
    ASSERT_TRUE(status);
    EXPECT_EQ(bench::exit_code_of(*status), 0);
    EXPECT_EQ(seen, GetParam().seen);
}

// The None case shows what the bench hands over; a closed descriptor must come back as /dev/null
// with only the access its role needs, r for input and w for the outputs.
INSTANTIATE_TEST_SUITE_P(
    Closed, StandardDescriptors,
    ::testing::Values(
        ClosedDescriptors{"None", "", {"/dev/null rw", "/dev/null rw", "/dev/null rw"}},
        ClosedDescriptors{"Input", "<&-", {"/dev/null r", "/dev/null rw", "/dev/null rw"}},
        ClosedDescriptors{"Output", ">&-", {"/dev/null rw", "/dev/null w", "/dev/null rw"}},
        ClosedDescriptors{"Error", "2>&-", {"/dev/null rw", "/dev/null rw", "/dev/null w"}},
        ClosedDescriptors{"OutputAndError", ">&- 2>&-",
                          {"/dev/null rw", "/dev/null w", "/dev/null w"}},
        ClosedDescriptors{"All", "<&- >&- 2>&-", {"/dev/null r", "/dev/null w", "/dev/null w"}}),
    [](const ::testing::TestParamInfo<ClosedDescriptors>& info) { return info.param.name; });

// Both ends of each range are accepted and one past either end throws; to_text_length accepts 254
// but not 255.
TEST(Narrowing, AcceptsTheWholeRangeAndRaisesOutsideIt) {
    EXPECT_EQ(narrow::to_int16(-32768), -32768);
    EXPECT_EQ(narrow::to_int16(32767), 32767);
    EXPECT_THROW(narrow::to_int16(32768), ERangeError);
    EXPECT_THROW(narrow::to_int16(-32769), ERangeError);

    EXPECT_EQ(narrow::to_uint16(0), 0);
    EXPECT_EQ(narrow::to_uint16(65535), 65535);
    EXPECT_THROW(narrow::to_uint16(65536), ERangeError);
    EXPECT_THROW(narrow::to_uint16(-1), ERangeError);

    EXPECT_EQ(narrow::to_text_length(254), 254);
    EXPECT_THROW(narrow::to_text_length(255), ERangeError);

    try {
        // 1 << 20 is 1048576, far outside int16, and must raise something catchable as Exception.
        narrow::to_int16(1 << 20);
        ADD_FAILURE() << "no range error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Range check error");
    }
}

TEST(LineWriter, WritesFormattedLinesWhole) {
    // mkstemp rewrites the XXXXXX in place, so the path must be a writable array.
    char path[] = "/tmp/line-writer-XXXXXX";
    int file = mkstemp(path);
    ASSERT_GE(file, 0);
    // Standard output points at the temporary file for the three writes, then is restored from the
    // saved duplicate.
    int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    write_line("plain");
    write_linef("Dragging button %d: %s", 3, "x");
    write_linef("%s", std::string(100000, 'a').c_str());
    dup2(saved, STDOUT_FILENO);
    close(saved);

    // Room for 200000 bytes, well above the 100028 expected (6 + 21 + 100001), so extra output
    // would still show as a mismatch; pread reads from offset 0 whatever the file position the
    // writes left.
    std::string text(200000, '\0');
    ssize_t size = pread(file, text.data(), text.size(), 0);
    close(file);
    unlink(path);
    ASSERT_GT(size, 0);
    text.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(text, "plain\nDragging button 3: x\n" + std::string(100000, 'a') + "\n");
}

}  // namespace
