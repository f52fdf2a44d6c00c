#pragma once

#include <string>

// Benchmarks are named "<operation>/<text>/<size>/<engine>", for instance
// "FromUTF8/cyrillic/1MiB/iconv", so that a filter such as "cyrillic/1MiB"
// picks all the engines of one text side by side, and the ratio summary can
// find them again.
inline std::string case_name(const std::string& AOperation, const std::string& AText,
                             const std::string& AEngine) {
    return AOperation + "/" + AText + "/" + AEngine;
}
