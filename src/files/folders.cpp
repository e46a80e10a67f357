// Folders made one level at a time from the top, as mkdir -p does, and the XDG folders.
#include "files/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

// Creates folder paths and finds the user's base folders from the environment. Relative values of
// the variables count as unset, so xdg_folder falls back from its variable to home_folder, then to
// "".
bool make_folders(const std::string& path, mode_t mode) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // For "/a/b" this makes "/a", then "/a/b". EEXIST passes for files too, so the stat below
    // decides whether a folder is really there.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (!folder.empty() && ::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

std::string home_folder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? home : "";
}

std::string xdg_folder(const char* variable, const char* under_home) {
    const char* named = std::getenv(variable);
    if (named != nullptr && named[0] == '/') return named;
    const std::string home = home_folder();
    return home.empty() ? "" : home + under_home;
}
