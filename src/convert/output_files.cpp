// Reading the input file and writing the output files through save targets.
#include "convert/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/safe_file.h"

namespace {

std::string failure(const std::string& path, const char* what) {
    const int code = errno;
    return std::string(what) + " " + path + (code != 0 ? ": " + file_error_text(code) : std::string());
}

void abandon_all(std::vector<SaveTarget>& targets) {
    for (SaveTarget& target : targets) save_target_abandon(target);
}

}  // namespace

bool write_output_files(const std::vector<OutputFile>& files, const FileOps& ops, std::string& error) {
    std::vector<SaveTarget> targets(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        errno = 0;
        if (!save_target_open(files[i].path.c_str(), targets[i])) {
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
    const int fd = open_regular_for_reading(path, why);
    if (fd < 0) {
        error = "cannot read " + path + ": " + why;
        return false;
    }
    struct stat info {};
    ::fstat(fd, &info);
    bytes.clear();
    bytes.reserve(std::min(static_cast<size_t>(info.st_size), max_bytes));
    uint8_t buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = failure(path, "cannot read");
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<size_t>(n) > max_bytes) {
            ::close(fd);
            error = "cannot read " + path + ": larger than " + std::to_string(max_bytes >> 20) + " MiB";
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}
