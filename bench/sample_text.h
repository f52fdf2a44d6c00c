#pragma once

#include <cstddef>
#include <string>

enum class TTextKind { Ascii, Cyrillic, Mixed };

// Short name of the kind, as it appears in benchmark names.
const char* text_kind_name(TTextKind AKind);

// Well-formed UTF-8 of the given kind, with no zero byte, as long as fits
// in `ABytes` without cutting a character in two.
std::string sample_text(TTextKind AKind, std::size_t ABytes);
