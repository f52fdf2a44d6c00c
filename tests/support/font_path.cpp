#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "environment.h"
#include "x_server.h"

namespace bench {

namespace {

const char* const kMiscFonts = "/usr/share/fonts/X11/misc";

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// First word of a fonts.alias line, and the rest (the font it stands for).
std::pair<std::string, std::string> split_alias(const std::string& line) {
    std::istringstream words(line);
    std::string alias, target;
    words >> alias;
    std::getline(words >> std::ws, target);
    return {alias, target};
}

// The font loader does not follow symbolic links: a hard link where the
// file system allows one, a copy otherwise.
void place_font_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::create_hard_link(from, to, error);
    if (error)
        std::filesystem::copy_file(from, to);
}

// An XLFD without its charset fields: the server re-encodes a font of one
// charset into another, so every charset of the face must go.
std::string face_of(const std::string& xlfd) {
    size_t last = xlfd.rfind('-');
    if (xlfd.empty() || xlfd[0] != '-' || last == std::string::npos || last == 0)
        return xlfd;
    size_t before = xlfd.rfind('-', last - 1);
    return before == std::string::npos ? xlfd : xlfd.substr(0, before + 1);
}

}  // namespace

FontPathWithout::FontPathWithout(const std::string& missing_alias) {
    auto folder = std::make_unique<TempDir>();
    namespace fs = std::filesystem;
    std::string missing = lower(missing_alias);

    // The alias lines that name the font go, and with them the fonts they
    // stand for, so that neither name opens.
    std::set<std::string> dropped_faces{missing};
    std::ostringstream aliases;
    for (const std::string& line : lines_of(std::string(kMiscFonts) + "/fonts.alias")) {
        auto [alias, target] = split_alias(line);
        if (lower(alias) == missing) {
            dropped_faces.insert(face_of(lower(target)));
            continue;
        }
        aliases << line << '\n';
    }

    std::vector<std::string> kept;
    std::vector<std::string> entries = lines_of(std::string(kMiscFonts) + "/fonts.dir");
    for (size_t i = 1; i < entries.size(); ++i) {
        std::istringstream words(entries[i]);
        std::string file, name;
        words >> file;
        std::getline(words >> std::ws, name);
        if (file.empty() || dropped_faces.count(face_of(lower(name))))
            continue;
        kept.push_back(entries[i]);
        place_font_file(fs::path(kMiscFonts) / file, fs::path(folder->path()) / file);
    }
    std::ostringstream directory;
    directory << kept.size() << '\n';
    for (const std::string& entry : kept)
        directory << entry << '\n';

    folder->write_file("fonts.dir", directory.str());
    folder->write_file("fonts.alias", aliases.str());
    FPath = folder->path();
    FFolder = std::move(folder);
}

FontPathWithout::~FontPathWithout() = default;

}  // namespace bench
