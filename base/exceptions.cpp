#include "exceptions.h"

#include <execinfo.h>

namespace {

[[gnu::noinline]] std::vector<void*> capture_frames() {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    // Drop this helper and the constructor: the first frame kept is the
    // code that raised the error.
    constexpr int kOwnFrames = 2;
    if (count <= kOwnFrames)
        return {};
    return std::vector<void*>(frames + kOwnFrames, frames + count);
}

}  // namespace

Exception::Exception(std::string message)
    : FMessage(std::move(message)), FFrames(capture_frames()) {}
