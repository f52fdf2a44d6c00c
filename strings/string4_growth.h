#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A string4 reports its length as a 32-bit signed number, so it never
// grows past the most code points that can count. Growth beyond raises the
// run-time library's range error, ERangeError, before anything changes.
// The limit is a parameter so that it can be tried without gigabytes.
namespace string4_growth {

inline constexpr std::size_t kMostCodePoints = INT32_MAX;

// The length of `first` code points followed by `second`.
std::size_t joined_length(std::size_t first, std::size_t second,
                          std::size_t most = kMostCodePoints);

// Replaces `code_points` with the decoding of `text`, or leaves them as
// they are when that holds more than `most` code points.
void replace_with_decoding(std::vector<uint32_t>& code_points, const std::string& text,
                           std::size_t most = kMostCodePoints);

}  // namespace string4_growth
