// The state file and the configuration where they are no plain files of
// their own: links to a device, to a FIFO, to a file not made yet, and a
// file in a directory that takes no new files.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "bench.h"
#include "session_fixture.h"
#include "vexal_session_fixture.h"

namespace {

using namespace std::chrono_literals;
using session_test::is_stamp_line;
using session_test::PrintTo;
using session_test::lines_of;
using session_test::wait_until;

constexpr const char* kConfigLink = ".config/vexal-session.conf";
constexpr const char* kStateLink = ".vexal/session.log";
const std::string kOldConfig = "[Session]\nWindowManager=vexal\n";
const std::string kNewConfig = "[Session]\nWindowManager=openbox\n";

// A link below the temporary HOME and where it points.
struct Link {
    std::string relative;
    std::string destination;
};

class TargetsFixture : protected session_test::SessionFixture {
protected:
    // Links the file below the temporary HOME to `destination`.
    void link_to(const std::string& relative, const std::string& destination) const {
        std::filesystem::path link = FHome.path() + "/" + relative;
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_directory_symlink(destination, link);
    }

    bool still_links_to(const std::string& relative, const std::string& destination) const {
        std::filesystem::path link = FHome.path() + "/" + relative;
        return std::filesystem::is_symlink(link) && std::filesystem::read_symlink(link) == destination;
    }

    // `count` relative links in a row from `relative` to `destination`,
    // both below HOME one folder down: the first link in the file's place,
    // the others in a folder of their own, each pointing at the next. When
    // `through_linked_folder`, each points at the next through a link to
    // that folder, which the kernel counts on every hop as well; that link
    // comes first in the list.
    std::vector<Link> link_chain(const std::string& relative, int count, const std::string& destination,
                                 bool through_linked_folder = false) const {
        std::string folder = "chain-" + std::filesystem::path(relative).filename().string();
        std::string way = through_linked_folder ? "linked-" + folder : folder;
        auto chain_link = [&](const std::string& in, int k) { return in + "/link-" + std::to_string(k); };
        std::vector<Link> chain;
        if (through_linked_folder) {
            chain.push_back({way, folder});
            link_to(way, folder);
        }
        for (int k = 1; k <= count; ++k) {
            Link link {k == 1 ? relative : chain_link(folder, k),
                       "../" + (k == count ? destination : chain_link(way, k + 1))};
            link_to(link.relative, link.destination);
            chain.push_back(link);
        }
        return chain;
    }

    void expect_links_kept(const std::vector<Link>& links) const {
        for (const Link& link : links)
            EXPECT_TRUE(still_links_to(link.relative, link.destination)) << link.relative << " was replaced";
    }

    void expect_set_config_answered() const {
        EXPECT_EQ(call("SetConfig", {"WindowManager", "openbox"}).outcome, bench::CallOutcome::Return);
    }

