// Creating, filling and putting in place the file of a save.
#include "io/save_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/safe_file.h"

namespace {

ssize_t system_write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int system_fsync(int fd) { return ::fsync(fd); }
int system_rename(const char* from, const char* to) { return std::rename(from, to); }

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A device or a pipe is written directly, as it has no contents that a failed save could
// destroy. A pipe without a reader is refused at once instead of waited for.
bool open_device(const char* name, SaveTarget& target) {
    target.fd = ::open(name, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (target.fd < 0) return false;
    ::fcntl(target.fd, F_SETFL, ::fcntl(target.fd, F_GETFL) & ~O_NONBLOCK);
    target.path = name;
    target.temp_path.clear();
    target.sync = false;
    return true;
}

// The file itself, emptied, where a rename would do harm (other names of the file
// would keep the old scene) or cannot be done (the folder takes no new file). It must
// still be the regular file that was looked at: no link, nothing put in its place.
bool open_in_place(const char* name, const struct stat& looked_at, SaveTarget& target) {
    const int fd = ::open(name, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == looked_at.st_dev &&
                      info.st_ino == looked_at.st_ino;
    if (!same || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    target.fd = fd;
    target.path = name;
    target.temp_path.clear();
    target.sync = true;
    return true;
}

// Gives the new file the owner of the one it replaces. Only root may give a file away;
// for anyone else the new file stays their own, which is no failure.
void keep_owner(int fd, const struct stat& replaced) {
    [[maybe_unused]] const int result = ::fchown(fd, replaced.st_uid, replaced.st_gid);
}

// The temporary gets a name nobody else has and is created exclusively, so the save can
// never be led into another file. A new file keeps the mode the umask gives it; one that
// replaces another gets that file's mode (and its owner, where the user may give it).
bool open_temporary(const std::string& path, const struct stat* replaced, SaveTarget& target) {
    std::string temp_path;
    const int fd = create_temporary_beside(path, temp_path);
    if (fd < 0) return false;
    if (replaced != nullptr) {
        keep_owner(fd, *replaced);
        if (::fchmod(fd, replaced->st_mode & 07777) != 0) {
            ::close(fd);
            ::unlink(temp_path.c_str());
            return false;
        }
    }
    target.fd = fd;
    target.path = path;
    target.temp_path = temp_path;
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
    struct stat info {};
    if (::lstat(name, &info) != 0) return errno == ENOENT && open_temporary(name, nullptr, target);
    // A link is never written through nor replaced: it may have been planted to lead
    // the save into another file.
    if (S_ISLNK(info.st_mode)) {
        errno = ELOOP;
        return false;
    }
    if (!S_ISREG(info.st_mode)) return open_device(name, target);
    // A file the user may not write is not replaced behind its back.
    if (::access(name, W_OK) != 0) return false;
    if (info.st_nlink > 1) return open_in_place(name, info, target);
    if (open_temporary(name, &info, target)) return true;
    // Only a folder that refuses new files sends the save into the file itself: a full
    // disk would refuse its bytes there too, after the old ones are gone.
    return (errno == EACCES || errno == EPERM) && open_in_place(name, info, target);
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
    if (!may_replace(target.path) || ops.rename(target.temp_path.c_str(), target.path.c_str()) != 0) {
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
