// Finding, naming and clearing away the kept scenes of earlier runs.
#include "app/kept_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "files/folders.h"
#include "files/safe_file.h"
#include "io/scene_codec.h"

namespace {

constexpr const char* PREFIX = "unsaved";
constexpr const char* EXTENSION = ".3d";
// A temporary that has not been written for this long belongs to no write in progress.
constexpr time_t STRAY_AGE = 60;

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool is_kept_name(const std::string& name) {
    return name.compare(0, std::strlen(PREFIX), PREFIX) == 0 && ends_with(name, EXTENSION);
}

// The process in "unsaved-DATE-TIME-PID.3d" or "unsaved-DATE-TIME-PID-N.3d"; 0 for any
// other name.
pid_t pid_in_name(const std::string& name) {
    int date = 0, time = 0, pid = 0;
    if (std::sscanf(name.c_str(), "unsaved-%8d-%6d-%d", &date, &time, &pid) != 3 || pid <= 0) return 0;
    return static_cast<pid_t>(pid);
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) names.emplace_back(entry->d_name);
    return names;
}

// The body count of a scene file's header, read without waiting on anything.
int header_bodies(const std::string& path) {
    std::string why;
    const int fd = open_regular_for_reading(path, why);
    if (fd < 0) return -1;
    uint8_t header[4];
    const bool read = ::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
    ::close(fd);
    if (!read || header[0] != SCENE_MAGIC_0 || header[1] != SCENE_MAGIC_1) return -1;
    return get_i16(header + 2);
}

// when in the local time, as format (of strftime, under 32 characters) writes it.
std::string local_time_text(time_t when, const char* format) {
    tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

}  // namespace

std::string kept_scenes_folder() {
    const std::string state = xdg_folder("XDG_STATE_HOME", "/.local/state");
    return state.empty() ? "" : state + "/kestrovarinda";
}

std::string kept_file_name(const std::string& folder, time_t started, pid_t pid, int attempt) {
    std::string name = folder + "/" + PREFIX + "-" + local_time_text(started, "%Y%m%d-%H%M%S") + "-" + std::to_string(pid);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + EXTENSION;
}

std::vector<KeptFile> list_kept_files(const std::string& folder) {
    std::vector<KeptFile> files;
    for (const std::string& name : folder_names(folder)) {
        if (!is_kept_name(name)) continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        files.push_back(KeptFile{path, info.st_mtime, pid_in_name(name), header_bodies(path)});
    }
    std::sort(files.begin(), files.end(), [](const KeptFile& a, const KeptFile& b) {
        return a.written != b.written ? a.written > b.written : a.path > b.path;
    });
    return files;
}

bool run_may_be_alive(pid_t pid) {
#ifdef __EMSCRIPTEN__
    // A page has no other processes to ask about: the runs of earlier visits have ended.
    (void)pid;
    return false;
#else
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
#endif
}

void remove_old_kept_files(const std::string& folder, size_t keep, const std::string& own_path) {
    const std::vector<KeptFile> files = list_kept_files(folder);
    for (size_t i = keep; i < files.size(); ++i) {
        const KeptFile& file = files[i];
        if (file.path == own_path || (file.pid != ::getpid() && run_may_be_alive(file.pid))) continue;
        ::unlink(file.path.c_str());
    }
}

void remove_stray_temporaries(const std::string& folder, time_t now) {
    for (const std::string& name : folder_names(folder)) {
        // A temporary of the writer: ".unsaved-....3d.XXXXXX".
        if (!is_kept_name(target_of_temporary(name))) continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (now - info.st_mtime < STRAY_AGE || run_may_be_alive(pid_in_name(name.substr(1)))) continue;
        ::unlink(path.c_str());
    }
}

std::string shown_time(time_t when) { return local_time_text(when, "%Y-%m-%d %H:%M"); }
