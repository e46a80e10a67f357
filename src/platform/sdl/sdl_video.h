// The window, its renderer and the screen texture; the picture shown in the window.
#pragma once

#include <chrono>
#include <string>

// How the window opens: at scale times the screen (0: twice, or as large as fits the
// display), and full screen or not.
struct WindowSetup {
    bool fullscreen = false;
    int scale = 0;
    // Called when the display is lost for good, just before the program ends.
    void (*display_lost)() = nullptr;
};
// Taken by the next video_open.
void video_set_up(const WindowSetup& setup);

// Opens the window on the first call (later calls keep it). False, after printing
// why, when there is no display to open it on.
bool video_open();
// Destroys the window and leaves SDL; safe before video_open and when called twice.
void video_close();
bool video_is_open();

// Shows the screen as it is now: through the palette, integer-scaled and centred.
void video_present();
void video_toggle_fullscreen();
// The window's title tells whether a GIF is being recorded; nothing without a window.
void video_show_recording(bool recording);
// The title shows text for a few seconds (the name of a file just written).
void video_show_notice(const std::string& text);
// Puts the title in step with the clock; the window calls it while it waits.
void video_refresh_title();

// Whether presenting waits for the display's refresh, and how long a refresh lasts.
bool video_has_vsync();
std::chrono::nanoseconds video_refresh_interval();
