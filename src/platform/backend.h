// The seam between the platform and the machine: a window with a real keyboard and
// clock, or the headless player fed by a script. Installed once before start-up.
#pragma once

#include <cstdint>

struct Backend {
    // Entering and leaving graphics mode.
    void (*open)();
    void (*close)();
    // The program waits for a key: show the picture and return once at least one
    // key byte is in the keyboard queue.
    void (*wait_key)();
    // The program asks whether a key is waiting: show the picture and queue any
    // key that has arrived, without blocking.
    void (*poll_key)();
    uint32_t (*ticks)();
};

void backend_install(const Backend* backend);
const Backend& backend();
