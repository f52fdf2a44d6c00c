#include "inifile.h"

#include "replacement_file.h"
#include "text_file.h"

namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether a name read from the file answers to the name looked up. A
// looked-up name that is empty or starts like a comment matches nothing.
bool name_matches(std::string_view stored, std::string_view wanted) {
    if (wanted.empty() || wanted.front() == ';' || stored.size() != wanted.size())
        return false;
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (ascii_lower(stored[i]) != ascii_lower(wanted[i]))
            return false;
    return true;
}

bool is_comment(std::string_view line) {
    return !line.empty() && line.front() == ';';
}

bool is_section_header(std::string_view line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// Blanks and control characters alike go: every byte up to the space.
std::string_view ini_trim(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// One pair of enclosing double quotes or apostrophes, so that a value can
// keep blanks at its ends.
std::string_view ini_unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

const char* ini_setting_refusal(std::string_view AKey, std::string_view AValue) {
    auto has_line_break = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    if (has_line_break(AKey) || has_line_break(AValue))
        return "a key or value must not hold a line break";
    // A comment key is written as a comment line, where '=' divides nothing.
    if (!is_comment(AKey) && AKey.find('=') != std::string_view::npos)
        return "a key must not hold '='";
    std::string_view key = ini_trim(AKey);
    if (!key.empty() && key.front() == '[')
        return "a key must not begin with '['";
    return nullptr;
}

TIniFile TIniFile::Load(const std::string& APath) {
    return FromText(read_file_if_exists(APath).value_or(std::string()));
}

TIniFile TIniFile::FromText(std::string_view AText) {
    // Editors on other systems may start the file with a UTF-8 byte-order
    // mark, which would otherwise hide the first section header.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (AText.starts_with(kByteOrderMark))
        AText.remove_prefix(kByteOrderMark.size());
    TIniFile ini;
    bool in_leading_block = false;
    for (const std::string& raw : split_lines(AText)) {
        std::string_view line = ini_trim(raw);
        if (line.empty())
            continue;
        if (is_section_header(line)) {
            ini.FSections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        TLine entry;
        if (is_comment(line)) {
            entry.comment = true;
            entry.value = line;
        } else if (std::size_t equals = line.find('='); equals != std::string_view::npos) {
            entry.key = ini_trim(line.substr(0, equals));
            entry.value = ini_trim(line.substr(equals + 1));
        } else {
            entry.value = line;
        }
        if (!ini.FSections.empty()) {
            ini.FSections.back().lines.push_back(std::move(entry));
        } else if (in_leading_block || entry.comment) {
            // Text before the first section survives only as part of a
            // comment block that opens the file.
            in_leading_block = true;
            ini.FLeadingBlock.push_back(std::move(entry));
        }
    }
    return ini;
}

std::size_t TIniFile::SectionIndex(std::string_view AName) const {
    for (std::size_t i = 0; i < FSections.size(); ++i)
        if (name_matches(FSections[i].name, AName))
            return i;
    return kNoSection;
}

std::optional<std::string> TIniFile::ReadString(std::string_view ASection,
                                                std::string_view AKey) const {
    std::size_t index = SectionIndex(ASection);
    if (index == kNoSection)
        return std::nullopt;
    for (const TLine& line : FSections[index].lines)
        if (!line.comment && name_matches(line.key, AKey))
            return std::string(ini_unquote(line.value));
    return std::nullopt;
}

std::vector<std::string> TIniFile::ReadSectionEntries(std::string_view ASection) const {
    std::vector<std::string> entries;
    std::size_t index = SectionIndex(ASection);
    if (index == kNoSection)
        return entries;
    for (const TLine& line : FSections[index].lines) {
        if (line.comment)
            continue;
        std::string value(ini_unquote(line.value));
        entries.push_back(line.key.empty() ? value : line.key + "=" + value);
    }
    return entries;
}

void TIniFile::WriteString(std::string_view ASection, std::string_view AKey,
                           std::string_view AValue) {
    if (ASection.empty() || AKey.empty())
        return;
    std::size_t index = SectionIndex(ASection);
    if (index == kNoSection) {
        index = FSections.size();
        FSections.push_back({std::string(ASection), {}});
    }
    std::vector<TLine>& lines = FSections[index].lines;
    for (TLine& line : lines) {
        if (!line.comment && name_matches(line.key, AKey)) {
            line.value = AValue;
            return;
        }
    }
    // A key that starts like a comment can only be kept as one.
    if (is_comment(AKey))
        lines.push_back({true, {}, std::string(AKey)});
    else
        lines.push_back({false, std::string(AKey), std::string(AValue)});
}

std::string TIniFile::LineText(const TLine& ALine) {
    return ALine.comment ? ALine.value : ALine.key + "=" + ALine.value;
}

std::string TIniFile::Text() const {
    std::string text;
    for (const TLine& line : FLeadingBlock)
        text += LineText(line) + "\n";
    for (std::size_t i = 0; i < FSections.size(); ++i) {
        if (i > 0)
            text += "\n";
        text += "[" + FSections[i].name + "]\n";
        for (const TLine& line : FSections[i].lines)
            text += LineText(line) + "\n";
    }
    return text;
}

void TIniFile::SaveTo(const std::string& APath) const {
    std::size_t slash = APath.rfind('/');
    if (slash != std::string::npos)
        create_directories(APath.substr(0, slash + 1));
    TReplacementFile file(APath);
    file.Write(Text());
    file.Commit();
}
