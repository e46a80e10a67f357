// Test helper: reading animated GIFs back with giflib's DGifSlurp.
#include "gif_read.h"

#include <gif_lib.h>

#include <cstring>

namespace {

// The NETSCAPE2.0 block and its sub-block 1 with a repeat count of 0.
bool is_endless_loop(const ExtensionBlock* blocks, int count) {
    // Stops one short of the end because the repeat count sits in the block after the matching
    // one, so blocks[i + 1] must exist.
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock& b = blocks[i];
        if (b.Function != APPLICATION_EXT_FUNC_CODE || b.ByteCount != 11) continue;
        if (std::memcmp(b.Bytes, "NETSCAPE2.0", 11) != 0) continue;
        const ExtensionBlock& loop = blocks[i + 1];
        // The first match decides the answer. Bytes 1 and 2 hold the repeat count, low byte first,
        // and 0 means repeat without end.
        return loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
    }
    return false;
}

// Draws one image over the canvas; false when it does not fit the picture.
bool draw_image(const SavedImage& image, int width, int height, std::vector<uint8_t>& canvas) {
    const GifImageDesc& d = image.ImageDesc;
    if (d.Left < 0 || d.Top < 0 || d.Width < 1 || d.Height < 1) return false;
    // Edges may touch: in a picture 640 wide, Left 600 with Width 40 fits, and Width 41 is
    // refused. This check keeps the memcpy below inside the canvas.
    if (d.Left + d.Width > width || d.Top + d.Height > height || d.Interlace) return false;
    for (int y = 0; y < d.Height; ++y) {
        const GifByteType* row = image.RasterBits + static_cast<size_t>(y) * d.Width;
        // Source rows are d.Width apart but canvas rows are width apart. With width 10, Left 2 and
        // Top 3, row y = 1 lands at index 42.
        std::memcpy(&canvas[static_cast<size_t>(d.Top + y) * width + d.Left], row, static_cast<size_t>(d.Width));
    }
    return true;
}

// Needs the size that read_header puts in out. On failure, the frames before the bad one stay in
// out.
bool read_frames(GifFileType* gif, GifContents& out, std::string& message) {
    // One canvas serves all the frames and is not cleared between them, so a small frame keeps the
    // earlier pixels around it. The disposal mode is recorded but not applied.
    std::vector<uint8_t> canvas(static_cast<size_t>(out.width) * out.height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, i, &control) != GIF_OK) {
            message = "frame " + std::to_string(i) + " has no delay";
            return false;
        }
        if (!draw_image(image, out.width, out.height, canvas)) {
            message = "frame " + std::to_string(i) + " lies outside the picture or is interlaced";
            return false;
        }
        const GifImageDesc& d = image.ImageDesc;
        out.frames.push_back({canvas, d.Left, d.Top, d.Width, d.Height, control.DelayTime, control.DisposalMode});
    }
    return true;
}

void read_header(const GifFileType* gif, GifContents& out) {
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    // Without a global colour table, out.colors stays empty.
    if (gif->SColorMap != nullptr) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            out.colors.push_back({c.Red, c.Green, c.Blue});
        }
    }
    // giflib attaches the extensions that precede an image to that image, so a loop block ahead of
    // the first frame is found there.
    if (gif->ImageCount > 0) {
        const SavedImage& first = gif->SavedImages[0];
        out.loops_forever = is_endless_loop(first.ExtensionBlocks, first.ExtensionBlockCount);
    }
}

}  // namespace

bool read_gif(const std::string& path, GifContents& out, std::string& message) {
    // Clears what an earlier read left, since colours and frames are appended.
    out = GifContents{};
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        message = path + ": " + GifErrorString(error);
        return false;
    }
    bool ok = DGifSlurp(gif) == GIF_OK;
    // The error code must be read before DGifCloseFile frees gif.
    if (!ok) message = path + ": " + GifErrorString(gif->Error);
    if (ok) {
        read_header(gif, out);
        ok = read_frames(gif, out, message);
    }
    DGifCloseFile(gif, &error);
    return ok;
}
