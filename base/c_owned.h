#pragma once

#include <cstdlib>
#include <memory>

// Memory that a C library hands over to its caller (libxcb's events and
// replies) goes back with free, whatever path leaves the scope.
struct FreeDeleter {
    void operator()(void* memory) const noexcept { std::free(memory); }
};

template <typename T>
using c_owned = std::unique_ptr<T, FreeDeleter>;
