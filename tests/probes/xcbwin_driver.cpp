// Drives a TXcbwin through the operations named on the command line, one
// argument per operation ("window 400 300", "text 10 20 Hello"), so that
// the suite can run the class as a process against a real server.
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "output.h"
#include "unhandled.h"
#include "xcbwin.h"

namespace {

// Shared by the operations in argv order: create replaces it, and destroy releases it.
std::unique_ptr<TXcbwin> Window;

long number(std::istringstream& words) {
    long value = 0;
    // A missing or non-numeric word throws, and the exception leaves the loop in main, so the
    // remaining operations do not run.
    if (!(words >> value))
        throw std::invalid_argument("a number is missing");
    return value;
}

int16_t coordinate(std::istringstream& words) {
    return static_cast<int16_t>(number(words));
}

uint16_t size(std::istringstream& words) {
    // Conversion to an unsigned 16-bit type keeps the low 16 bits: 65535 stays 65535, and 65536
    // becomes 0.
    return static_cast<uint16_t>(number(words));
}

uint8_t component(std::istringstream& words) {
    return static_cast<uint8_t>(number(words));
}

std::string rest_of(std::istringstream& words) {
    std::string rest;
    // After the blank, everything to the end is read, since an argv string holds no NUL: "text 5
    // 30 " gives an empty text, and "text 5 30 Hi" gives "Hi".
    words.get();   // the blank after the last number
    std::getline(words, rest, '\0');
    return rest;
}

void perform(const std::string& operation) {
    std::istringstream words(operation);
    std::string name;
    words >> name;
    if (name == "create") {
        Window = std::make_unique<TXcbwin>(number(words) != 0);
    } else if (name == "window") {
        // The operands are read in separate statements because the order in which function
        // arguments are evaluated is unspecified; this keeps them in command-line order.
        uint16_t width = size(words);
        Window->CreateWindow(width, size(words));
    } else if (name == "color") {
        uint8_t red = component(words), green = component(words);
        Window->SetColor(red, green, component(words));
    } else if (name == "fg") {
        Window->SetForeground(static_cast<uint32_t>(number(words)));
    } else if (name == "clear") {
        Window->Clear();
    } else if (name == "point") {
        int16_t x = coordinate(words);
        Window->DrawPoint(x, coordinate(words));
    } else if (name == "line") {
        int16_t x1 = coordinate(words), y1 = coordinate(words), x2 = coordinate(words);
        Window->DrawLine(x1, y1, x2, coordinate(words));
    } else if (name == "rect" || name == "ellipse" || name == "fillellipse") {
        int16_t x = coordinate(words), y = coordinate(words);
        uint16_t width = size(words), height = size(words);
        if (name == "rect")
            Window->DrawRectangle(x, y, width, height);
        else if (name == "ellipse")
            Window->DrawEllipse(x, y, width, height);
        else
            Window->FillEllipse(x, y, width, height);
    } else if (name == "fill") {
        // The position is read as unsigned, so 65535 reaches FillRectangle unchanged.
        uint16_t x = size(words), y = size(words), width = size(words);
        Window->FillRectangle(x, y, width, size(words));
    } else if (name == "text") {
        int16_t x = coordinate(words), y = coordinate(words);
        Window->DrawText(x, y, rest_of(words));
    } else if (name == "flush") {
        Window->Flush();
    } else if (name == "run") {
        Window->Run();
    } else if (name == "pending") {
        Window->ProcessPendingEvent();
    } else if (name == "disconnect") {
        Window->Disconnect();
    } else if (name == "destroy") {
        Window.reset();
    } else if (name == "say") {
        write_line(rest_of(words));
    } else {
        throw std::invalid_argument("unknown operation: " + operation);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return run_main([&] {
        for (int i = 1; i < argc; ++i)
            perform(argv[i]);
        // Releases any window the operations left before main returns.
        Window.reset();
    });
}
