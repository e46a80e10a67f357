// The File menu: loading and saving scene files, and the way out of the program.
#include "app/file_commands.h"

#include "gfx/gfx.h"
#include "io/kept_scene.h"
#include "io/scene_reader.h"
#include "io/scene_writer.h"
#include "platform/exit.h"
#include "render/render.h"
#include "render/render_state.h"
#include "scene/body_store.h"
#include "ui/dialogs.h"
#include "ui/menu.h"

namespace {

void load_command() { load_named_scene(input_line(100, 200, "Read", "file name:")); }

void save_command() {
    const char* name = input_line(100, 200, "Save", "file name:");
    const int16_t result = save_scene(name);
    if (result == SAVE_CANNOT_CREATE) message_box(FILE_MESSAGE_X, FILE_MESSAGE_Y, WRONG_NAME_MESSAGE);
    if (result == SAVE_WRITE_FAILED) message_box(FILE_MESSAGE_X, FILE_MESSAGE_Y, WRITE_ERROR_MESSAGE);
}

}  // namespace

// A refused file leaves the scene as it was, so nothing is redrawn. A file loaded into
// an empty table is the scene: it is kept there until the scene changes.
void load_named_scene(const char* name) {
    const bool into_empty = scene_state.table.body_count == 0;
    if (load_scene(name) == 0) {
        message_box(FILE_MESSAGE_X, FILE_MESSAGE_Y, NOT_FOUND_MESSAGE);
        return;
    }
    if (into_empty) note_scene_in_file(encode_scene());
    scene_changed();
    render_scene();
}

// Exit ends the program at once: nothing is asked, saved or released.
void file_command(int16_t item) {
    switch (static_cast<FileItem>(item)) {
        case FileItem::Load: load_command(); break;
        case FileItem::Save: save_command(); break;
        case FileItem::Exit:
            gfx_close();
            program_exit(0);
        default: break;
    }
}
