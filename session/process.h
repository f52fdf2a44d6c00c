#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "exceptions.h"

// A program could not be started.
class EProcess : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EProcess"; }
};

// The file that running `AName` executes. A name holding a '/' is that
// file when it exists (a relative one taken against the current
// directory); a relative one that is not there is looked for below each
// directory of PATH in turn. A bare name is the first match in the
// directories of PATH, never the current directory unless PATH lists ".".
// The name is never split into words. Raises EProcess "Cannot execute
// empty command-line" or "Executable not found: "<name>"".
std::string find_executable(const std::string& AName);

// Starts the program with its name as argv[0] followed by the arguments,
// inheriting environment, directory and standard streams; does not wait.
// A child that cannot execute the file ends with status 127. Raises
// EProcess (see find_executable, and "Failed to Fork process").
pid_t start_program(const std::string& AName, const std::vector<std::string>& AArguments = {});

// Starts the program as start_program does and waits until it ends;
// returns its wait status.
int run_program(const std::string& AName, const std::vector<std::string>& AArguments = {});

// Runs the program with standard input and standard error on /dev/null
// and standard output into a pipe, which is read to its end so that the
// program never stalls on it; returns the first `AKeepBytes` bytes of the
// output once the program has ended. Raises EProcess as run_program does,
// and "Failed to create pipes".
std::string run_program_capturing(const std::string& AName,
                                  const std::vector<std::string>& AArguments,
                                  std::size_t AKeepBytes);

// Runs "/bin/sh -c <command line>" and waits for it, with SIGINT and
// SIGQUIT ignored and SIGCHLD blocked meanwhile (the shell gets them back
// as they were); returns the wait status, 127 when the shell could not be
// executed, -1 when no process could be made for it (a refused fork).
int run_shell_command(const std::string& ACommandLine);

// Collects every child that has ended, without waiting, and passes each
// one's pid to `AEnded`: also the children that the process took over from
// whoever started it (a shell that started programs in the background
// before it executed this one), which no one else would ever collect.
void reap_ended_children(const std::function<void(pid_t)>& AEnded);

// Puts SIGCHLD back to its default. Whoever started the process may have
// left it ignored, and then the kernel collects ended children itself: a
// wait for one child would last until every child has ended.
void take_back_child_endings();

// Waits until the child `APid` ends and collects it. Every other child
// that ends meanwhile is collected as it ends and passed to `AOtherEnded`.
// Returns also when no child is left to wait for.
void wait_for_child(pid_t APid, const std::function<void(pid_t)>& AOtherEnded);
