// The program in a browser page: the web backend, start-up, the scenes the page opens,
// loaded as File, Load loads them, and the scene kept as the user works.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/file_commands.h"
#include "app/main_loop.h"
#include "app/program_state.h"
#include "app/scene_keeper.h"
#include "platform/backend.h"
#include "platform/exit.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_page.h"
#include "svg/screen_svg.h"
#include "ui/menu.h"

namespace {

// A scene the page has copied into the program's folder and not yet loaded.
std::string scene_to_open;
// True while such a scene loads: a wait inside the load does not open another.
bool opening = false;

// The folder the page keeps in the browser's storage; the kept scene goes there too,
// where the page lists it first.
constexpr const char* PAGE_FOLDER = "/kestrovarinda";
std::optional<SceneKeeper> keeper;

EM_JS(void, page_program_ended, (int code), { Module.kv.programEnded(code); });
EM_JS(void, page_scene_opened, (const char* name), { Module.kv.sceneOpened(UTF8ToString(name)); });

// A scene the page has copied in is loaded as File, Load loads it, at the menu bar's
// wait, as the window loads the file it is started with. Anywhere else (a pull-down, a
// dialog, the 3D cursor) it waits until the program is back there; a message box the
// load shows waits for its own key, with no second scene loaded under it.
void open_waiting_scene() {
    if (scene_to_open.empty() || opening || !menu_bar_waiting()) return;
    const std::string name = std::move(scene_to_open);
    scene_to_open.clear();
    opening = true;
    page_scene_opened(name.c_str());
    load_named_scene(name.c_str());
    opening = false;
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

int page_program() {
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
