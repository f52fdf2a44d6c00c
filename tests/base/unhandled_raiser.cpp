// Raises the error named by its argument out of run_main, after writing
// one line, so that the report and the exit code can be checked.
#include <new>
#include <stdexcept>
#include <string>

#include "exceptions.h"
#include "output.h"
#include "unhandled.h"

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    return run_main([&]() -> int {
        write_line("before");
        if (kind == "exception")
            throw Exception("Something went wrong");
        if (kind == "range")
            throw ERangeError();
        if (kind == "io")
            throw EInOutError("File not found");
        if (kind == "memory")
            throw std::bad_alloc();
        if (kind == "std")
            throw std::runtime_error("plain C++ error");
        return 3;
    });
}