    // Shutdown is answered and ends the session manager normally.
    void expect_shutdown_answered(bench::Program& session) const {
        EXPECT_EQ(call("Shutdown").outcome, bench::CallOutcome::Return);
        EXPECT_EQ(session.wait_exit(), 0) << session.stderr_text();
        std::vector<std::string> output = session.stdout_lines();
        ASSERT_FALSE(output.empty());
        EXPECT_EQ(output.back(), "Session ended.");
    }
};

class VexalSessionTargets : public testing::Test, protected TargetsFixture {};

// The state a Shutdown writes while no window is listed.
void expect_empty_listing_state(const std::string& state) {
    std::vector<std::string> lines = lines_of(state);
    ASSERT_EQ(lines.size(), 2u) << state;
    EXPECT_EQ(lines[0], "");
    EXPECT_TRUE(is_stamp_line(lines[1])) << lines[1];
}

TEST_F(VexalSessionTargets, ALinkToANullDeviceKeepsTheDevice) {
    std::string device = FWork.path() + "/null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device can be made here (mknod: " << std::strerror(errno) << "); this case runs as root";
    link_to(kConfigLink, device);
    link_to(kStateLink, device);
    auto session = start_serving();

    expect_set_config_answered();
    expect_shutdown_answered(*session);
    struct stat info {};
    ASSERT_EQ(::lstat(device.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced";
    EXPECT_EQ(info.st_rdev, makedev(1, 3));
    EXPECT_TRUE(still_links_to(kConfigLink, device));
    EXPECT_TRUE(still_links_to(kStateLink, device));
}

// Opens the FIFO's other end without waiting; -1 until the session
// manager holds the end that this one pairs with (for writing).
int open_fifo(const std::string& path, int mode) {
    return ::open(path.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
}

// Takes what the next writer of the FIFO writes, until it closes.
std::optional<std::string> drain(int reader) {
    std::string taken;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        struct pollfd wait {reader, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char buffer[4096];
        ssize_t got = ::read(reader, buffer, sizeof buffer);
        if (got > 0)
            taken.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 && (wait.revents & POLLHUP))
            return taken;
    }
}

// Plays the other end of the FIFO for one turn of the session manager:
// gives `text` to its reader when there is a text to give, then takes what
// its writer writes. Nothing on a time-out.
std::future<std::optional<std::string>> serve_fifo(const std::string& path, std::optional<std::string> text) {
    return std::async(std::launch::async, [path, text]() -> std::optional<std::string> {
        if (text) {
            int writer = -1;
            if (!wait_until([&] { return (writer = open_fifo(path, O_WRONLY)) >= 0; }))
                return std::nullopt;
            bool given = ::write(writer, text->data(), text->size()) == static_cast<ssize_t>(text->size());
            // The reader of this side opens only once the text is taken,
            // or it could take the text itself.
            given = given && wait_until([&] {
                int queued = 0;
                return ::ioctl(writer, FIONREAD, &queued) == 0 && queued == 0;
            });
            ::close(writer);
            if (!given)
                return std::nullopt;
        }
        // Opened while no writer is left, the reader sees the end of the
        // next writer only.
        int reader = open_fifo(path, O_RDONLY);
        if (reader < 0)
            return std::nullopt;
        std::optional<std::string> taken = drain(reader);
        ::close(reader);
        return taken;
    });
}

bool is_fifo(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

TEST_F(VexalSessionTargets, LinksToFifosAreWrittenIntoAndKept) {
    std::string config_fifo = FWork.path() + "/config.fifo";
    std::string state_fifo = FWork.path() + "/state.fifo";
    ASSERT_EQ(::mkfifo(config_fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(state_fifo.c_str(), 0600), 0);
    make_state_directory();
    auto session = start_serving();
    // Linked only now: read at start, a FIFO would wait for a writer.
    link_to(kConfigLink, config_fifo);
    link_to(kStateLink, state_fifo);

    auto config = serve_fifo(config_fifo, kOldConfig);
    expect_set_config_answered();
    EXPECT_EQ(config.get(), kNewConfig);
    auto state = serve_fifo(state_fifo, std::nullopt);
    expect_shutdown_answered(*session);
    std::optional<std::string> state_written = state.get();
    ASSERT_TRUE(state_written) << "nothing came through the FIFO";
    expect_empty_listing_state(*state_written);
    EXPECT_TRUE(is_fifo(config_fifo));
    EXPECT_TRUE(is_fifo(state_fifo));
    EXPECT_TRUE(still_links_to(kConfigLink, config_fifo));
    EXPECT_TRUE(still_links_to(kStateLink, state_fifo));
}

TEST_F(VexalSessionTargets, LinksToFilesNotMadeYetGetThemWhereTheyPoint) {
    // Dot files kept in a folder of their own, linked relative to the link.
    std::filesystem::create_directory(FHome.path() + "/dotfiles");
    link_to(kConfigLink, "../dotfiles/vexal-session.conf");
    link_to(kStateLink, "../dotfiles/session.log");
    auto session = start_serving();

    expect_set_config_answered();
    EXPECT_TRUE(still_links_to(kConfigLink, "../dotfiles/vexal-session.conf"));
    ASSERT_TRUE(FHome.exists("dotfiles/vexal-session.conf"));
    EXPECT_EQ(FHome.read_file("dotfiles/vexal-session.conf"), kNewConfig);
    expect_shutdown_answered(*session);
    EXPECT_TRUE(still_links_to(kStateLink, "../dotfiles/session.log"));
    ASSERT_TRUE(FHome.exists("dotfiles/session.log"));
    expect_empty_listing_state(FHome.read_file("dotfiles/session.log"));
}

TEST_F(VexalSessionTargets, AFileInADirectoryThatTakesNoNewFilesIsWrittenInPlace) {
    write_config(kOldConfig);
    write_state("previous session\n");
    session_test::ReadOnlyDirectory config_directory(FHome.path() + "/.config");
    session_test::ReadOnlyDirectory state_directory(FHome.path() + "/.vexal");
    std::optional<std::vector<std::string>> launcher =
        session_test::launcher_held_by_permissions(FHome.path() + "/.vexal");
    if (!launcher)
        GTEST_SKIP() << session_test::kPermissionsCannotHold;
    auto session = start_serving(environment(), *launcher);

    expect_set_config_answered();
    EXPECT_EQ(FHome.read_file(kConfigLink), kNewConfig);
    expect_shutdown_answered(*session);
    expect_empty_listing_state(state_file());
}

// Everything the descriptor's file holds now.
std::string content_of(int fd) {
    std::string content;
    char buffer[4096];
    for (off_t at = 0;;) {
        ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got <= 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

// The name of a state file written in place is made a link to another
// file while the save waits for the window listing: the save still writes
// the file it began with, and the other file keeps its content.
TEST_F(VexalSessionTargets, AFileWrittenInPlaceStaysTheFileTheSaveBeganWith) {
    write_state("previous session\n");
    const std::string other = FWork.write_file("other", "another file's content\n");
    const std::string state_path = FHome.path() + "/" + kStateLink;
    std::optional<session_test::ReadOnlyDirectory> state_directory(FHome.path() + "/.vexal");
    std::optional<std::vector<std::string>> launcher =
        session_test::launcher_held_by_permissions(FHome.path() + "/.vexal");
    if (!launcher)
        GTEST_SKIP() << session_test::kPermissionsCannotHold;
    int began_with = ::open(state_path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(began_with, 0);
    hold_listing();
    auto session = start_serving(environment(), *launcher);

    auto shutdown = call_later("Shutdown");
    ASSERT_TRUE(listing_held());
    // The folder takes the link now, long after the save looked at it.
    state_directory.reset();
    std::filesystem::create_symlink(other, state_path + ".new");
    std::filesystem::rename(state_path + ".new", state_path);
    release_listing();

    EXPECT_EQ(shutdown.get().outcome, bench::CallOutcome::Return);
    EXPECT_EQ(session->wait_exit(), 0) << session->stderr_text();
    EXPECT_EQ(FWork.read_file("other"), "another file's content\n") << "the save followed the new link";
    EXPECT_TRUE(still_links_to(kStateLink, other));
    expect_empty_listing_state(content_of(began_with));
    ::close(began_with);
}

// A configuration in a folder that takes no new files, on a disk too full
// for it to grow: the rewrite is refused while the file is still whole.
TEST_F(VexalSessionTargets, AFileWrittenInPlaceOnAFullDiskIsLeftWhole) {
    if (std::optional<std::string> refusal = bench::private_tmpfs_refusal())
        GTEST_SKIP() << *refusal;
    std::filesystem::create_directories(FHome.path() + "/.config");
    bench::PrivateTmpfs disk(FHome.path() + "/.config", 64 * 1024);
    // A page of the disk, and lines beyond the first 4096 bytes.
    std::string previous = kOldConfig + "\n[Notes]\n";
    for (int entry = 1; previous.size() < 3500; ++entry)
        previous += "note-" + std::to_string(entry) + "=a line of the file that must not be lost\n";
    const std::string config = disk.path() + "/vexal-session.conf";
    std::ofstream(config, std::ios::binary) << previous;
    disk.fill("filler");
    session_test::ReadOnlyDirectory closed(disk.path());
    std::optional<std::vector<std::string>> held = session_test::launcher_held_by_permissions(disk.path());
    if (!held)
        GTEST_SKIP() << session_test::kPermissionsCannotHold;
    std::vector<std::string> launcher = disk.launcher();
    launcher.insert(launcher.end(), held->begin(), held->end());
    auto session = start_serving(environment(), launcher);

    EXPECT_EQ(call("SetConfig", {"Padding", std::string(2000, 'x')}).outcome, bench::CallOutcome::NoReply);
    EXPECT_EQ(session->wait_exit(), 217);
    std::ifstream kept(config, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), previous);
    std::vector<std::string> report = session->stderr_lines();
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[1], "EInOutError: Cannot write \"" + FHome.path() + "/" + kConfigLink +
                             "\": No space left on device");
}

}  // namespace

namespace {

// Whether opening the path fails as the kernel fails a loop of links.
bool kernel_refuses_as_a_loop(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd < 0 && errno == ELOOP;
}

// The kernel follows 40 links in a row; both files are written through a
// chain that long, and every link stays.
TEST_F(VexalSessionTargets, ChainsOfAsManyLinksAsTheKernelFollowsAreWrittenThrough) {
    FHome.write_file("real/vexal-session.conf", kOldConfig);
    FHome.write_file("real/session.log", "previous session\n");
    std::vector<Link> config_chain = link_chain(kConfigLink, 40, "real/vexal-session.conf");
    std::vector<Link> state_chain = link_chain(kStateLink, 40, "real/session.log");
    ASSERT_FALSE(kernel_refuses_as_a_loop(FHome.path() + "/" + kStateLink));
    auto session = start_serving();

    expect_set_config_answered();
    EXPECT_EQ(FHome.read_file("real/vexal-session.conf"), kNewConfig);
    expect_shutdown_answered(*session);
    expect_empty_listing_state(FHome.read_file("real/session.log"));
    expect_links_kept(config_chain);
    expect_links_kept(state_chain);
}

struct LongChainCase {
    const char* name;
    const char* file;   // below HOME
    const char* member;
    std::vector<std::string> arguments;
    int links;
    bool through_linked_folder;
    // What the call did with the file when the kernel refused its path.
    const char* refused_to;
};

class VexalSessionLongChain : public testing::TestWithParam<LongChainCase>, protected TargetsFixture {
protected:
    // Where the chain ends: a real file holding `content`.
    std::string real_file(const std::string& content) const {
        std::string real = std::string("real/") + std::filesystem::path(GetParam().file).filename().string();
        FHome.write_file(real, content);
        return real;
    }

    std::vector<Link> chain_to(const std::string& real) const {
        return link_chain(GetParam().file, GetParam().links, real, GetParam().through_linked_folder);
    }

    // Every link stays, and nothing was left beside them.
    void expect_chain_kept(const std::vector<Link>& chain) const {
        expect_links_kept(chain);
        std::filesystem::path chain_folder = FHome.path() / std::filesystem::path(chain.back().relative).parent_path();
        std::size_t in_chain_folder = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(chain_folder))
            ++in_chain_folder;
        EXPECT_EQ(in_chain_folder, static_cast<std::size_t>(GetParam().links - 1)) << "a file was left beside the links";
    }

    void expect_loop_report(const bench::Program& session, const std::string& what) const {
        std::vector<std::string> report = session.stderr_lines();
        ASSERT_GE(report.size(), 2u);
        EXPECT_EQ(report[1], "EInOutError: Cannot " + what + " \"" + FHome.path() + "/" + GetParam().file +
                                 "\": Too many levels of symbolic links");
    }
};

// Made while the session manager serves: the call that would write the
// file ends it before anything is written.
TEST_P(VexalSessionLongChain, IsRefusedAsTheKernelRefusesItAndLeftAsItWas) {
    const LongChainCase& chain_case = GetParam();
    const std::string previous = "; kept as it was\n";
    const std::string real = real_file(previous);
    auto session = start_serving();
    std::vector<Link> chain = chain_to(real);
    ASSERT_TRUE(kernel_refuses_as_a_loop(FHome.path() + "/" + chain_case.file));

    EXPECT_EQ(call(chain_case.member, chain_case.arguments).outcome, bench::CallOutcome::NoReply);
    EXPECT_EQ(session->wait_exit(), 217);
    EXPECT_EQ(FHome.read_file(real), previous);
    expect_chain_kept(chain);
    expect_loop_report(*session, chain_case.refused_to);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VexalSessionLongChain,
    testing::Values(
        LongChainCase{"StateOneLinkTooMany", kStateLink, "Shutdown", {}, 41, false, "write"},
        LongChainCase{"State45Links", kStateLink, "Shutdown", {}, 45, false, "write"},
        LongChainCase{"Config45Links", kConfigLink, "SetConfig", {"WindowManager", "openbox"}, 45, false, "read"},
        LongChainCase{"StateThroughALinkedFolder", kStateLink, "Shutdown", {}, 21, true, "write"},
        LongChainCase{"ConfigThroughALinkedFolder", kConfigLink, "SetConfig", {"Foo", "bar"}, 21, true, "read"}),
    session_test::CaseName());

// Present at start: the file error ends the session manager before the
// configuration is used (before the bus is joined) or before the saved
// state is (before any program starts).
class VexalSessionLongChainAtStart : public VexalSessionLongChain {};

TEST_P(VexalSessionLongChainAtStart, EndsWithTheFileErrorBeforeAnythingStarts) {
    const LongChainCase& chain_case = GetParam();
    const bool config_chain = std::string(chain_case.file) == kConfigLink;
    const std::string startup = "[Session]\nWindowManager=vexal\n\n[Startup]\na=starter\n";
    const std::string previous = config_chain ? startup : "0x01 0 host one\n";
    if (!config_chain)
        write_config(startup);
    add_startup_program("starter");
    const std::string real = real_file(previous);
    std::vector<Link> chain = chain_to(real);
    ASSERT_TRUE(kernel_refuses_as_a_loop(FHome.path() + "/" + chain_case.file));
    // Replaceable: a request for the name takes it from the holder for good.
    bench::BusConnection holder(FBus);
    ASSERT_TRUE(holder.request_name(session_test::kService, true));
    auto session = start();

    EXPECT_EQ(session->wait_exit(), 217);
    expect_loop_report(*session, "read");
    EXPECT_EQ(session->stdout_lines(), std::vector<std::string>{}) << "the state was shown or a program ran";
    EXPECT_EQ(holder.has_owner(session_test::kService), config_chain) << "the bus was joined or not";
    EXPECT_FALSE(FWork.exists("started-starter")) << "a startup program was started";
    EXPECT_EQ(wmctrl_calls(), std::vector<std::string>{});
    EXPECT_EQ(FHome.read_file(real), previous);
    expect_chain_kept(chain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VexalSessionLongChainAtStart,
    testing::Values(LongChainCase{"ConfigOneLinkTooMany", kConfigLink, "", {}, 41, false, "read"},
                    LongChainCase{"ConfigThroughALinkedFolder", kConfigLink, "", {}, 21, true, "read"},
                    LongChainCase{"StateThroughALinkedFolder", kStateLink, "", {}, 21, true, "read"}),
    session_test::CaseName());

}  // namespace
