#pragma once

#include <string_view>

// Standard output is read line by line by people, tests and parent
// processes that share it with their children, so every line leaves in one
// write, whole and at once, with no buffering in between.
void write_line(std::string_view text);

// printf-style form of write_line; the format names no line feed.
void write_linef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes all of `data` to the descriptor, resuming after short writes and
// interruptions. Returns false when the descriptor refuses it.
bool write_all(int fd, std::string_view data);
