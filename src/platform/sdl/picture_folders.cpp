// The pictures folder as the XDG user directories describe it.
#include "platform/sdl/picture_folders.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "files/folders.h"
#include "files/safe_file.h"

namespace {

// user-dirs.dirs holds a few lines; anything longer is no such file.
constexpr size_t USER_DIRS_MAX_BYTES = 64 * 1024;

// getenv gives null for an unset variable, which a std::string cannot be built from; unset and
// empty both come back as "".
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path, as xdg-user-dirs writes it.
std::string from_user_dirs(const std::string& home) {
    const std::string config = xdg_folder("XDG_CONFIG_HOME", "/.config");
    if (config.empty()) return "";
    // A pipe, a device or an endless file there must not hold up the screenshot.
    std::vector<uint8_t> bytes;
    std::string why;
    if (!read_regular_file(config + "/user-dirs.dirs", USER_DIRS_MAX_BYTES, bytes, why)) return "";
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    const std::string key = "XDG_PICTURES_DIR=\"";
    for (std::string line; std::getline(file, line);) {
        // The prefix test comes first, so back() is never called on an empty line.
        if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With home /home/u, "$HOME/Bilder" loses its first five characters and becomes
        // /home/u/Bilder. Without a home the value turns empty, fails the next test, and the
        // search goes on.
        if (value.compare(0, 5, "$HOME") == 0) value = home.empty() ? "" : home + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return "";
}

}  // namespace

std::string pictures_folder() {
    std::string named = environment("XDG_PICTURES_DIR");
    // A relative path is passed over as if the variable were unset, and user-dirs.dirs is asked
    // next.
    if (!named.empty() && named[0] == '/') return named;
    const std::string home = home_folder();
    std::string listed = from_user_dirs(home);
    if (!listed.empty()) return listed;
    return home.empty() ? "" : home + "/Pictures";
}

std::vector<std::string> picture_folders() {
    std::vector<std::string> folders{"."};
    const std::string pictures = pictures_folder();
    if (!pictures.empty()) folders.push_back(pictures);
    return folders;
}

// An empty path from attempt means failure and moves on to the next folder; the first non-empty
// one ends the loop. On success why may still hold the reasons of earlier folders, so callers must
// judge by the returned path.
std::string write_in_first_folder(const std::vector<std::string>& folders,
                                  const std::function<std::string(const std::string&, std::string&)>& attempt,
                                  std::string& why) {
    why.clear();
    for (const std::string& folder : folders) {
        std::string reason;
        std::string path;
        if (!make_folders(folder, 0755)) {
            // errno has to be read before another call can change it.
            reason = file_error_text(errno);
        } else {
            path = attempt(folder, reason);
            if (!path.empty()) return path;
        }
        // Two failures read like ".: reason; /home/u/Pictures: reason".
        if (!why.empty()) why += "; ";
        why += folder + ": " + reason;
    }
    return "";
}

std::string shown_name(const std::string& path) { return path.compare(0, 2, "./") == 0 ? path.substr(2) : path; }
