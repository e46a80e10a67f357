// Numbered screenshots that never overwrite: each name is claimed before it is written.
#include "platform/sdl/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/png_io.h"

namespace {

constexpr int MAX_NUMBER = 99999;

std::string numbered_name(const std::string& folder, int number, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "kestrovarinda-%04d%s", number, extension);
    return folder + "/" + name;
}

enum class Claim { Taken, Exists, Failed };

// Creates the file empty, and only if nobody has it yet.
Claim claim(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return Claim::Taken;
    }
    return errno == EEXIST ? Claim::Exists : Claim::Failed;
}

bool write_over_claimed(const std::string& path, const std::string& temporary) {
    if (png_write_screen(temporary) && std::rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    std::remove(temporary.c_str());
    std::remove(path.c_str());
    return false;
}

}  // namespace

std::string claim_numbered_file(const std::string& folder, const char* extension) {
    for (int number = 1; number <= MAX_NUMBER; ++number) {
        const std::string path = numbered_name(folder, number, extension);
        const Claim result = claim(path);
        if (result == Claim::Exists) continue;
        return result == Claim::Taken ? path : "";
    }
    return "";
}

std::string temporary_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name_at) + "." + path.substr(name_at) + ".part";
}

std::string write_numbered_screenshot(const std::string& folder) {
    const std::string path = claim_numbered_file(folder, ".png");
    if (path.empty()) return "";
    return write_over_claimed(path, temporary_name(path)) ? path : "";
}
