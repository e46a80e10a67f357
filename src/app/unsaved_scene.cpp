// Keeping the unsaved scene through the program's own scene writer, so that the file is
// complete or not there at all.
#include "app/unsaved_scene.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/kept_scene.h"
#include "io/scene_writer.h"
#include "files/folders.h"

namespace {

// Saves a scene that would otherwise be lost at exit, and prints the command that opens it again.
// The path is built from the state folder, the folder is made, an older kept file is moved aside,
// and only then is the new one written. A step that fails reports its reason on standard error and
// ends the attempt.
constexpr const char* FOLDER = "/kestrovarinda";
constexpr const char* FILE_NAME = "/unsaved.3d";
constexpr const char* PREVIOUS_NAME = "/unsaved-previous.3d";

// The path as a shell command line takes it.
std::string shell_word(const std::string& path) {
    if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+") ==
        std::string::npos) {
        return path;
    }
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's.3d becomes 'it'\''s.3d'.
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void report_failure(const std::string& path, int error) {
    std::fprintf(stderr, "kestrovarinda: the changed scene was not saved, and it could not be kept in %s: %s\n",
                 path.c_str(), std::strerror(error));
}

}  // namespace

std::string unsaved_scene_path() {
    const std::string home = xdg_folder("XDG_STATE_HOME", "/.local/state");
    return home.empty() ? "" : home + FOLDER + FILE_NAME;
}

void keep_unsaved_scene() {
    if (!scene_changed_since_kept()) return;
    const std::string path = unsaved_scene_path();
    if (path.empty()) {
        std::fprintf(stderr, "kestrovarinda: the changed scene was not saved, and with no HOME it cannot be kept\n");
        return;
    }
    const std::string folder = path.substr(0, path.rfind('/'));
    // The state folder is the user's own.
    if (!make_folders(folder, 0700)) {
        report_failure(path, errno);
        return;
    }
    const std::string previous = folder + PREVIOUS_NAME;
    // The rename replaces an older previous file, so at most two scenes remain. ENOENT only means
    // that nothing was kept before.
    if (std::rename(path.c_str(), previous.c_str()) != 0 && errno != ENOENT) {
        report_failure(path, errno);
        return;
    }
    // Cleared so that a value left by the rename, such as ENOENT, is not reported as the reason
    // for a failed save; EIO stands in when none is set.
    errno = 0;
    if (save_scene(path.c_str()) != SAVE_OK) {
        report_failure(path, errno != 0 ? errno : EIO);
        return;
    }
    std::fprintf(stderr,
                 "kestrovarinda: the changed scene was not saved; it is kept in %s\n"
                 "kestrovarinda: to open it again: kestrovarinda %s\n",
                 path.c_str(), shell_word(path).c_str());
}
