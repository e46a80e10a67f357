// The window backend's keyboard waits, its paced polls and its tick clock.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/backend.h"
#include "platform/end_signals.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/sdl/frame_timing.h"
#include "platform/sdl/gif_recording.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_video.h"

namespace {

// How long one wait for events lasts before it is renewed.
constexpr int WAIT_SLICE_MS = 250;

std::optional<TimingClock::time_point> opened_at;
FramePacer pacer;
std::function<void()> start_up_action;
std::function<void()> wait_action;

void open() {
    if (!video_open()) program_exit(1);
    if (!opened_at) opened_at = TimingClock::now();
}

// Leaving graphics mode finishes a recording that is still running.
void close() {
    gif_recording_stop();
    video_close();
}

// The keyboard belongs to the window: reading it with no window open is a fault that
// must not pass as "no key yet".
void require_window() {
    if (!video_is_open()) throw std::logic_error("the keyboard is read with no window open");
}

// A signal that asks the program to end is answered at the next wait or poll, where the
// program can be left as the close button leaves it.
void end_on_signal() {
    if (const int signal = end_signal_received(); signal != 0) program_exit(128 + signal);
}

void run_wait_action() {
    if (wait_action) wait_action();
}

// The action may wait for keys itself (a message box): it is taken out first.
void run_start_up_action() {
    if (!start_up_action) return;
    const std::function<void()> action = std::move(start_up_action);
    start_up_action = nullptr;
    action();
}

// Handles the events already waiting, up to the first that queues a key, so that a
// key typed ahead (or a screenshot asked for after it) comes in its turn.
// True when a key is queued.
bool take_waiting_events() {
    SDL_Event event;
    while (kbd_queue_empty() && SDL_PollEvent(&event)) handle_event(event);
    return !kbd_queue_empty();
}

// Keys typed ahead are taken without showing the picture in between; the picture is
// shown when the program really has to wait, and again whenever the window asks.
void wait_key() {
    require_window();
    end_on_signal();
    run_start_up_action();
    gif_recording_capture();
    if (take_waiting_events()) return;
    video_present();
    run_wait_action();
    while (kbd_queue_empty()) {
        end_on_signal();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, WAIT_SLICE_MS) == 0) {
            video_refresh_title();
            run_wait_action();
            continue;
        }
        if (handle_event(event) == EventEffect::Redraw) video_present();
    }
}

// One frame a refresh: a present that waits for the refresh paces itself; otherwise
// the poll sleeps until the frame is due.
void present_paced() {
    pacer.set_interval(video_refresh_interval());
    const bool vsync = video_has_vsync() && pacer.trusts_vsync();
    if (!vsync) std::this_thread::sleep_until(pacer.frame_due(TimingClock::now()));
    video_present();
    if (vsync) pacer.vsync_presented(TimingClock::now());
}

void poll_key() {
    require_window();
    end_on_signal();
    run_start_up_action();
    gif_recording_capture();
    // Pumping keeps the window answering even while keys wait unread in the queue.
    SDL_PumpEvents();
    take_waiting_events();
    present_paced();
}

uint32_t ticks() { return opened_at ? ticks_in(TimingClock::now() - *opened_at) : 0; }

const Backend sdl_functions = {open, close, wait_key, poll_key, ticks};

}  // namespace

void sdl_backend_install(const WindowSetup& setup, std::function<void()> after_start_up,
                         std::function<void()> at_wait) {
    video_set_up(setup);
    start_up_action = std::move(after_start_up);
    wait_action = std::move(at_wait);
    backend_install(&sdl_functions);
}
