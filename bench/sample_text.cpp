#include "sample_text.h"

namespace {

// Prose rather than a single repeated character, so that the decoder sees
// the mix of lengths and the spaces and punctuation of real text.
const char* phrase_of(TTextKind AKind) {
    switch (AKind) {
    case TTextKind::Ascii:
        return "The quick brown fox jumps over the lazy dog; 0123456789! ";
    case TTextKind::Cyrillic:
        return "Съешь же ещё этих мягких французских булок, да выпей чаю. ";
    case TTextKind::Mixed:
        // One, two, three and four bytes per character.
        return "Mixed текст 漢字かな 😀🎉 𝄞𝕏 ok. ";
    }
    return "";
}

bool starts_character(char AByte) {
    return (static_cast<unsigned char>(AByte) & 0xC0) != 0x80;
}

}  // namespace

const char* text_kind_name(TTextKind AKind) {
    switch (AKind) {
    case TTextKind::Ascii:
        return "ascii";
    case TTextKind::Cyrillic:
        return "cyrillic";
    case TTextKind::Mixed:
        return "mixed";
    }
    return "unknown";
}

std::string sample_text(TTextKind AKind, std::size_t ABytes) {
    const std::string phrase = phrase_of(AKind);
    std::string text;
    text.reserve(ABytes + phrase.size());
    while (text.size() < ABytes)
        text += phrase;
    std::size_t end = ABytes;
    while (end > 0 && !starts_character(text[end]))
        --end;
    text.resize(end);
    return text;
}
