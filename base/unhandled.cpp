/*
 * Builds the report of an error that left a program's body and writes it to standard error in one
 * piece. describe_current_exception rethrows the active error to learn its class, message and
 * frames, and report_unhandled_current_exception turns them into text and hands it to write_all.
 */
#include "unhandled.h"

#include <cinttypes>
#include <cstdio>
#include <cxxabi.h>
#include <execinfo.h>
#include <new>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

#include "c_owned.h"
#include "exceptions.h"
#include "output.h"

namespace {

std::string address_text(const void* address) {
    char text[32];
    // Sixteen hex digits after a dollar sign, so address 0x401a2b gives "$0000000000401A2B".
    std::snprintf(text, sizeof text, "$%016" PRIXPTR, reinterpret_cast<uintptr_t>(address));
    return text;
}

std::string demangled(const std::type_info& type) {
    int status = 0;
    c_owned<char> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status));
    return status == 0 && name ? name.get() : type.name();
}

std::vector<void*> frames_here() {
    void* frames[64];
    int count = backtrace(frames, 64);
    return std::vector<void*>(frames, frames + count);
}

struct Report {
    std::string class_name;
    std::string message;
    std::vector<void*> frames;
};

// Must run inside a handler, where an error is active; kit errors carry the stack from where they
// were raised, all others only the stack of this call.
Report describe_current_exception() {
    try {
        throw;
    } catch (const Exception& e) {
        return {e.ClassName(), e.Message(), e.Frames()};
    } catch (const std::bad_alloc&) {
        return {"EOutOfMemory", "Out of memory", frames_here()};
    } catch (const std::exception& e) {
        return {demangled(typeid(e)), e.what(), frames_here()};
    } catch (...) {
        return {"Exception", "Unknown exception", frames_here()};
    }
}

}  // namespace

void report_unhandled_current_exception() noexcept {
    try {
        Report report = describe_current_exception();
        const void* at = report.frames.empty() ? nullptr : report.frames.front();
        std::string text = "An unhandled exception occurred at " + address_text(at) + ":\n";
        text += report.class_name + ": " + report.message + "\n";
        for (const void* frame : report.frames)
            text += "  " + address_text(frame) + "\n";
        text += "\n";
        write_all(STDERR_FILENO, text);
    } catch (...) {
        // Building the report itself failed, for instance for want of memory, so a fixed line
        // still tells that the program ended on an error.
        write_all(STDERR_FILENO, "An unhandled exception occurred at $0000000000000000:\n\n");
    }
}
