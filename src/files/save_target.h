// The one way the programs put a file on the disk: a new temporary file beside the
// target that replaces it only once every byte is on the disk, so that a failed write
// leaves the previous file as it was. Scene saves, the kept scene, screenshots, GIF
// recordings and the converter's files all go through here.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The system calls through which a write reaches the disk. The programs use
// SYSTEM_FILE_OPS; tests put failing ones in their place.
struct FileOps {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
    // posix_fallocate's contract: 0 or an error number, errno untouched.
    int (*reserve)(int fd, off_t offset, off_t length);
};

extern const FileOps SYSTEM_FILE_OPS;

struct SaveTarget {
    int fd = -1;
    std::string path;       // the file that is to hold the bytes
    std::string temp_path;  // the file being written; empty when writing into path itself
    bool sync = true;       // false for a device or a pipe, which has nothing to flush
    bool in_place = false;  // path itself, whose old bytes stay until the new size is reserved
};

// Opens a file to write the bytes of name into: a new temporary file in the target's
// folder (with the mode of the file it replaces, or that of a new file). The file itself
// is written where it has other names that a rename would cut off or where no temporary
// can be made beside it; so are a device and a pipe, which have no previous contents to
// protect. False when it cannot be opened, as an open for writing would fail (a folder,
// a file or folder without write permission, a missing folder), and for a link, which
// is never written through (errno ELOOP).
bool save_target_open(const char* name, SaveTarget& target);
// As save_target_open, but never into the file itself: for a writer that streams its
// bytes and cannot tell their number first.
bool save_target_open_replacing(const char* name, SaveTarget& target);
// Writes the whole file, going on after short writes. A file written in place first
// gets the room for all of it, and only then are its old bytes overwritten and its old
// end cut off: where the room cannot be had the file is untouched (errno ENOSPC, EFBIG).
bool save_target_write(SaveTarget& target, const uint8_t* data, size_t size, const FileOps& ops);
// Flushes the file to the disk, closes it and renames it over the target, unless a link
// or anything but a regular file has taken the target's name meanwhile. False after any
// failure, which leaves the target untouched and the temporary file removed; errno
// tells why.
bool save_target_commit(SaveTarget& target, const FileOps& ops);
// Closes the file and removes the temporary file after a failed write.
void save_target_abandon(SaveTarget& target);

// Whether a writer may write into the target itself where it must (save_target_open),
// or always replaces it (save_target_open_replacing).
enum class InPlace : bool { Allowed, Never };
// The whole of open, write and commit for bytes already in memory. False with the
// reason in why (as file_error_text gives it); the target is then as it was.
bool write_file_replacing(const std::string& path, const uint8_t* data, size_t size, std::string& why,
                          const FileOps& ops = SYSTEM_FILE_OPS, InPlace in_place = InPlace::Allowed);
