// Creating, filling and putting in place the file of a save.
#include "io/save_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

ssize_t system_write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int system_fsync(int fd) { return ::fsync(fd); }
int system_rename(const char* from, const char* to) { return std::rename(from, to); }

// The mode an open for writing gives a new file: 0666 less the umask, which can only be
// read by setting it.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A link to a regular file stays a link: the file it names is the one replaced.
std::string resolved_path(const char* name) {
    struct stat link_info;
    if (::lstat(name, &link_info) != 0 || !S_ISLNK(link_info.st_mode)) return name;
    char resolved[PATH_MAX];
    if (::realpath(name, resolved) == nullptr) return name;
    return resolved;
}

// A device, a pipe or a dangling link is written directly, as it has no contents that a
// failed save could destroy (the file the link names is made new). A pipe without a
// reader is refused at once instead of waited for.
bool open_in_place(const char* name, int flags, SaveTarget& target) {
    target.fd = ::open(name, O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC | flags, 0666);
    if (target.fd < 0) return false;
    ::fcntl(target.fd, F_SETFL, ::fcntl(target.fd, F_GETFL) & ~O_NONBLOCK);
    struct stat info;
    target.path = name;
    target.temp_path.clear();
    // Only a file on a disk can be flushed; a device or a pipe refuses fsync.
    target.sync = ::fstat(target.fd, &info) == 0 && S_ISREG(info.st_mode);
    return true;
}

// Gives the new file the owner of the one it replaces. Only root may give a file away;
// for anyone else the new file stays their own, which is no failure.
void keep_owner(int fd, const struct stat& replaced) {
    [[maybe_unused]] const int result = ::fchown(fd, replaced.st_uid, replaced.st_gid);
}

// mkstemp picks a name nobody else has and opens it exclusively, so the save can never
// be led into another file. Its mode 0600 then becomes that of the file it replaces
// (with that file's owner, where the user may give it), or that of a new file.
bool open_temporary(const std::string& path, const struct stat* replaced, SaveTarget& target) {
    std::string pattern = folder_of(path) + "/.kv-save-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    if (replaced != nullptr) keep_owner(fd, *replaced);
    const mode_t mode = replaced != nullptr ? replaced->st_mode & 07777 : new_file_mode();
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    }
    target.fd = fd;
    target.path = path;
    target.temp_path = pattern;
    target.sync = true;
    return true;
}

// Makes the rename itself durable; a folder that cannot be flushed is no failure.
void sync_folder(const std::string& path) {
    const int fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

const FileOps SYSTEM_FILE_OPS = {system_write, system_fsync, system_rename};

bool save_target_open(const char* name, SaveTarget& target) {
    struct stat info;
    if (::stat(name, &info) != 0) {
        if (errno != ENOENT) return false;
        struct stat link_info;
        if (::lstat(name, &link_info) == 0) return open_in_place(name, O_CREAT, target);
        return open_temporary(name, nullptr, target);
    }
    if (!S_ISREG(info.st_mode)) return open_in_place(name, 0, target);
    // A file the user may not write is not replaced behind its back.
    if (::access(name, W_OK) != 0) return false;
    return open_temporary(resolved_path(name), &info, target);
}

bool save_target_write(SaveTarget& target, const uint8_t* data, size_t size, const FileOps& ops) {
    while (size > 0) {
        const ssize_t n = ops.write(target.fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool save_target_commit(SaveTarget& target, const FileOps& ops) {
    const bool synced = !target.sync || ops.fsync(target.fd) == 0;
    const bool closed = ::close(target.fd) == 0;
    target.fd = -1;
    if (!synced || !closed) {
        save_target_abandon(target);
        return false;
    }
    if (target.temp_path.empty()) return true;
    if (ops.rename(target.temp_path.c_str(), target.path.c_str()) != 0) {
        save_target_abandon(target);
        return false;
    }
    target.temp_path.clear();
    sync_folder(target.path);
    return true;
}

void save_target_abandon(SaveTarget& target) {
    if (target.fd >= 0) ::close(target.fd);
    target.fd = -1;
    if (!target.temp_path.empty()) ::unlink(target.temp_path.c_str());
    target.temp_path.clear();
}
