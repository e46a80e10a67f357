// The invariants of a program after a run, written without the program's own checks.
#include "reliability/soundness.h"

#include "input/cursor.h"
#include "input/input_state.h"
#include "platform/heap.h"
#include "render/render.h"
#include "render/render_state.h"
#include "scene/body_store.h"
#include "ui/ui_state.h"

namespace {

std::string in_body(int i, const std::string& what) { return "body " + std::to_string(i) + ": " + what; }

// Expects counts already found to be in range: a negative one would turn into a huge size in the
// casts. The sizes must match exactly, so a block that is too large is a fault as well.
std::string check_arrays(const Body& body, int i) {
    const auto vertices = static_cast<size_t>(body.vertex_count);
    if (heap_block_size(body.vertices) != vertices * sizeof(Vertex)) return in_body(i, "vertex array of the wrong size");
    if (heap_block_size(body.screen_points) != vertices * sizeof(ScreenPoint)) {
        return in_body(i, "screen point array of the wrong size");
    }
    if (heap_block_size(body.faces) != static_cast<size_t>(body.face_count) * sizeof(Face)) {
        return in_body(i, "face array of the wrong size");
    }
    return "";
}

std::string check_faces(const Body& body, int i) {
    for (int j = 0; j < body.face_count; ++j) {
        const Face face = body.faces[j];
        // Tested before corner_count bounds the loop over the corners. For a triangle the fourth
        // corner is not looked at.
        if (face.corner_count != 3 && face.corner_count != 4) return in_body(i, "a face without 3 or 4 corners");
        for (int k = 0; k < face.corner_count; ++k) {
            const int corner = face.corners[k];
            if (corner < 0 || corner >= body.vertex_count) return in_body(i, "a corner outside the body");
        }
    }
    return "";
}

// The order matters: the counts are checked before sizes are computed from them, and the sizes
// before check_faces reads face_count entries from the array.
std::string check_body(const Body& body, int i) {
    if (body.vertex_count < 1 || body.vertex_count > MAX_BODY_VERTICES) return in_body(i, "vertex count out of range");
    if (body.face_count < 1 || body.face_count > MAX_BODY_FACES) return in_body(i, "face count out of range");
    std::string fault = check_arrays(body, i);
    return fault.empty() ? check_faces(body, i) : fault;
}

// Closes every open pop-up without drawing: its saved picture goes back to the heap.
void release_popups() {
    PopupStack& s = ui_state.popups;
    // Pictures are kept from slot 1 up to depth. The second bound keeps the loop inside the array
    // even when depth itself is broken.
    for (int slot = 1; slot <= s.depth && slot < POPUP_SLOTS; ++slot) {
        heap_free(s.image[slot]);
        // A cleared slot cannot be freed a second time by a later call.
        s.image[slot] = nullptr;
    }
    s.depth = 0;
    s.refused = 0;
}

}  // namespace

std::string check_body_table() {
    const BodyTable& table = scene_state.table;
    if (table.body_count < 0 || table.body_count > MAX_BODIES) return "body count out of range";
    for (int i = 0; i < table.body_count; ++i) {
        std::string fault = check_body(table.bodies[i], i);
        if (!fault.empty()) return fault;
    }
    return "";
}

std::string check_depth_list() {
    const RenderState& rs = render_state;
    if (rs.sort_count < 0) return "negative depth list count";
    // Without a block only a count of 0 is sound, which is the state before any list was made.
    if (rs.sort_entries == nullptr) return rs.sort_count == 0 ? "" : "entries counted in a missing depth list";
    // The block may be larger than the entries need, unlike the arrays of a body, which must fit
    // exactly.
    if (static_cast<size_t>(rs.sort_count) * sizeof(SortEntry) > heap_block_size(rs.sort_entries)) {
        return "more depth list entries than its block holds";
    }
    // A list marked for rebuilding is never read again as it is.
    if (rs.view.resort != 0) return "";
    const BodyTable& table = scene_state.table;
    for (int32_t i = 0; i < rs.sort_count; ++i) {
        const SortEntry& e = rs.sort_entries[i];
        // The body index has to pass before the next test uses it to look up a face count.
        if (e.body_index < 0 || e.body_index >= table.body_count) return "a depth list entry names no live body";
        if (e.face_index < 0 || e.face_index >= table.bodies[e.body_index].face_count) {
            return "a depth list entry names no face of its body";
        }
    }
    return "";
}

std::string check_ui_state() {
    const PopupStack& s = ui_state.popups;
    // The depth is also the newest slot's index, so the highest one allowed is POPUP_SLOTS - 1.
    if (s.depth < 0 || s.depth >= POPUP_SLOTS) return "pop-up depth out of range";
    if (s.refused < 0) return "negative count of refused pop-ups";
    for (int slot = 1; slot <= s.depth; ++slot) {
        // The newest slot of a run that ended for want of memory never got its picture.
        if (s.image[slot] != nullptr && heap_block_size(s.image[slot]) == 0) return "a pop-up picture of no size";
    }
    const char* cursor = ui_state.input_cursor;
    // The cursor may stand right behind the last possible character, at input_text +
    // INPUT_MAX_CHARS, where a full line ends.
    if (cursor < ui_state.input_text || cursor > ui_state.input_text + INPUT_MAX_CHARS) {
        return "the input line's cursor outside its text";
    }
    if (ui_state.input_text[INPUT_TEXT_SIZE - 1] != '\0') return "the input line's text lost its end";
    return "";
}

std::string check_program_state() {
    // The body table comes first because check_depth_list relies on its body and face counts. The
    // first fault ends the run, so later checks never work on a table known to be broken.
    for (std::string (*check)() : {check_body_table, check_depth_list, check_ui_state}) {
        std::string fault = check();
        if (!fault.empty()) return fault;
    }
    return "";
}

// Each comparison adds 1 or 0: with both cursor images made but no depth list yet, the result is
// 2.
size_t lasting_blocks() {
    return size_t{input_state.cursor_image != nullptr} + size_t{input_state.cursor_save_under != nullptr} +
           size_t{render_state.sort_entries != nullptr};
}

// Changes the state it checks: the scene is empty and no pop-up is open afterwards, so checks of
// the bodies or pop-ups of a run must come before it.
std::string release_and_check_heap() {
    // An image that was never made is no fault, and lasting_blocks does not count it either.
    for (const void* image : {input_state.cursor_image, input_state.cursor_save_under}) {
        if (image != nullptr && heap_block_size(image) != CURSOR_IMAGE_BYTES) return "a cursor image of the wrong size";
    }
    release_popups();
    body_table_clear();
    // Counted only after the releases, so that a surplus means a block nobody gave back and a
    // shortfall one freed while its pointer is still set. With 3 lasting blocks and one lost
    // array, the text starts with "4 blocks on the heap instead of 3".
    const size_t live = heap_live_blocks(), lasting = lasting_blocks();
    if (live == lasting) return "";
    return std::to_string(live) + " blocks on the heap instead of " + std::to_string(lasting);
}
