// The program in a browser page: the web backend, start-up, the scenes the page opens,
// typed into the program as File, Load, and the scene kept as the user works.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>
#include <string>

#include "app/main_loop.h"
#include "app/scene_keeper.h"
#include "app/program_state.h"
#include "platform/backend.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/web/web_backend.h"
#include "svg/screen_svg.h"
#include "ui/ui_state.h"

namespace {

// A scene the page has copied into the program's folder and not yet loaded.
std::string scene_to_open;

// The folder the page keeps in the browser's storage; the kept scene goes there too,
// where the page lists it first.
constexpr const char* PAGE_FOLDER = "/kestrovarinda";
std::optional<SceneKeeper> keeper;

EM_JS(void, page_program_ended, (int code), { Module.kv.programEnded(code); });
EM_JS(void, page_scene_opened, (), { Module.kv.sceneOpened(); });

// The program waits on the menu bar: no pop-up is open and the status line is idle.
// The one other wait with no pop-up, the 3D cursor, always has a prompt in the status
// line, on white.
bool at_menu_bar() {
    const WorkArea& wa = ui_state.work_area;
    const int16_t status = ui_state.colors.status;
    return ui_state.popups.depth == 0 && status != 15 && screen_get_pixel(wa.left + 2, wa.bottom + 3) == status;
}

// The program waits in the pull-down of the current menu: its box is the one pop-up.
bool in_pulldown() {
    const PopupStack& p = ui_state.popups;
    const MenuDef& d = ui_state.menu_table[ui_state.current_menu];
    return p.depth == 1 && p.x[1] == d.box_left && p.y[1] == d.box_top;
}

void type_key(uint8_t byte) { kbd_push(byte); }

// From the menu bar or a pull-down, the keys a user types for File, Load and the
// file's name. Anywhere else (a dialog, the 3D cursor) the scene waits until the
// program is back there.
void open_waiting_scene() {
    if (scene_to_open.empty()) return;
    const bool pulldown = in_pulldown();
    if (!pulldown && !at_menu_bar()) return;
    if (pulldown) type_key(KEY_ESC);
    for (int m = ui_state.current_menu; m > 1; --m) {
        type_key(KEY_EXTENDED);
        type_key(SCAN_LEFT);
    }
    type_key(KEY_ENTER);  // the File menu, on Load
    type_key(KEY_ENTER);
    for (const char c : scene_to_open) type_key(static_cast<uint8_t>(c));
    type_key(KEY_ENTER);
    scene_to_open.clear();
    page_scene_opened();
}

// At every keyboard wait; the page wakes the program again once the keeper's interval
// has passed, so that a change is kept without another key.
void at_wait() {
    open_waiting_scene();
    keeper->at_wait(SceneKeeper::Clock::now());
}

}  // namespace

extern "C" {

// name is a file of the program's folder, at most 30 characters the input line takes.
// The Screenshot button's SVG: the screen as a vector drawing.
EMSCRIPTEN_KEEPALIVE int web_take_svg_screenshot() { return web_offer_picture(".svg", svg_write_screen) ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void web_open_scene(const char* name) {
    scene_to_open = name;
    web_wake();
}

}  // extern "C"

int main() {
    // Emscripten starts with a umask of 0777, which would make every saved scene a
    // file nobody may read; a shell's usual mask keeps them readable.
    umask(022);
    reset_program_state();
    keeper.emplace(PAGE_FOLDER, std::time(nullptr), ::getpid());
    web_backend_install();
    web_set_idle_hook(at_wait);
    try {
        program_main();
    } catch (const ProgramExit& exit) {
        backend().close();
        keeper->keep_now();
        page_program_ended(exit.code);
        return exit.code;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrovarinda: internal error: %s\n", error.what());
        page_program_ended(1);
        return 1;
    }
}
