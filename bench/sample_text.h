#pragma once

#include <cstddef>
#include <string>

enum class TTextKind { Ascii, Cyrillic, Mixed };

// Short name of the kind, as it appears in benchmark names.
const char* text_kind_name(TTextKind AKind);

// Well-formed UTF-8 of the given kind: words of random letters between
// spaces and punctuation, with no zero byte; the mixed kind has words of
// one-, two-, three- and four-byte characters. As long as fits in `ABytes`
// without cutting a character in two.
std::string sample_text(TTextKind AKind, std::size_t ABytes);
