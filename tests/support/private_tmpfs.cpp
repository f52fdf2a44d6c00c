#include "private_tmpfs.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "child_process.h"
#include "environment.h"
#include "program.h"

namespace bench {

namespace {

// How a mount namespace is made here, and how a program then enters it.
struct Way {
    std::vector<std::string> unshare;
    std::vector<std::string> nsenter;
};

// Root, where it holds the capability, mounts in a plain mount namespace.
// Anyone else may mount inside a user namespace of their own, in which the
// test's user is mapped to itself and keeps the capabilities it got there
// across the shell's exec; a program that enters it later is the test's
// user without them, so file permissions hold for it as outside.
const std::vector<Way> kWays = {
    {{"--mount"}, {"--mount"}},
    {{"--user", "--map-current-user", "--keep-caps", "--mount"}, {"--user", "--mount", "--preserve-credentials"}},
};

constexpr const char* kMount = "mount -t tmpfs -o size=\"$1\" tmpfs \"$2\"";

// unshare's arguments that run `script` in a namespace made `way`, with
// the size and the folder as $1 and $2.
std::vector<std::string> unshare_arguments(const Way& way, const std::string& script, std::size_t bytes,
                                           const std::string& folder) {
    std::vector<std::string> arguments = way.unshare;
    arguments.insert(arguments.end(), {"--", "/bin/sh", "-c", script, "sh", std::to_string(bytes), folder});
    return arguments;
}

struct Probe {
    const Way* way = nullptr;
    std::string refusals;   // what each way tried said
};

const Probe& probe() {
    static const Probe found = [] {
        Probe probe;
        TempDir folder;
        for (const Way& way : kWays) {
            RunResult result = run("unshare", unshare_arguments(way, kMount, 4096, folder.path()),
                                   Environment::minimal());
            if (result.exit_code == 0) {
                probe.way = &way;
                break;
            }
            std::string said = result.err.empty() ? "exit code " + std::to_string(result.exit_code) : result.err;
            while (!said.empty() && said.back() == '\n')
                said.pop_back();
            std::string command = "unshare";
            for (const std::string& option : way.unshare)
                command += " " + option;
            probe.refusals += (probe.refusals.empty() ? "" : "; ") + command + ": " + said;
        }
        return probe;
    }();
    return found;
}

}  // namespace

PrivateTmpfs::PrivateTmpfs(const std::string& folder, std::size_t bytes) : FFolder(folder) {
    const Way* way = probe().way;
    if (!way)
        throw std::runtime_error(*private_tmpfs_refusal());
    Program::Options options;
    // The holder mounts, says so, then stays until it is killed.
    options.arguments =
        unshare_arguments(*way, std::string(kMount) + " && echo mounted && exec sleep infinity", bytes, folder);
    FHolder = std::make_unique<Program>("unshare", Environment::minimal(), options);
    if (!FHolder->wait_for_line("mounted"))
        throw std::runtime_error("the tmpfs was not mounted: " + FHolder->stderr_text());
}

PrivateTmpfs::~PrivateTmpfs() = default;

std::string PrivateTmpfs::path() const {
    return "/proc/" + std::to_string(FHolder->pid()) + "/root" + FFolder;
}

std::vector<std::string> PrivateTmpfs::launcher() const {
    std::vector<std::string> command = {find_executable("nsenter"), "--target", std::to_string(FHolder->pid())};
    command.insert(command.end(), probe().way->nsenter.begin(), probe().way->nsenter.end());
    command.push_back("--");
    return command;
}

void PrivateTmpfs::fill(const std::string& relative) const {
    std::string file = path() + "/" + relative;
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot make " + file);
    const std::string block(4096, 'f');
    ssize_t written = 0;
    do
        written = ::write(fd, block.data(), block.size());
    while (written > 0 || (written < 0 && errno == EINTR));
    int error = errno;
    ::close(fd);
    if (error != ENOSPC)
        throw std::runtime_error("filling " + file + " did not end on a full disk");
}

std::optional<std::string> private_tmpfs_refusal() {
    if (probe().way)
        return std::nullopt;
    return "needs a tmpfs mounted in a mount namespace of its own, which this system refuses (" +
           probe().refusals + ")";
}

}  // namespace bench
