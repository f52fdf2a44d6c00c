#pragma once

#include <exception>
#include <string>
#include <vector>

#include "object.h"

// The kit's general error. It remembers where it was raised so that the
// report of an error nobody handled can name the code address and the
// stack, as users of the kit expect from its programs.
class Exception : public TObject, public std::exception {
public:
    explicit Exception(std::string message);

    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }
    virtual const char* ClassName() const noexcept { return "Exception"; }

    // Return addresses captured when the error was raised, innermost first.
    const std::vector<void*>& Frames() const noexcept { return FFrames; }

private:
    std::string FMessage;
    std::vector<void*> FFrames;
};

// A value did not fit the field it was meant for (an X coordinate, a size,
// a text length).
class ERangeError : public Exception {
public:
    ERangeError() : Exception("Range check error") {}
    const char* ClassName() const noexcept override { return "ERangeError"; }
};

// A file could not be read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EInOutError"; }
};
