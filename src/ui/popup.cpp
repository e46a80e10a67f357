// Pop-up windows with their drop shadow and saved background.
#include "ui/popup.h"

#include <cstdio>

#include "gfx/gfx.h"
#include "platform/exit.h"
#include "platform/heap.h"
#include "ui/frame.h"
#include "ui/ui_state.h"

namespace {

// Saves the screen under the pop-up: the box plus 8 pixels right and below for the
// widest shadow. Without memory for that, only the top-left 2 x 2 pixels are kept;
// without even that, the program cannot go on.
void* save_background(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    void* image = heap_alloc(gfx_image_size(left, top, right + 8, bottom + 8));
    if (image != nullptr) {
        gfx_get_image(left, top, right + 8, bottom + 8, image);
        return image;
    }
    show_prompt(POPUP_NO_SPACE_WARNING);
    image = heap_alloc(gfx_image_size(left, top, left + 1, top + 1));
    if (image == nullptr) {
        gfx_close();
        std::fputs(POPUP_FATAL_MESSAGE, stdout);
        program_exit(0);
    }
    gfx_get_image(left, top, left + 1, top + 1, image);
    return image;
}

}  // namespace

void popup_open(int16_t left, int16_t top, int16_t right, int16_t bottom, const char* title,
                int16_t style) {
    PopupStack& s = ui_state.popups;
    if (s.depth + 1 >= POPUP_SLOTS) {
        // Both slots are taken: the window is not shown at all, so that nothing is
        // drawn that could not be taken away again; its close is a no-op too.
        ++s.refused;
        return;
    }
    const int16_t slot = ++s.depth;
    s.x[slot] = left;
    s.y[slot] = top;
    s.image[slot] = save_background(left, top, right, bottom);
    draw_box(left, top, right, bottom, title, style);
    const int16_t shadow = style == BOX_TITLED ? 8 : 5;
    gfx_bar(right + 1, top + shadow, right + shadow, bottom + shadow, 0);
    gfx_bar(left + shadow, bottom + 1, right, bottom + shadow, 0);
}

void popup_close() {
    PopupStack& s = ui_state.popups;
    if (s.refused > 0) {
        --s.refused;
        return;
    }
    if (s.depth <= 0) return;
    gfx_put_image(s.x[s.depth], s.y[s.depth], s.image[s.depth], PUT_COPY);
    heap_free(s.image[s.depth]);
    s.image[s.depth] = nullptr;
    --s.depth;
}
