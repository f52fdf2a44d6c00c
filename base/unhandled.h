#pragma once

#include <type_traits>
#include <utility>

#include "standard_descriptors.h"

// Exit code of a program ended by an error that nothing handled.
constexpr int kUnhandledExitCode = 217;

// Writes the report of an error that nothing handled to standard error:
// "An unhandled exception occurred at $<address>:", "<class>: <message>",
// one line per stack frame and an empty line.
void report_unhandled_current_exception() noexcept;

// Every program's main runs its body through this: an error that leaves
// the body is reported and the program ends with exit code 217. A body
// that returns an int chooses the exit code of a normal end, otherwise 0.
// Before the body, the standard descriptors are made sure to be open, so
// that no connection the body makes takes the place of one of them.
template <typename Body>
int run_main(Body&& body) noexcept {
    fill_closed_standard_descriptors();
    try {
        if constexpr (std::is_same_v<std::invoke_result_t<Body>, void>) {
            std::forward<Body>(body)();
            return 0;
        } else {
            return std::forward<Body>(body)();
        }
    } catch (...) {
        report_unhandled_current_exception();
        return kUnhandledExitCode;
    }
}
