/*
 * Keeps a text file that maps look-up keys to font faces. It is read on the first find or
 * remember, and save writes it to a temporary file that is then renamed into place. The first line
 * is a format string and the second a stamp of the font configuration folders; if either differs
 * from the current one, load keeps no entries. Each entry also stores its font file's stamp, and
 * find ignores an entry whose file has since changed. remember sets changed_, which gates save.
 */
#include "FontLookupCache.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace cpdf {
namespace {

// Written as the file's first line; a file with any other first line is ignored as a whole.
constexpr const char* kFormat = "cpdf font look-ups 1";

// Size and modification time of a file or folder, "-" when it is missing.
std::string stampOf(const fs::path& path) {
    // The error_code overloads make a missing path return "-" instead of throwing.
    std::error_code ec;
    const auto time = fs::last_write_time(path, ec);
    if (ec) {
        return "-";
    }
    std::ostringstream text;
    // Folders get only their time; regular files get "time:size", so a font file that changes size
    // or time gets a new stamp.
    text << time.time_since_epoch().count();
    if (fs::is_regular_file(path, ec)) {
        text << ":" << fs::file_size(path, ec);
    }
    return text.str();
}

// Uses the variable when it is set and non-empty, else $HOME joined with fallback, else an empty
// path.
fs::path homeFolder(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && *value) {
        return value;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / fallback;
    }
    return {};
}

// Folders whose time changes when fonts are installed or removed (fontconfig rewrites its
// caches) or when the font configuration changes.
std::string currentConfigurationStamp() {
    std::string stamp;
    const fs::path userCache = homeFolder("XDG_CACHE_HOME", ".cache");
    const fs::path userConfig = homeFolder("XDG_CONFIG_HOME", ".config");
    for (const fs::path& folder :
         {fs::path("/etc/fonts"), fs::path("/etc/fonts/conf.d"), fs::path("/var/cache/fontconfig"),
          fs::path("/usr/share/fonts"), fs::path("/usr/local/share/fonts"),
          userCache.empty() ? fs::path() : userCache / "fontconfig",
          userConfig.empty() ? fs::path() : userConfig / "fontconfig"}) {
        // Each of the seven entries adds a space and its stamp, or "-" when unknown, so a change
        // in any one folder changes the whole string.
        stamp += " " + (folder.empty() ? std::string("-") : stampOf(folder));
    }
    // Both the file's name and its stamp count, so pointing the variable at another file also
    // invalidates the cache.
    if (const char* file = std::getenv("FONTCONFIG_FILE")) {
        stamp += std::string(" ") + file + " " + stampOf(file); // its name and its contents
    }
    return stamp;
}

} // namespace

FontLookupCache::FontLookupCache(fs::path file) : file_(std::move(file)) {}

fs::path FontLookupCache::defaultFile() {
    const fs::path cache = homeFolder("XDG_CACHE_HOME", ".cache");
    return cache.empty() ? fs::path() : cache / "velatrix" / "cpdf-fonts";
}

void FontLookupCache::load() {
    // loaded_ is set first so a failed read is not retried. The stamp is computed even without a
    // file, because save writes it.
    loaded_ = true;
    configurationStamp_ = currentConfigurationStamp();
    if (file_.empty()) {
        return;
    }
    std::ifstream in(file_);
    std::string line;
    // A mismatch leaves entries_ empty; everything is looked up anew, and the next save writes the
    // current stamp.
    if (!std::getline(in, line) || line != kFormat || !std::getline(in, line) ||
        line != configurationStamp_) {
        return;
    }
    // key TAB index TAB file stamp TAB path
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key, index, fileStamp, path;
        // Lines with fewer than four fields are skipped. The path is read to the end of the line,
        // so a tab inside it is kept. atoi gives 0 for a non-numeric index.
        if (std::getline(fields, key, '\t') && std::getline(fields, index, '\t') &&
            std::getline(fields, fileStamp, '\t') && std::getline(fields, path)) {
            entries_[key] = {FontFace{path, std::atoi(index.c_str())}, fileStamp};
        }
    }
}

std::optional<FontFace> FontLookupCache::find(const std::string& key) {
    if (!loaded_) {
        load();
    }
    auto it = entries_.find(key);
    // The font file is stamped again on every find; a deleted file stamps as "-" and never
    // matches.
    if (it == entries_.end() || stampOf(it->second.face.path) != it->second.fileStamp) {
        return std::nullopt;
    }
    return it->second.face;
}

void FontLookupCache::remember(const std::string& key, const FontFace& face) {
    if (!loaded_) {
        load();
    }
    // Replaces any older entry for the key, stamping the font file as it is now.
    entries_[key] = {face, stampOf(face.path)};
    changed_ = true;
}

void FontLookupCache::save() {
    if (!changed_ || file_.empty()) {
        return;
    }
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    // Runs in parallel each write their own file and rename it into place.
    const fs::path temporary =
        file_.string() + "." + std::to_string(std::random_device{}() & 0xFFFFFF);
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << kFormat << "\n" << configurationStamp_ << "\n";
        for (const auto& [key, entry] : entries_) {
            // Paths containing a newline are left out, since they would break the
            // one-entry-per-line format.
            if (entry.face.path.find('\n') == std::string::npos) {
                out << key << "\t" << entry.face.index << "\t" << entry.fileStamp << "\t"
                    << entry.face.path << "\n";
            }
        }
        // On a failed write the temporary file is removed and changed_ stays set, so a later save
        // tries again.
        if (!out.flush()) {
            out.close();
            fs::remove(temporary, ec);
            return;
        }
    }
    fs::rename(temporary, file_, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return;
    }
    // Cleared only after the rename succeeded.
    changed_ = false;
}

} // namespace cpdf
