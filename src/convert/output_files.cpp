// Reading the input file and writing the output files through save targets.
#include "convert/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/safe_file.h"

namespace {

// Saves the files in two passes over one list of save targets: the first opens and writes each,
// and the second commits them in order, so a failed open or write is met before the first commit.
// A failure at any step sets error through failure(), then hands the whole list to abandon_all.
// The message is built from errno, so errno is zeroed before each step to keep an older code out
// of it.
std::string failure(const std::string& path, const char* what) {
    const int code = errno;
    return std::string(what) + " " + path + (code != 0 ? ": " + file_error_text(code) : std::string());
}

void abandon_all(std::vector<SaveTarget>& targets) {
    // Takes in the targets not yet opened and those already committed, so save_target_abandon has
    // to accept both.
    for (SaveTarget& target : targets) save_target_abandon(target);
}

}  // namespace

bool write_output_files(const std::vector<OutputFile>& files, const FileOps& ops, std::string& error) {
    std::vector<SaveTarget> targets(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        errno = 0;
        if (!save_target_open(files[i].path.c_str(), targets[i])) {
            // The message comes before abandon_all, whose calls could change errno.
            error = failure(files[i].path, "cannot create");
            abandon_all(targets);
            return false;
        }
        errno = 0;
        if (!save_target_write(targets[i], files[i].bytes.data(), files[i].bytes.size(), ops)) {
            error = failure(files[i].path, "cannot write");
            abandon_all(targets);
            return false;
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        errno = 0;
        if (!save_target_commit(targets[i], ops)) {
            error = failure(files[i].path, "cannot write");
            abandon_all(targets);
            return false;
        }
    }
    return true;
}

bool read_input_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes, std::string& error) {
    // A pipe or a device could keep the read waiting or going for ever.
    std::string why;
    if (read_regular_file(path, max_bytes, bytes, why)) return true;
    error = "cannot read " + path + ": " + why;
    return false;
}
