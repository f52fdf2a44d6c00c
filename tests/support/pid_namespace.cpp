#include "pid_namespace.h"

#include "environment.h"
#include "program.h"

namespace bench {

namespace {

// Root, where it holds the capability, gets a plain PID namespace. Anyone
// else may get one inside a user namespace of their own; the test's user is
// mapped to itself there, not to root, so that the program runs as the
// same user as outside: the private bus, which checks the peer's user id,
// accepts it, and file permissions hold for it as they do for the test.
const std::vector<std::vector<std::string>> kWays = {
    {"--pid", "--fork", "--mount-proc", "--kill-child"},
    {"--user", "--map-current-user", "--pid", "--fork", "--mount-proc", "--kill-child"},
};

struct Probe {
    std::optional<std::vector<std::string>> options;
    std::string refusals;   // what unshare said for each way tried
};

// Runs the bench's init in a namespace made this way; nullopt when that
// works, otherwise the command and what unshare said.
std::optional<std::string> refusal_of(const std::vector<std::string>& way) {
    std::vector<std::string> arguments = way;
    arguments.insert(arguments.end(), {"--", test_program_path("bench_pid_init"), "/bin/true"});
    RunResult result = run("unshare", arguments, Environment::minimal());
    if (result.exit_code == 0)
        return std::nullopt;
    std::string said = result.err.empty() ? "exit code " + std::to_string(result.exit_code) : result.err;
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    std::string command = "unshare";
    for (const std::string& option : way)
        command += " " + option;
    return command + ": " + said;
}

const Probe& probe() {
    static const Probe found = [] {
        Probe probe;
        for (const std::vector<std::string>& way : kWays) {
            std::optional<std::string> refusal = refusal_of(way);
            if (!refusal) {
                probe.options = way;
                break;
            }
            probe.refusals += (probe.refusals.empty() ? "" : "; ") + *refusal;
        }
        return probe;
    }();
    return found;
}

}  // namespace

const std::optional<std::vector<std::string>>& pid_namespace_options() {
    return probe().options;
}

std::optional<std::string> pid_namespace_refusal() {
    if (probe().options)
        return std::nullopt;
    return "needs a PID namespace of its own, which this system refuses (" + probe().refusals + ")";
}

}  // namespace bench
