#pragma once

#include <cstdlib>
#include <memory>

// Replies and events that libxcb hands over belong to the caller, who
// releases them with the system allocator's free.
struct FreeWithLibc {
    void operator()(void* block) const noexcept { std::free(block); }
};

template <typename T>
using XcbOwned = std::unique_ptr<T, FreeWithLibc>;
