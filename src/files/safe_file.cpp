// Reading regular files only, and writing through new files that nobody else can have
// opened first.
#include "files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Tries this many fresh names before a folder full of them counts as a failure.
constexpr int TEMPORARY_TRIES = 100;

// Shared by random_suffix, which makes the names, and target_of_temporary, which takes them apart;
// both must agree on it.
constexpr size_t SUFFIX_LENGTH = 6;

std::string random_suffix() {
    static std::mt19937 generator{std::random_device{}()};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Both ends are included: 62 letters and digits plus the NUL make 63, so the last index is 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    std::string suffix(SUFFIX_LENGTH, 'x');
    for (char& c : suffix) c = letters[pick(generator)];
    return suffix;
}

}  // namespace

// Returns a descriptor that the caller closes, or -1 with why and errno set.
int open_regular_for_reading(const std::string& path, std::string& why) {
    // O_NONBLOCK keeps the open of a pipe without a writer from waiting for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? "it is a folder" : "not a regular file";
        ::close(fd);
        // Set after the close, which may change errno itself.
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int create_new_file(const std::string& path) {
    // O_EXCL makes the open fail with EEXIST when anything has the name, even a dangling link. The
    // umask reduces 0666.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

std::string target_of_temporary(const std::string& name) {
    // The shortest name has nine characters: a dot, one of the target's, a dot and the suffix.
    // ".out.gif.Ab3dE9" gives "out.gif".
    if (name.size() < SUFFIX_LENGTH + 3 || name[0] != '.' || name[name.size() - SUFFIX_LENGTH - 1] != '.') return "";
    return name.substr(1, name.size() - SUFFIX_LENGTH - 2);
}

int create_temporary_beside(const std::string& path, std::string& temp_path) {
    const size_t slash = path.rfind('/');
    const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    // "dir/a.png" gives "dir/.a.png." before the suffix. Staying in the same folder lets a rename
    // put the file in place.
    const std::string stem = path.substr(0, name_at) + "." + path.substr(name_at) + ".";
    for (int attempt = 0; attempt < TEMPORARY_TRIES; ++attempt) {
        temp_path = stem + random_suffix();
        const int fd = create_new_file(temp_path);
        // Only a taken name is worth another try; other errors would come back each time.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool may_replace(const std::string& path) {
    struct stat info {};
    // lstat looks at the link itself, where stat would report the file behind it. A missing name
    // may be used.
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    if (S_ISREG(info.st_mode)) return true;
    // ELOOP is the code that file_error_text words as a link.
    errno = S_ISLNK(info.st_mode) ? ELOOP : EEXIST;
    return false;
}

std::string file_error_text(int code) {
    return code == ELOOP ? "it is a link, which is not written through" : std::strerror(code);
}

bool read_regular_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes, std::string& why) {
    const int fd = open_regular_for_reading(path, why);
    if (fd < 0) return false;
    struct stat info {};
    ::fstat(fd, &info);
    bytes.clear();
    // The size is only a hint for the reservation, since the file may change while it is read; the
    // loop enforces the limit.
    bytes.reserve(std::min(static_cast<size_t>(info.st_size), max_bytes));
    uint8_t buffer[65536];
    bool ok = true;
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = file_error_text(errno);
            ok = false;
        }
        if (n <= 0) break;
        // Checked before the bytes are added, so the vector never exceeds max_bytes; a file of
        // exactly that size passes.
        if (bytes.size() + static_cast<size_t>(n) > max_bytes) {
            why = "larger than " + std::to_string(max_bytes >> 20) + " MiB";
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return ok;
}
