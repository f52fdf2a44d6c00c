#pragma once

#include <cstddef>
#include <string>

// The first three are well-formed; the others are dense with faults, where
// the decoder's block paths fail again and again and the tables decide.
enum class TTextKind { Ascii, Cyrillic, Mixed, StrayLeads, CyrillicF8 };

// Short name of the kind, as it appears in benchmark names.
const char* text_kind_name(TTextKind AKind);

bool is_well_formed(TTextKind AKind);

// Words of random letters between spaces and punctuation, with no zero
// byte; the mixed kind has words of one-, two-, three- and four-byte
// characters. The faulty kinds: ASCII with a quarter of its bytes replaced
// by lead bytes that no continuation byte follows, and Cyrillic with a
// byte 0xF8 before the character at every 60th byte. As long as fits in
// `ABytes` without cutting a character in two.
std::string sample_text(TTextKind AKind, std::size_t ABytes);
