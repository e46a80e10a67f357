// The browser backend: the program's keyboard waits and polls suspend it and hand
// control back to the browser until a key arrives or the next animation frame.
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <cstdio>
#include <deque>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "files/png_io.h"
#include "platform/screen.h"
#include "platform/web/web_keys.h"

namespace {

// What the page has sent since the program last took its events: the bytes of one key
// press, or a screenshot asked for with F12.
struct WebEvent {
    bool screenshot;
    uint8_t bytes[2];
    uint8_t count;
};

struct WebBackendState {
    std::deque<WebEvent> events;
    double opened_at_ms = 0.0;
    WebIdleHook idle_hook = nullptr;
    // In step mode (the page's tests) a poll with no key waits until the page grants
    // it a frame, so that Movie Maker draws exactly as many pictures as asked, and the
    // clock stands still, as in the headless player, so that the render times read 0.
    bool step_mode = false;
    unsigned frames_granted = 0;
    int screenshot_number = 0;
    char text[64] = {};
    uint8_t rgba[SCREEN_HEIGHT][SCREEN_WIDTH][4];
};

WebBackendState web;

// The page's side of the backend lives in page.js: Module.kv.
EM_JS(void, page_present, (const uint8_t* rgba), { Module.kv.present(rgba); });
// 1 while suspended at a keyboard wait, 2 at a poll, 0 while the program runs.
EM_JS(void, page_set_idle, (int idle), { Module.kv.setIdle(idle); });
EM_JS(void, page_download, (const char* path, const char* name), {
    Module.kv.download(UTF8ToString(path), UTF8ToString(name));
});
EM_JS(double, page_now_ms, (), { return performance.now(); });
EM_JS(int, page_step_mode, (), { return Module.kv.stepMode ? 1 : 0; });
// Resolves when the page sends an event or a frame grant.
EM_ASYNC_JS(void, page_wait_event, (), { await Module.kv.nextEvent(); });
// Resolves after the canvas has been drawn at the next animation frame.
EM_ASYNC_JS(void, page_wait_frame, (), { await Module.kv.nextFrame(); });

// The palette-index screen as the canvas's RGBA pixels; the page copies them onto the
// canvas at the next animation frame, so it is drawn at most once a frame.
void present() {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const PaletteColor& c = palette[screen.pixels[y][x] & 15];
            uint8_t* p = web.rgba[y][x];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    }
    page_present(&web.rgba[0][0][0]);
}

// Takes the page's events up to the first that queues a key, so that a screenshot
// asked for after a key comes in its turn. True when a key is queued.
bool take_waiting_events() {
    while (kbd_queue_empty() && !web.events.empty()) {
        const WebEvent event = web.events.front();
        web.events.pop_front();
        if (event.screenshot) web_screenshot();
        for (int i = 0; i < event.count; ++i) kbd_push(event.bytes[i]);
    }
    return !kbd_queue_empty();
}

// Suspends the program until the page has something for it.
void sleep_until_event(int where) {
    page_set_idle(where);
    page_wait_event();
    page_set_idle(0);
}

void open() {
    web.step_mode = page_step_mode() != 0;
    web.opened_at_ms = page_now_ms();
}

void close() {}

// Keys typed ahead are taken without showing the picture in between.
// The idle hook may draw (a scene the page opened), so the picture is shown after it.
void wait_key() {
    if (take_waiting_events()) return;
    for (;;) {
        if (web.idle_hook != nullptr) web.idle_hook();
        if (take_waiting_events()) return;
        present();
        sleep_until_event(1);
    }
}

void poll_key() {
    take_waiting_events();
    present();
    if (!web.step_mode) {
        page_wait_frame();
        take_waiting_events();
        return;
    }
    while (kbd_queue_empty() && web.frames_granted == 0) {
        sleep_until_event(2);
        take_waiting_events();
    }
    if (kbd_queue_empty()) --web.frames_granted;
}

uint32_t ticks() {
    if (web.step_mode) return 0;
    const double seconds = (page_now_ms() - web.opened_at_ms) / 1000.0;
    return seconds <= 0.0 ? 0u : static_cast<uint32_t>(seconds * TICKS_PER_SECOND);
}

const Backend web_functions = {open, close, wait_key, poll_key, ticks};

}  // namespace

void web_backend_install() { backend_install(&web_functions); }

void web_set_idle_hook(WebIdleHook hook) { web.idle_hook = hook; }

bool web_screenshot() {
    return web_offer_picture(".png", [](const std::string& path, std::string& why) { return png_write_screen(path, why); });
}

bool web_offer_picture(const char* extension, bool (*write)(const std::string& path, std::string& why)) {
    const std::string path = std::string("/tmp/kestrovarinda-screenshot") + extension;
    std::string why;
    if (!write(path, why)) return false;
    char name[40];
    std::snprintf(name, sizeof name, "kestrovarinda-%04d%s", ++web.screenshot_number, extension);
    page_download(path.c_str(), name);
    std::remove(path.c_str());
    return true;
}

// The page's entry points.
extern "C" {

// Where the page writes a key value or a file name for the calls below: the page calls
// the program while it is suspended, when nothing of its own may be allocated.
EMSCRIPTEN_KEEPALIVE char* web_text_buffer() { return web.text; }

// A key press: returns the WebKeyAction, which tells the page whether to keep the
// browser from its own use of the key.
EMSCRIPTEN_KEEPALIVE int web_key_down(const char* key, int flags) {
    const WebKey k = web_translate_key(key, flags);
    if (k.action == WebKeyAction::Key) web.events.push_back(WebEvent{false, {k.bytes[0], k.bytes[1]}, k.count});
    if (k.action == WebKeyAction::Screenshot) web.events.push_back(WebEvent{true, {0, 0}, 0});
    return static_cast<int>(k.action);
}

EMSCRIPTEN_KEEPALIVE void web_grant_frames(unsigned count) { web.frames_granted += count; }

// Events and key bytes the program has not taken yet.
EMSCRIPTEN_KEEPALIVE int web_pending_input() {
    return static_cast<int>(web.events.size()) + (kbd_queue_empty() ? 0 : 1);
}

EMSCRIPTEN_KEEPALIVE int web_take_screenshot() { return web_screenshot() ? 1 : 0; }

}  // extern "C"

void web_wake() { EM_ASM({ Module.kv.wake(); }); }
