// Where a save writes: a new temporary file beside the target that replaces it only once
// every byte is on the disk, so that a failed save leaves the previous file as it was.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The system calls through which a save reaches the disk. The program uses
// SYSTEM_FILE_OPS; tests put failing ones in their place.
struct FileOps {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};

extern const FileOps SYSTEM_FILE_OPS;

struct SaveTarget {
    int fd = -1;
    std::string path;       // the file that is to hold the scene
    std::string temp_path;  // the file being written; empty when writing into path itself
    bool sync = true;       // false for a device or a pipe, which has nothing to flush
};

// Opens a file to write the scene of name into: a new temporary file in the target's
// folder (with the mode of the file it replaces, or that of a new file). The file itself
// is written, emptied first, where it has other names that a rename would cut off or
// where no temporary can be made beside it; so are a device and a pipe, which have no
// previous contents to protect. False when it cannot be opened, as an open for writing
// would fail (a folder, a file or folder without write permission, a missing folder),
// and for a link, which is never written through (errno ELOOP).
bool save_target_open(const char* name, SaveTarget& target);
// Writes all bytes, going on after short writes.
bool save_target_write(SaveTarget& target, const uint8_t* data, size_t size, const FileOps& ops);
// Flushes the file to the disk, closes it and renames it over the target, unless a link
// or anything but a regular file has taken the target's name meanwhile. False after any
// failure, which leaves the target untouched and the temporary file removed.
bool save_target_commit(SaveTarget& target, const FileOps& ops);
// Closes the file and removes the temporary file after a failed write.
void save_target_abandon(SaveTarget& target);
