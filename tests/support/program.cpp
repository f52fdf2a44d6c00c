/*
 * Starts a program as a child in a process group of its own, with stdout and stderr piped into an
 * OutputCapture, optionally behind a shell that closes stdout and inside a PID namespace made by
 * unshare around bench_pid_init. FLauncher, the direct child, is the one waited on, reaped and
 * killed; FPid, the program itself, receives signals and is read in /proc. The wait methods hand
 * matchers to the OutputCapture, wait_exit caches the exit code and then drains both streams, and
 * run() wraps all this for a command run to its end.
 */
#include "program.h"

#include <csignal>
#include <fstream>
#include <stdexcept>

#include "output_capture.h"
#include "child_process.h"
#include "pid_namespace.h"

namespace bench {

struct Program::Capture {
    Environment environment;   // keeps the temporary HOME alive
    std::unique_ptr<OutputCapture> output;
};

namespace {

// The program and its arguments, behind the shell that closes standard
// output when that is asked for.
std::vector<std::string> command_of(const std::string& path, const Program::Options& options) {
    std::vector<std::string> command;
    if (options.standard_output_closed)
        command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-"};
    command.push_back(path);
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    return command;
}

}  // namespace

Program::Program(const std::string& path, const Environment& environment)
    : Program(path, environment, Options{}) {}

Program::Program(const std::string& path, const Environment& environment, Options options) {
    start(path, environment, options);
}

Program::~Program() {
    kill();
}

void Program::start(const std::string& path, const Environment& environment,
                    const Options& options) {
    // The namespace prefix is added in front, giving: unshare <options> -- bench_pid_init [sh -c
    // ...] path arguments.
    std::vector<std::string> command = command_of(path, options);
    if (options.own_pid_namespace) {
        if (std::optional<std::string> refusal = pid_namespace_refusal())
            throw std::runtime_error(path + " " + *refusal);
        std::vector<std::string> inside = {"unshare"};
        inside.insert(inside.end(), pid_namespace_options()->begin(), pid_namespace_options()->end());
        inside.push_back("--");
        inside.push_back(test_program_path("bench_pid_init"));
        command.insert(command.begin(), inside.begin(), inside.end());
    }
    SpawnRequest request;
    request.path = command.front();
    request.arguments.assign(command.begin() + 1, command.end());
    request.environment = environment.entries();
    request.working_directory = options.working_directory;
    // A group of its own lets kill() reach everything the program starts.
    request.own_process_group = true;

    Pipe out, err;
    request.stdout_fd = out.write_end();
    request.stderr_fd = err.write_end();
    FLauncher = spawn(request);
    // The parent's write ends must close, or the read ends would never reach end of file.
    out.close_write();
    err.close_write();
    FCapture = std::make_unique<Capture>(
        Capture{environment, std::make_unique<OutputCapture>(out.release_read(), err.release_read())});
    FPid = options.own_pid_namespace ? find_program_in_namespace() : FLauncher;
}

namespace {

pid_t first_child_of(pid_t pid) {
    // This file lists the main thread's children separated by spaces; -1 stays when it is missing
    // or empty.
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    pid_t child = -1;
    children >> child;
    return child;
}

}  // namespace

// unshare forks the namespace's init, which forks the program.
pid_t Program::find_program_in_namespace() const {
    pid_t program = -1;
    // Gives up after 10s or once the launcher has ended, then falls back to FLauncher so pid()
    // stays usable.
    poll_until(
        [&] {
            pid_t init = first_child_of(FLauncher);
            program = init > 0 ? first_child_of(init) : -1;
            return program > 0 || !still_running(FLauncher);
        },
        10s);
    return program > 0 ? program : FLauncher;
}

namespace {

bool wait_for_equal(OutputCapture& output, OutputCapture::Stream stream, std::string_view line,
                    std::chrono::milliseconds timeout) {
    // The compared line carries no line feed.
    return output.wait_for(stream, [&](std::string_view seen) { return seen == line; }, timeout)
        .has_value();
}

std::optional<std::string> wait_for_prefix(OutputCapture& output, OutputCapture::Stream stream,
                                           std::string_view prefix,
                                           std::chrono::milliseconds timeout) {
    return output.wait_for(
        stream, [&](std::string_view seen) { return seen.starts_with(prefix); }, timeout);
}

}  // namespace

bool Program::wait_for_line(std::string_view line, std::chrono::milliseconds timeout) {
    return wait_for_equal(*FCapture->output, OutputCapture::Out, line, timeout);
}

std::optional<std::string> Program::wait_for_line_starting(std::string_view prefix,
                                                           std::chrono::milliseconds timeout) {
    return wait_for_prefix(*FCapture->output, OutputCapture::Out, prefix, timeout);
}

bool Program::wait_for_stderr_line(std::string_view line, std::chrono::milliseconds timeout) {
    return wait_for_equal(*FCapture->output, OutputCapture::Err, line, timeout);
}

std::optional<std::string> Program::wait_for_stderr_line_starting(std::string_view prefix,
                                                                  std::chrono::milliseconds timeout) {
    return wait_for_prefix(*FCapture->output, OutputCapture::Err, prefix, timeout);
}

std::optional<int> Program::wait_exit(std::chrono::milliseconds timeout) {
    // The cached code keeps a second call from waiting on an already reaped pid.
    if (!FExit) {
        std::optional<int> status = wait_for_exit(FLauncher, timeout);
        if (!status)
            return std::nullopt;
        FExit = exit_code_of(*status);
    }
    // Everything the program wrote is in the pipes now; descendants that
    // still hold them do not delay the answer.
    FCapture->output->drain(10s);
    return FExit;
}

bool Program::running() {
    // FExit is checked first, so an already reaped pid is not queried.
    return !FExit && still_running(FLauncher);
}

std::vector<std::string> Program::stdout_lines() const {
    return FCapture->output->lines(OutputCapture::Out);
}

std::vector<std::string> Program::stderr_lines() const {
    return FCapture->output->lines(OutputCapture::Err);
}

std::string Program::stdout_text() const {
    return FCapture->output->text(OutputCapture::Out);
}

std::string Program::stderr_text() const {
    return FCapture->output->text(OutputCapture::Err);
}

std::size_t Program::bytes_written() const {
    // The file holds "name: value" pairs; 0 comes back when it cannot be read or has no wchar
    // field.
    std::ifstream io("/proc/" + std::to_string(FPid) + "/io");
    for (std::string field; io >> field;) {
        std::size_t value = 0;
        io >> value;
        if (field == "wchar:")
            return value;
    }
    return 0;
}

void Program::signal(int number) {
    // Once the program has been reaped, its pid may belong to another process.
    if (!FExit)
        ::kill(FPid, number);
}

void Program::kill() {
    // The negative pid signals the whole process group; the launcher is then signalled by itself
    // too, then reaped.
    if (FLauncher <= 0 || FExit)
        return;
    ::kill(-FLauncher, SIGKILL);
    ::kill(FLauncher, SIGKILL);
    // On time-out FExit stays empty, so a later call tries again.
    if (std::optional<int> status = wait_for_exit(FLauncher, 10s))
        FExit = exit_code_of(*status);
}

RunResult run(const std::string& path, const std::vector<std::string>& arguments,
              const Environment& environment, std::chrono::milliseconds timeout) {
    // Empty working directory, no PID namespace, standard output left open.
    Program program(path, environment, Program::Options{arguments, {}, false});
    std::optional<int> code = program.wait_exit(timeout);
    // Leaving by this throw, the Program's destructor kills what still runs.
    if (!code)
        throw std::runtime_error(path + " did not end within the time-out");
    // The output is read after wait_exit's drain, so it is complete.
    return RunResult{*code, program.stdout_text(), program.stderr_text()};
}

}  // namespace bench
