#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// True when `APath` names something that is not a directory.
bool file_exists(const std::string& APath);

// The whole content of the file, or nothing when no file exists there (a
// directory does not count) because the path leads nowhere. A file that
// cannot be read, and a path that the kernel refuses to follow (too many
// links on the way, a folder that may not be searched), raise EInOutError.
std::optional<std::string> read_file_if_exists(const std::string& APath);

// The lines of a text, split at line feeds; a last line without a line
// feed still counts, an empty text has no lines.
std::vector<std::string> split_lines(std::string_view AText);

// Creates the directory and every missing parent. Raises EInOutError
// "Could not create directory "<dir>/"" when one cannot be made.
void create_directories(const std::string& ADirectory);
