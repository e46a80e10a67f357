// The fixture of the scene tests and its answering keyboard.
#include "scene_fixture.h"

#include "app/program_state.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "ui/dialogs.h"
#include "ui/frame.h"
#include "ui/ui_state.h"

MessageLog message_log;

namespace {

void nothing() {}
uint32_t no_ticks() { return 0; }

// The program waits for a key: keep what it shows and answer with a blank.
void answer_key() {
    ++message_log.waits;
    message_log.picture = copy_screen();
    kbd_push(' ');
}

const Backend answering_backend = {nothing, nothing, answer_key, nothing, no_ticks};

ScreenCopy message_picture(int16_t x, int16_t y, const char* text) {
    message_box(x, y, text);
    return message_log.picture;
}

}  // namespace

bool same_picture(const ScreenCopy& a, const ScreenCopy& b) { return a.pixels == b.pixels; }

void SceneTest::start(size_t heap_budget) {
    reset_program_state(heap_budget);
    init_color_scheme();
    ui_state.work_area = WorkArea{0, 639, 0, 479};
    fill_screen_pattern();
    backend_install(&answering_backend);
    too_large_picture = message_picture(260, 210, TOO_LARGE);
    no_memory_picture = message_picture(280, 210, NO_MEMORY);
    // Otherwise a comparison with them could not tell the messages apart.
    EXPECT_FALSE(same_picture(too_large_picture, no_memory_picture));
    message_log = MessageLog{};
}

void SceneTest::TearDown() { backend_install(nullptr); }

void SceneTest::expect_one_message(const ScreenCopy& expected) const {
    EXPECT_EQ(message_log.waits, 1);
    EXPECT_TRUE(same_picture(message_log.picture, expected));
}
