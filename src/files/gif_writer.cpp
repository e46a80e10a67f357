// Animated GIF files through giflib: the header and its loop, then one frame per
// changed picture, each holding only the rectangle that changed.
#include "files/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/palette.h"
#include "files/safe_file.h"
#include "files/save_target.h"

namespace {

// The palette's colours have eight bits a primary.
constexpr int COLOR_RESOLUTION = 8;
constexpr int MAX_SIDE = 65535;

struct Rect {
    int left, top, width, height;
};

bool row_differs(const uint8_t* a, const uint8_t* b, int width) { return std::memcmp(a, b, width) != 0; }

// The smallest rectangle that holds every pixel in which a and b differ. A frame
// cannot be empty, so two equal pictures give the top left pixel.
Rect changed_rect(const uint8_t* a, const uint8_t* b, int width, int height) {
    int top = 0, bottom = height - 1;
    while (top < height && !row_differs(a + top * width, b + top * width, width)) ++top;
    if (top == height) return Rect{0, 0, 1, 1};
    while (!row_differs(a + bottom * width, b + bottom * width, width)) --bottom;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < width; ++x) {
            if (a[y * width + x] == b[y * width + x]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

// The file is written through a save target: a temporary beside its name, renamed into
// place when it is closed, so that a failure leaves no part of a GIF behind and a
// planted link is never written through; only a device or a pipe is written directly.
// giflib would create a file readable by its owner only; a picture is for everyone the
// umask lets see.
GifFileType* create_file(const std::string& path, SaveTarget& target) {
    if (!save_target_open_replacing(path.c_str(), target)) return nullptr;
    // giflib closes the descriptor it is given, so the commit keeps one of its own.
    const int gif_fd = ::dup(target.fd);
    int error = 0;
    GifFileType* gif = gif_fd < 0 ? nullptr : EGifOpenFileHandle(gif_fd, &error);
    if (gif == nullptr) {
        if (gif_fd >= 0) ::close(gif_fd);
        save_target_abandon(target);
    }
    return gif;
}

// The screen's palette as the file's global colour table.
bool put_screen(GifFileType* gif, int width, int height) {
    GifColorType colors[PALETTE_SIZE];
    for (int i = 0; i < PALETTE_SIZE; ++i) colors[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
    ColorMapObject* map = GifMakeMapObject(PALETTE_SIZE, colors);
    if (map == nullptr) return false;
    EGifSetGifVersion(gif, true);
    const bool ok = EGifPutScreenDesc(gif, width, height, COLOR_RESOLUTION, 0, map) != GIF_ERROR;
    GifFreeMapObject(map);
    return ok;
}

// The application extension that viewers read as "play the frames for ever".
bool put_endless_loop(GifFileType* gif) {
    static constexpr char name[] = "NETSCAPE2.0";
    // Sub-block 1 holds the number of repeats, 0 meaning no end.
    static constexpr GifByteType loop[3] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, 11, name) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, sizeof loop, loop) != GIF_ERROR &&
           EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

// Each frame stays in place under the next, which only paints what changed.
bool put_delay(GifFileType* gif, int delay) {
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_ERROR;
}

bool put_pixels(GifFileType* gif, const uint8_t* pixels, int width, Rect r) {
    if (EGifPutImageDesc(gif, r.left, r.top, r.width, r.height, false, nullptr) == GIF_ERROR) return false;
    // giflib masks the row it is given in place, so it gets a copy.
    std::vector<GifPixelType> row(static_cast<size_t>(r.width));
    for (int y = r.top; y < r.top + r.height; ++y) {
        const uint8_t* from = pixels + static_cast<size_t>(y) * width + r.left;
        for (int x = 0; x < r.width; ++x) row[x] = static_cast<GifPixelType>(from[x] & 0x0F);
        if (EGifPutLine(gif, row.data(), r.width) == GIF_ERROR) return false;
    }
    return true;
}

}  // namespace

struct GifWriter::File {
    GifFileType* gif = nullptr;
    SaveTarget target;
    int width = 0, height = 0, delay = 0;
    bool failed = false;
    int frames_written = 0;
    // The picture as the frames written so far leave it; empty before the first.
    std::vector<uint8_t> shown;
    // The newest picture, written once its delay is known.
    std::vector<uint8_t> waiting;
    int waiting_delay = 0;
    // The part of waiting_delay that the newest add gave it.
    int last_delay = 0;

    size_t size() const { return static_cast<size_t>(width) * height; }

    void write_waiting() {
        const Rect r = shown.empty() ? Rect{0, 0, width, height}
                                     : changed_rect(shown.data(), waiting.data(), width, height);
        if (!failed && !(put_delay(gif, waiting_delay) && put_pixels(gif, waiting.data(), width, r))) {
            failed = true;
        }
        ++frames_written;
        shown = waiting;
    }
};

GifWriter::GifWriter() = default;

GifWriter::~GifWriter() { close(); }

bool GifWriter::open(const std::string& path, int width, int height, int delay) {
    why_.clear();
    if (file_ || width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) return false;
    if (delay < 1 || delay > GIF_MAX_DELAY) return false;
    // A name the file could never be put at is refused before any picture is taken.
    SaveTarget target;
    errno = 0;
    GifFileType* gif = create_file(path, target);
    if (gif == nullptr) {
        why_ = errno == EISDIR ? "it is not a regular file" : file_error_text(errno != 0 ? errno : EIO);
        return false;
    }
    if (!put_screen(gif, width, height) || !put_endless_loop(gif)) {
        int error = 0;
        EGifCloseFile(gif, &error);
        save_target_abandon(target);
        why_ = "the file cannot be written";
        return false;
    }
    file_ = std::make_unique<File>();
    file_->gif = gif;
    file_->target = target;
    file_->width = width;
    file_->height = height;
    file_->delay = delay;
    return true;
}

void GifWriter::add(const uint8_t* pixels) {
    if (!file_) return;
    File& f = *file_;
    if (!f.waiting.empty()) {
        const bool same = std::memcmp(f.waiting.data(), pixels, f.size()) == 0;
        if (same && f.waiting_delay + f.delay <= GIF_MAX_DELAY) {
            f.waiting_delay += f.delay;
            f.last_delay = f.delay;
            return;
        }
        f.write_waiting();
    }
    f.waiting.assign(pixels, pixels + f.size());
    f.waiting_delay = f.delay;
    f.last_delay = f.delay;
}

void GifWriter::retime_last(int delay) {
    if (!file_ || file_->waiting.empty()) return;
    File& f = *file_;
    delay = std::clamp(delay, 1, GIF_MAX_DELAY);
    f.waiting_delay = std::min(f.waiting_delay - f.last_delay + delay, GIF_MAX_DELAY);
    f.last_delay = delay;
}

bool GifWriter::close() {
    if (!file_) return false;
    if (!file_->waiting.empty()) file_->write_waiting();
    int error = 0;
    errno = 0;
    const bool closed = EGifCloseFile(file_->gif, &error) != GIF_ERROR && !file_->failed;
    const int write_error = errno != 0 ? errno : ENOSPC;
    bool ok = false;
    if (closed) {
        ok = save_target_commit(file_->target, SYSTEM_FILE_OPS);
        if (!ok) why_ = file_error_text(errno);
    } else {
        save_target_abandon(file_->target);
        why_ = std::strerror(write_error);
    }
    file_.reset();
    return ok;
}

bool GifWriter::is_open() const { return file_ != nullptr; }

int GifWriter::frame_count() const {
    if (!file_) return 0;
    return file_->frames_written + (file_->waiting.empty() ? 0 : 1);
}
