#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "object.h"

// The session configuration in INI form: sections, key=value entries and
// ';' comment lines. Names are matched ignoring the case of ASCII letters;
// rewriting produces a normalised file (no blank lines inside sections,
// one blank line between sections, no blanks around '=').
class TIniFile : public TObject {
public:
    // A missing file (or a directory in its place) reads as empty; a file
    // that exists but cannot be read raises EInOutError.
    static TIniFile Load(const std::string& APath);
    static TIniFile FromText(std::string_view AText);

    // The value of the first matching key of the first matching section,
    // one pair of enclosing quotes removed; nothing when there is none.
    std::optional<std::string> ReadString(std::string_view ASection, std::string_view AKey) const;
    // The entries of the first matching section in file order, comments
    // left out: "key=value", or the value alone for an entry without key.
    std::vector<std::string> ReadSectionEntries(std::string_view ASection) const;

    // Sets the first matching key of the first matching section, or
    // appends the entry (and the section) when missing. With an empty
    // section or key name nothing changes.
    void WriteString(std::string_view ASection, std::string_view AKey, std::string_view AValue);

    std::string Text() const;
    // Creates the file's directory with its parents, then replaces the file
    // as a whole: a failed write leaves the previous file in place.
    void SaveTo(const std::string& APath) const;

private:
    struct TLine {
        bool comment = false;
        std::string key;     // empty for a comment or a keyless entry
        std::string value;   // the whole line for a comment
    };
    struct TSection {
        std::string name;
        std::vector<TLine> lines;
    };

    static constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);
    // Index of the first section answering to the name, or kNoSection.
    std::size_t SectionIndex(std::string_view AName) const;
    static std::string LineText(const TLine& ALine);

    // Lines before the first section, kept only when a comment opened them.
    std::vector<TLine> FLeadingBlock;
    std::vector<TSection> FSections;
};

// Why a setting may not be written, or nullptr when it may: a line break
// in the key or the value, or a key holding '=' (unless it is a ';'
// comment) or beginning with '[', would add entries or sections that were
// never asked for.
const char* ini_setting_refusal(std::string_view AKey, std::string_view AValue);
