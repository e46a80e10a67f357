// Creating, filling and putting in place the file of a save.
#include "files/save_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/safe_file.h"

namespace {

ssize_t system_write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int system_fsync(int fd) { return ::fsync(fd); }
int system_rename(const char* from, const char* to) { return std::rename(from, to); }
int system_reserve(int fd, off_t offset, off_t length) { return ::posix_fallocate(fd, offset, length); }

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
    target.in_place = false;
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
    if (!same) {
        ::close(fd);
        errno = EEXIST;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    target.fd = fd;
    target.path = name;
    target.temp_path.clear();
    target.sync = true;
    target.in_place = true;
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
    target.in_place = false;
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

const FileOps SYSTEM_FILE_OPS = {system_write, system_fsync, system_rename, system_reserve};

namespace {

bool open_target(const char* name, SaveTarget& target, InPlace in_place) {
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
    const bool may_go_in_place = in_place == InPlace::Allowed;
    if (info.st_nlink > 1 && may_go_in_place) return open_in_place(name, info, target);
    if (open_temporary(name, &info, target)) return true;
    // Only a folder that refuses new files sends the save into the file itself.
    return may_go_in_place && (errno == EACCES || errno == EPERM) && open_in_place(name, info, target);
}

bool write_bytes(int fd, const uint8_t* data, size_t size, const FileOps& ops) {
    while (size > 0) {
        const ssize_t n = ops.write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The room for every new byte is taken before the first old one is overwritten, so
// that a full disk refuses the save while the old scene is still whole.
bool reserve_room(int fd, size_t size, const FileOps& ops) {
    if (size == 0) return true;
    const int error = ops.reserve(fd, 0, static_cast<off_t>(size));
    // Where the file system can reserve nothing, the bytes are written as they come.
    if (error == 0 || error == EOPNOTSUPP) return true;
    errno = error;
    return false;
}

}  // namespace

bool save_target_open(const char* name, SaveTarget& target) { return open_target(name, target, InPlace::Allowed); }

bool save_target_open_replacing(const char* name, SaveTarget& target) {
    return open_target(name, target, InPlace::Never);
}

bool save_target_write(SaveTarget& target, const uint8_t* data, size_t size, const FileOps& ops) {
    if (!target.in_place) return write_bytes(target.fd, data, size, ops);
    if (!reserve_room(target.fd, size, ops)) return false;
    return ::lseek(target.fd, 0, SEEK_SET) == 0 && write_bytes(target.fd, data, size, ops) &&
           ::ftruncate(target.fd, static_cast<off_t>(size)) == 0;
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
    const int saved = errno;
    if (target.fd >= 0) ::close(target.fd);
    target.fd = -1;
    if (!target.temp_path.empty()) ::unlink(target.temp_path.c_str());
    target.temp_path.clear();
    errno = saved;
}

bool write_file_replacing(const std::string& path, const uint8_t* data, size_t size, std::string& why,
                          const FileOps& ops, InPlace in_place) {
    SaveTarget target;
    errno = 0;
    if (!open_target(path.c_str(), target, in_place)) {
        why = file_error_text(errno != 0 ? errno : EIO);
        return false;
    }
    if (!save_target_write(target, data, size, ops)) {
        why = file_error_text(errno != 0 ? errno : EIO);
        save_target_abandon(target);
        return false;
    }
    if (!save_target_commit(target, ops)) {
        why = file_error_text(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}
