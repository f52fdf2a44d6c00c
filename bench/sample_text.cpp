#include "sample_text.h"

#include <random>
#include <vector>

namespace {

bool starts_character(char AByte) {
    return (static_cast<unsigned char>(AByte) & 0xC0) != 0x80;
}

// The characters of a UTF-8 literal, one string each.
std::vector<std::string> characters_of(const std::string& AUtf8) {
    std::vector<std::string> characters;
    for (char byte : AUtf8) {
        if (starts_character(byte))
            characters.emplace_back();
        characters.back() += byte;
    }
    return characters;
}

struct TAlphabets {
    std::vector<std::string> latin = characters_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    std::vector<std::string> cyrillic = characters_of("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    std::vector<std::string> cjk = characters_of("漢字仮名交じり文日本語中文字符東京大阪");
    std::vector<std::string> astral = characters_of("😀😂🎉🚀🌍👍🔥𝄞𝕏𝒜𐍈𠀋");
    std::vector<std::string> punctuation = characters_of(" , . ; : ! ? - ( ) ");
};

// Words of random length and random letters, so that the branch
// predictors of the machine cannot learn the text as they would learn a
// phrase repeated over and over. The seed is fixed: every run measures
// the same bytes.
class TTextWriter {
public:
    explicit TTextWriter(TTextKind AKind) : FKind(AKind), FRandom(20261214) {}

    std::string Write(std::size_t ABytes) {
        std::string text;
        text.reserve(ABytes + 64);
        while (text.size() < ABytes) {
            AppendWord(text, AlphabetOfNextWord());
            text += Pick(FAlphabets.punctuation);
        }
        return text;
    }

private:
    const std::vector<std::string>& AlphabetOfNextWord() {
        if (FKind == TTextKind::Ascii)
            return FAlphabets.latin;
        if (FKind == TTextKind::Cyrillic)
            return FAlphabets.cyrillic;
        const std::vector<std::string>* mixed[] = {&FAlphabets.latin, &FAlphabets.cyrillic,
                                                   &FAlphabets.cjk, &FAlphabets.astral};
        return *mixed[FRandom() % 4];
    }

    void AppendWord(std::string& AText, const std::vector<std::string>& AAlphabet) {
        const std::size_t length = 1 + FRandom() % 10;
        for (std::size_t i = 0; i < length; ++i)
            AText += Pick(AAlphabet);
    }

    const std::string& Pick(const std::vector<std::string>& AFrom) {
        return AFrom[FRandom() % AFrom.size()];
    }

    TTextKind FKind;
    std::mt19937 FRandom;
    TAlphabets FAlphabets;
};

// The well-formed kind whose text a faulty kind spoils.
TTextKind spoiled_kind(TTextKind AKind) {
    switch (AKind) {
    case TTextKind::StrayLeads:
        return TTextKind::Ascii;
    case TTextKind::CyrillicF8:
        return TTextKind::Cyrillic;
    default:
        return AKind;
    }
}

// A quarter of the bytes, picked at random, become lead bytes 0xC0..0xF7.
// The text then holds only ASCII and lead bytes, so no continuation byte
// follows any lead: each stands for itself.
std::string with_stray_leads(std::string AText) {
    std::mt19937 random(20261215);
    for (char& byte : AText)
        if (random() % 4 == 0)
            byte = static_cast<char>(0xC0 + random() % 0x38);
    return AText;
}

// A byte 0xF8, which begins no sequence, before the first character at or
// after every 60th byte.
std::string with_f8_every_60_bytes(const std::string& AText) {
    constexpr std::size_t kSpacing = 60;
    std::string spoiled;
    spoiled.reserve(AText.size() + AText.size() / kSpacing + 1);
    std::size_t next = kSpacing;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        if (i >= next && starts_character(AText[i])) {
            spoiled += '\xF8';
            next += kSpacing;
        }
        spoiled += AText[i];
    }
    return spoiled;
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
    case TTextKind::StrayLeads:
        return "strayleads";
    case TTextKind::CyrillicF8:
        return "cyrillic-f8";
    }
    return "unknown";
}

bool is_well_formed(TTextKind AKind) {
    return spoiled_kind(AKind) == AKind;
}

std::string sample_text(TTextKind AKind, std::size_t ABytes) {
    std::string text = TTextWriter(spoiled_kind(AKind)).Write(ABytes);
    if (AKind == TTextKind::StrayLeads)
        text = with_stray_leads(std::move(text));
    else if (AKind == TTextKind::CyrillicF8)
        text = with_f8_every_60_bytes(text);
    std::size_t end = ABytes;
    while (end > 0 && !starts_character(text[end]))
        --end;
    text.resize(end);
    return text;
}
