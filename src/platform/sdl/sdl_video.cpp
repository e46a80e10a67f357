// The SDL window: a resizable window, a renderer and a streaming 640 x 480 texture.
#include "platform/sdl/sdl_video.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>

#include "platform/palette.h"
#include "platform/screen.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_layout.h"
#include "platform/sdl/window_manager.h"
#include "platform/sdl/window_title.h"

namespace {

constexpr int DEFAULT_REFRESH_HZ = 60;

struct Video {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool vsync = false;
    int refresh_hz = DEFAULT_REFRESH_HZ;
    // Full screen made by moving and sizing the window, and the place it came from.
    bool full_by_hand = false;
    SDL_Rect windowed{};
    // --fullscreen: the switch waits for the first picture, when the window is shown
    // and settled, and then goes as Alt+Enter's does.
    bool fullscreen_due = false;
};

Video video;
WindowSetup setup;
WindowTitle title;
std::string shown_title = WINDOW_TITLE;

void report_failure(const char* what) {
    std::fprintf(stderr,
                 "kestrovarinda: cannot open a window: %s (%s)\n"
                 "kestrovarinda: the program needs a graphical display; is DISPLAY or "
                 "WAYLAND_DISPLAY set?\n",
                 SDL_GetError(), what);
}

// SDL falls back on drivers that draw into memory when there is no display: a window
// there can be neither seen nor typed into, so the program would wait for ever.
bool driver_has_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    return SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0;
}

// Twice the screen, or the largest whole multiple that fits the display.
int opening_scale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return initial_window_scale(usable.w, usable.h);
}

int display_refresh_hz() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(video.window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return DEFAULT_REFRESH_HZ;
    // Some displays (Xvfb among them) report no rate, or a nonsense one.
    if (mode.refresh_rate < 20 || mode.refresh_rate > 500) return DEFAULT_REFRESH_HZ;
    return mode.refresh_rate;
}

bool create_renderer() {
    video.renderer =
        SDL_CreateRenderer(video.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (video.renderer == nullptr) {
        video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (video.renderer == nullptr) return false;
    SDL_RendererInfo info;
    video.vsync = SDL_GetRendererInfo(video.renderer, &info) == 0 &&
                  (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return true;
}

// With no window manager to act on SDL's request, SDL takes the window for as large as
// the display while it stays as it was: the picture would be placed for a size it does
// not have. So the window itself is moved over the whole display, and back.
void set_fullscreen_by_hand(bool full) {
    SDL_Window* window = video.window;
    if (full) {
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
        SDL_GetWindowPosition(window, &video.windowed.x, &video.windowed.y);
        SDL_GetWindowSize(window, &video.windowed.w, &video.windowed.h);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
    } else {
        SDL_SetWindowSize(window, video.windowed.w, video.windowed.h);
        SDL_SetWindowPosition(window, video.windowed.x, video.windowed.y);
        SDL_SetWindowBordered(window, SDL_TRUE);
    }
    video.full_by_hand = full;
}

bool is_fullscreen() {
    return video.full_by_hand || (SDL_GetWindowFlags(video.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// A full screen made by hand is also left by hand, whatever runs on the display now.
void switch_fullscreen() {
    const bool full = is_fullscreen();
    if (video.full_by_hand || !window_manager_present(video.window)) {
        set_fullscreen_by_hand(!full);
    } else {
        SDL_SetWindowFullscreen(video.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

void set_window_icon() {
    // SDL only reads the pixels, which stay in the program's constant data.
    void* pixels = const_cast<unsigned char*>(WINDOW_ICON_RGBA);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, 32,
                                                           WINDOW_ICON_SIZE * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(video.window, icon);
    SDL_FreeSurface(icon);
}

// Creates the window, its renderer and the texture; names the part that failed, or
// gives nullptr when all is well.
const char* create_window() {
    const int scale = setup.scale > 0 ? setup.scale : opening_scale();
    video.window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (video.window == nullptr) return "creating the window";
    set_window_icon();
    if (!create_renderer()) return "creating the renderer";
    video.texture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (video.texture == nullptr) return "creating the texture";
    video.refresh_hz = display_refresh_hz();
    return nullptr;
}

// The screen's palette indices as ARGB pixels in the texture.
void upload_screen() {
    static constexpr auto argb = [](const PaletteColor& c) {
        return 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    };
    uint32_t colors[PALETTE_SIZE];
    for (int i = 0; i < PALETTE_SIZE; ++i) colors[i] = argb(palette[i]);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(video.texture, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < SCREEN_WIDTH; ++x) row[x] = colors[screen.pixels[y][x] & 0x0F];
    }
    SDL_UnlockTexture(video.texture);
}

}  // namespace

bool video_open() {
    if (video_is_open()) return true;
    handle_display_errors(setup.display_lost);
    // The program's own handlers end it at a safe point with its scene kept
    // (platform/end_signals.h); SDL's would turn only two of the signals into a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        report_failure("starting the video");
        video_close();
        return false;
    }
    if (!driver_has_display()) {
        SDL_SetError("no display, only the '%s' video driver", SDL_GetCurrentVideoDriver());
        report_failure("starting the video");
        video_close();
        return false;
    }
    if (const char* failed = create_window()) {
        report_failure(failed);
        video_close();
        return false;
    }
    SDL_StartTextInput();
    video.fullscreen_due = setup.fullscreen;
    return true;
}

void video_set_up(const WindowSetup& wanted) { setup = wanted; }

void video_close() {
    if (video.texture != nullptr) SDL_DestroyTexture(video.texture);
    if (video.renderer != nullptr) SDL_DestroyRenderer(video.renderer);
    if (video.window != nullptr) SDL_DestroyWindow(video.window);
    video = Video{};
    shown_title = WINDOW_TITLE;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_Quit();
}

bool video_is_open() { return video.texture != nullptr; }

void video_present() {
    if (!video_is_open()) return;
    video_refresh_title();
    if (video.fullscreen_due) {
        video.fullscreen_due = false;
        video_toggle_fullscreen();
    }
    upload_screen();
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(video.renderer, &width, &height);
    const PictureRect r = picture_rect(width, height);
    // Whole multiples stay sharp; a window smaller than the screen is smoothed.
    const bool shrunk = r.w < SCREEN_WIDTH;
    SDL_SetTextureScaleMode(video.texture, shrunk ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video.renderer);
    const SDL_Rect target{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(video.renderer, video.texture, nullptr, &target);
    SDL_RenderPresent(video.renderer);
}

void video_toggle_fullscreen() {
    if (!video_is_open()) return;
    switch_fullscreen();
    video.refresh_hz = display_refresh_hz();
}

void video_show_recording(bool recording) {
    title.set_recording(recording);
    video_refresh_title();
}

void video_show_notice(const std::string& text) {
    title.show_notice(text, TimingClock::now());
    video_refresh_title();
}

void video_refresh_title() {
    if (video.window == nullptr) return;
    const std::string now = title.at(TimingClock::now());
    if (now == shown_title) return;
    shown_title = now;
    SDL_SetWindowTitle(video.window, now.c_str());
}

bool video_has_vsync() { return video.vsync; }

std::chrono::nanoseconds video_refresh_interval() {
    return std::chrono::nanoseconds(1'000'000'000LL / video.refresh_hz);
}
