// The key byte queue between the backend and the program.
#include "platform/keyboard.h"

#include <deque>

#include "platform/backend.h"
#include "platform/keys.h"

namespace {

std::deque<uint8_t> key_queue;

}  // namespace

// A wait that returns with nothing queued is repeated; an extended key takes two calls to read.
int kbd_read() {
    while (key_queue.empty()) backend().wait_key();
    const uint8_t byte = key_queue.front();
    key_queue.pop_front();
    return byte;
}

bool kbd_hit() {
    // Polled even when bytes are already queued, since the backend also presents the picture here.
    backend().poll_key();
    return !key_queue.empty();
}

void kbd_push(uint8_t byte) { key_queue.push_back(byte); }

void kbd_push_extended(uint8_t scan_code) {
    // The 0 must go first: Up is queued as 0, 72.
    key_queue.push_back(KEY_EXTENDED);
    key_queue.push_back(scan_code);
}

bool kbd_queue_empty() { return key_queue.empty(); }

void kbd_reset() { key_queue.clear(); }
