// Opening files so that a planted link, a pipe or a device can neither redirect a write
// nor hold up a read. Whole files are written through files/save_target.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Opens a regular file for reading. A link the name goes through is followed, as a
// scene file may well be one; a folder, a pipe or a device is refused at once, without
// waiting for a writer. -1 with the reason in why ("No such file or directory", "it is
// a folder", "not a regular file").
int open_regular_for_reading(const std::string& path, std::string& why);

// Creates a new file of mode 0666 less the umask with O_EXCL | O_NOFOLLOW, so that no
// file or link already there is ever opened. -1 with errno set when it cannot.
int create_new_file(const std::string& path);

// Creates a temporary file with a fresh name beside path ("folder/.name.XXXXXX"),
// as create_new_file does; its name goes into temp_path.
int create_temporary_beside(const std::string& path, std::string& temp_path);
// The name of the file a temporary of create_temporary_beside named name stands for
// (".scene.3d.Ab3xYz" gives "scene.3d"), or "" when name is none.
std::string target_of_temporary(const std::string& name);

// True when a rename may put a file at path: nothing is there, or a regular file. A
// link, planted or not, is never replaced; errno is ELOOP for it.
bool may_replace(const std::string& path);

// The reason for an errno of these functions as a person reads it: a link refused
// (ELOOP) is named as such, anything else as strerror has it.
std::string file_error_text(int code);

// Reads a whole regular file, as open_regular_for_reading opens it, into bytes. False
// with the reason in why (that of the open, strerror's of a failed read, or "larger
// than N MiB" past max_bytes, which keeps an endless file from being read for ever).
bool read_regular_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes, std::string& why);
