// Numbered screenshots that never overwrite: each name is claimed before it is written.
#include "platform/sdl/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "files/png_io.h"
#include "files/safe_file.h"

namespace {

constexpr int MAX_NUMBER = 99999;

std::string numbered_name(const std::string& folder, int number, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "kestrovarinda-%04d%s", number, extension);
    return folder + "/" + name;
}

enum class Claim { Taken, Exists, Failed };

// Creates the file empty, and only if nobody has it yet: a file or a link already at
// the name, even one that leads nowhere, leaves it to its owner.
Claim claim(const std::string& path) {
    const int fd = create_new_file(path);
    if (fd >= 0) {
        ::close(fd);
        return Claim::Taken;
    }
    return errno == EEXIST || errno == ELOOP ? Claim::Exists : Claim::Failed;
}

}  // namespace

std::string claim_numbered_file(const std::string& folder, const char* extension, std::string& why) {
    for (int number = 1; number <= MAX_NUMBER; ++number) {
        std::string path = numbered_name(folder, number, extension);
        const Claim result = claim(path);
        if (result == Claim::Exists) continue;
        if (result == Claim::Taken) return path;
        why = file_error_text(errno);
        return "";
    }
    why = "every number up to " + std::to_string(MAX_NUMBER) + " is taken";
    return "";
}

std::string claim_numbered_file(const std::string& folder, const char* extension) {
    std::string why;
    return claim_numbered_file(folder, extension, why);
}

namespace {

SvgScreenWriter svg_writer = nullptr;

// A writer of the screen into a file, false with the reason in why.
using ScreenWriter = bool (*)(const std::string& path, std::string& why);

// Claims the next free number for extension in folder and writes the screen there with
// write; a failed write leaves no file behind.
std::string write_numbered(const std::string& folder, const char* extension, ScreenWriter write,
                           std::string& why) {
    std::string path = claim_numbered_file(folder, extension, why);
    if (path.empty()) return "";
    if (write(path, why)) return path;
    std::remove(path.c_str());
    return "";
}

bool write_png(const std::string& path, std::string& why) { return png_write_screen(path, why); }

}  // namespace

std::string write_numbered_screenshot(const std::string& folder, std::string& why) {
    return write_numbered(folder, ".png", write_png, why);
}

void set_svg_screen_writer(SvgScreenWriter writer) { svg_writer = writer; }

std::string write_numbered_svg(const std::string& folder, std::string& why) {
    if (svg_writer == nullptr) {
        why = "no SVG writer";
        return "";
    }
    return write_numbered(folder, ".svg", svg_writer, why);
}

std::string write_numbered_screenshot(const std::string& folder) {
    std::string why;
    return write_numbered_screenshot(folder, why);
}
