// Keeping the scene as the user works, in one file of the run's own.
#include "app/scene_keeper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "app/kept_files.h"
#include "files/folders.h"
#include "files/safe_file.h"
#include "io/kept_scene.h"
#include "io/scene_writer.h"
#include "scene/body_store.h"

SceneKeeper::SceneKeeper(std::string folder, time_t started, pid_t pid, const FileOps& ops)
    : folder_(std::move(folder)), started_(started), pid_(pid), ops_(ops) {}

void SceneKeeper::at_wait(Clock::time_point now) {
    if (now < next_look_) return;
    next_look_ = now + KEEP_INTERVAL;
    keep_now();
}

SceneKeeper::Kept SceneKeeper::keep_now() {
    // A cleared scene is no scene to keep: the last one kept stays.
    if (scene_state.table.body_count == 0) return holds_scene_ ? Kept::Cleared : Kept::Nothing;
    const std::vector<uint8_t> bytes = encode_scene();
    const ScenePrint print = scene_print(bytes);
    if (print == kept_scene_state.in_file) {
        discard_file();
        return Kept::Nothing;
    }
    if (holds_scene_ && print == kept_scene_state.kept) return Kept::Scene;
    if (!write(bytes)) return Kept::Failed;
    kept_scene_state.kept = print;
    holds_scene_ = true;
    remove_old_kept_files(folder_, KEPT_RUNS, path_);
    return Kept::Scene;
}

void SceneKeeper::at_end() {
    // The end's own message gives the reason of a failure.
    ending_ = true;
    switch (keep_now()) {
    case Kept::Nothing:
        return;
    case Kept::Scene:
        std::fprintf(stderr, "kestrovarinda: the changed scene was not saved; it is kept in %s\n", path_.c_str());
        break;
    case Kept::Cleared:
        std::fprintf(stderr,
                     "kestrovarinda: the scene was cleared without being saved; the last scene before that is "
                     "kept in %s\n",
                     path_.c_str());
        break;
    case Kept::Failed:
        std::fprintf(stderr, "kestrovarinda: the changed scene was not saved, and it could not be kept (%s)\n",
                     failure_.c_str());
        if (!holds_scene_) return;
        std::fprintf(stderr, "kestrovarinda: an earlier state of it is kept in %s\n", path_.c_str());
        break;
    }
    std::fprintf(stderr, "kestrovarinda: to open it again: kestrovarinda --recover, or kestrovarinda %s\n",
                 shell_word(path_).c_str());
}

std::string shell_word(const std::string& path) {
    if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+") ==
        std::string::npos) {
        return path;
    }
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void SceneKeeper::adopt(const std::string& path) {
    path_ = path;
    holds_scene_ = true;
    // The scene is in no file but this one, which a save of it makes unneeded.
    kept_scene_state.kept = kept_scene_state.in_file;
    reset_in_file_print();
}

// A name where something else stands (a folder, a pipe, a link, another's file) is
// passed over, never followed, moved or replaced.
bool SceneKeeper::choose_path() {
    if (!path_.empty() && may_replace(path_)) return true;
    for (;; ++attempt_) {
        const std::string name = kept_file_name(folder_, started_, pid_, attempt_);
        if (name == path_) continue;
        struct stat info {};
        if (::lstat(name.c_str(), &info) == 0) continue;
        if (errno != ENOENT) return false;
        path_ = name;
        return true;
    }
}

bool SceneKeeper::write(const std::vector<uint8_t>& bytes) {
    if (folder_.empty()) {
        report_failure("with no home folder there is no place for it");
        return false;
    }
    // The state folder is the user's own.
    if (!make_folders(folder_, 0700) || !choose_path()) {
        report_failure(folder_ + ": " + file_error_text(errno));
        return false;
    }
    std::string why;
    if (!write_file_replacing(path_, bytes.data(), bytes.size(), why, ops_, InPlace::Never)) {
        report_failure(path_ + ": " + why);
        return false;
    }
    failure_.clear();
    return true;
}

// The user saved the scene as it is: the run's copy is no longer needed.
void SceneKeeper::discard_file() {
    failure_.clear();
    if (path_.empty()) return;
    if (holds_scene_ && may_replace(path_)) ::unlink(path_.c_str());
    holds_scene_ = false;
    kept_scene_state.kept = kept_scene_state.in_file;
}

// Said once for each new reason, not at every wait.
void SceneKeeper::report_failure(const std::string& why) {
    if (why == failure_) return;
    failure_ = why;
    if (ending_) return;
    std::fprintf(stderr, "kestrovarinda: the scene could not be kept in its file: %s\n", why.c_str());
}
