// The scene reader under libFuzzer: whatever bytes a file holds, the load may leave only
// sound bodies in the table, show at most one message, and every block it took must go
// back to the heap once the table is cleared.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "io/scene_reader.h"
#include "platform/backend.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "scene/body_store.h"

namespace {

int waits = 0;

void nothing() {}
uint32_t no_ticks() { return 0; }

// Every message box waits for a key: count it and answer it.
void answer_key() {
    ++waits;
    kbd_push(' ');
}

const Backend fuzz_backend = {nothing, nothing, answer_key, nothing, no_ticks};

[[noreturn]] void fail(const char* what, int body) {
    std::fprintf(stderr, "fuzz_scene_reader: %s (body %d)\n", what, body);
    std::abort();
}

// The invariants of the body store, checked here without the reader's own code.
void check_body(const Body& body, int i) {
    if (body.vertex_count < 1 || body.vertex_count > MAX_BODY_VERTICES) fail("vertex count out of range", i);
    if (body.face_count < 1 || body.face_count > MAX_BODY_FACES) fail("face count out of range", i);
    const auto vertices = static_cast<size_t>(body.vertex_count);
    if (heap_block_size(body.vertices) != vertices * sizeof(Vertex)) fail("vertex array of the wrong size", i);
    if (heap_block_size(body.screen_points) != vertices * sizeof(ScreenPoint)) fail("screen points of the wrong size", i);
    if (heap_block_size(body.faces) != static_cast<size_t>(body.face_count) * sizeof(Face)) fail("face array of the wrong size", i);
    for (int j = 0; j < body.face_count; ++j) {
        const Face face = body.faces[j];
        if (face.corner_count != 3 && face.corner_count != 4) fail("corner count other than 3 or 4", i);
        for (int k = 0; k < face.corner_count; ++k) {
            const int corner = face.corners[k];
            if (corner < 0 || corner >= body.vertex_count) fail("corner outside the body", i);
        }
    }
}

// Every input starts a fresh program, so that a found input does the same on its own.
void fresh_program() {
    reset_program_state();
    backend_install(&fuzz_backend);
    start_program(WithCursor::No);
    waits = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fresh_program();
    // fmemopen wants a buffer of its own, and one of at least a byte.
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    FILE* file = fmemopen(bytes.data(), size, "rb");
    if (file == nullptr) fail("fmemopen failed", -1);
    const int16_t result = load_scene_stream(file);
    std::fclose(file);
    const BodyTable& table = scene_state.table;
    if (result != 0 && result != 1) fail("a result other than 0 or 1", -1);
    if (result == 0 && (table.body_count != 0 || waits != 0)) fail("a refused file changed something", -1);
    if (waits > 1) fail("more than one message", -1);
    if (table.body_count < 0 || table.body_count > MAX_BODIES) fail("body count out of range", -1);
    for (int i = 0; i < table.body_count; ++i) check_body(table.bodies[i], i);
    body_table_clear();
    if (heap_live_blocks() != 0) fail("blocks left on the heap", -1);
    if (!kbd_queue_empty()) fail("keys left in the queue", -1);
    return 0;
}
