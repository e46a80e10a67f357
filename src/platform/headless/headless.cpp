// The headless backend: script items become key bytes, pictures, state lines and ticks.
#include "platform/headless/headless.h"

#include <algorithm>
#include <utility>

#include "platform/keyboard.h"
#include "files/png_io.h"

namespace {

struct HeadlessState {
    std::vector<ScriptItem> items;
    size_t next = 0;
    uint32_t clock = 0;
    StateHook state_hook = nullptr;
    FrameHook frame_hook = nullptr;
    SvgHook svg_hook = nullptr;
    bool recording = true;  // whether the frame hook is called yet
};

HeadlessState headless;

void nothing() {}

uint32_t held_ticks() { return headless.clock; }

void push_key(const ScriptItem& item) {
    for (int i = 0; i < item.byte_count; ++i) kbd_push(item.bytes[i]);
}

// Carries out a shot, ticks, state or record directive.
void run_directive(const ScriptItem& item) {
    switch (item.kind) {
    case ScriptItemKind::Shot:
    {
        std::string why;
        if (!png_write_screen(item.path, why)) {
            throw HeadlessError{"line " + std::to_string(item.line) + ": cannot write the picture '" +
                                item.path + "': " + why};
        }
        break;
    }
    case ScriptItemKind::Svg:
    {
        std::string why = "no SVG writer";
        if (headless.svg_hook == nullptr || !headless.svg_hook(item.path, why)) {
            throw HeadlessError{"line " + std::to_string(item.line) + ": cannot write the picture '" +
                                item.path + "': " + why};
        }
        break;
    }
    case ScriptItemKind::Ticks:
        headless.clock += item.count;
        break;
    case ScriptItemKind::State:
        if (headless.state_hook != nullptr) headless.state_hook();
        break;
    case ScriptItemKind::Record:
        headless.recording = true;
        break;
    default:
        break;
    }
}

// The item at the head of the script; throws once the script is used up.
ScriptItem& head() {
    if (headless.next >= headless.items.size()) throw ScriptExhausted{};
    return headless.items[headless.next];
}

// The frame hook sees the picture drawn since the last wait or poll before anything
// of the script is handled, so a shot at the same wait shows the same picture.
void show_frame() {
    if (headless.recording && headless.frame_hook != nullptr) headless.frame_hook();
}

// A blocking read passes over frames directives: it always ends with a key queued.
void wait_key() {
    show_frame();
    if (!kbd_queue_empty()) return;
    for (;;) {
        const ScriptItem& item = head();
        ++headless.next;
        if (item.kind == ScriptItemKind::Key) {
            push_key(item);
            return;
        }
        run_directive(item);
    }
}

// A poll that reaches a frames directive reports no key while its count lasts; the
// directive is dropped by the first poll that finds its count at zero.
void poll_key() {
    show_frame();
    if (!kbd_queue_empty()) return;
    for (;;) {
        ScriptItem& item = head();
        if (item.kind == ScriptItemKind::Frames && item.count > 0) {
            --item.count;
            return;
        }
        ++headless.next;
        if (item.kind == ScriptItemKind::Key) {
            push_key(item);
            return;
        }
        run_directive(item);
    }
}

const Backend headless_functions = {nothing, nothing, wait_key, poll_key, held_ticks};

}  // namespace

void headless_load(std::vector<ScriptItem> items) {
    headless = HeadlessState{};
    headless.items = std::move(items);
    headless.recording = std::none_of(headless.items.begin(), headless.items.end(),
                                      [](const ScriptItem& item) { return item.kind == ScriptItemKind::Record; });
}

void headless_set_state_hook(StateHook hook) { headless.state_hook = hook; }

void headless_set_frame_hook(FrameHook hook) { headless.frame_hook = hook; }

void headless_set_svg_hook(SvgHook hook) { headless.svg_hook = hook; }

const Backend* headless_backend() { return &headless_functions; }
