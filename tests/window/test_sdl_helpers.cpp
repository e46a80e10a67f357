// The window backend's parts that need no window: typed text, layout, timing and
// screenshots.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/png_io.h"
#include "platform/screen.h"
#include "files/gif_writer.h"
#include "platform/sdl/frame_timing.h"
#include "platform/sdl/gif_timing.h"
#include "platform/sdl/picture_folders.h"
#include "platform/sdl/screenshot.h"
#include "platform/text_cp437.h"
#include "platform/sdl/window_layout.h"
#include "platform/sdl/window_title.h"

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// ---- Typed text ------------------------------------------------------------------------

struct TextCase {
    const char* utf8;
    Bytes bytes;
};

TEST(TypedText, KeepsAsciiAndDropsWhatTheCodePageLacks) {
    const TextCase cases[] = {
        {"aZ 7~!", {'a', 'Z', ' ', '7', '~', '!'}},
        {"\u03b2\u03bc\u2126", {0xE1, 0xE6, 0xEA}},  // β μ Ω, look-alikes of ß µ Ω
        {"a\u20acb", {'a', 'b'}},                    // no euro sign
        {"\u263a\u2302\u266a", {}},  // ☺ ⌂ ♪ are drawn in the control range: not typed
        {"x\U0001F600y", {'x', 'y'}},
        {"", {}},
    };
    for (const TextCase& c : cases) EXPECT_EQ(utf8_to_cp437(c.utf8), c.bytes) << c.utf8;
}

TEST(TypedText, MalformedSequencesAreDroppedAndTheRestKept) {
    const TextCase cases[] = {
        {"\xC3", {}},              // cut short at the end
        {"\xC3(", {'('}},          // cut short by a plain character
        {"a\x80z", {'a', 'z'}},    // stray continuation byte
        {"\xC0\xAF", {}},          // overlong slash
        {"\xE0\x80\xAF-", {'-'}},  // overlong in three bytes
        {"\xED\xA0\x80", {}},      // a surrogate
        {"\xF4\x90\x80\x80", {}},  // past U+10FFFF
        {"\xFF\xFEok", {'o', 'k'}},
        {"\xC3\xA9\xC3", {0x82}},  // a good é, then a cut one
    };
    for (const TextCase& c : cases) EXPECT_EQ(utf8_to_cp437(c.utf8), c.bytes) << c.utf8;
}

// The upper half of code page 437 as it is printed in every DOS manual, typed in order,
// gives the bytes 0x80 to 0xFF in order.
TEST(TypedText, UpperHalfOfTheCodePageInOrder) {
    const char* upper_half =
        "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
        "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
        "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
        "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
    Bytes in_order;
    for (int byte = 0x80; byte <= 0xFF; ++byte) in_order.push_back(static_cast<uint8_t>(byte));
    EXPECT_EQ(utf8_to_cp437(upper_half), in_order);
}

// Every printable byte of the character set can be typed, by exactly one character
// outside the few look-alikes, and no character gives a control code.
TEST(TypedText, EveryPrintableByteHasItsCharacter) {
    std::multiset<int> reached;
    for (char32_t cp = 0; cp < 0x30000; ++cp) {
        const int byte = unicode_to_cp437(cp);
        if (byte < 0) continue;
        EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || byte >= 0x80)
            << "U+" << std::hex << static_cast<uint32_t>(cp);
        reached.insert(byte);
    }
    for (int byte = 0x20; byte < 0x100; ++byte) {
        if (byte == 0x7F) continue;
        const size_t expected = (byte == 0xE1 || byte == 0xE6 || byte == 0xEA) ? 2 : 1;
        EXPECT_EQ(reached.count(byte), expected) << "byte " << byte;
    }
    EXPECT_EQ(reached.count(0x7F), 0u);
}

// ---- Window layout ---------------------------------------------------------------------

TEST(WindowLayout, OpensAtTwiceTheScreenWhenItFits) {
    struct Case {
        int usable_w, usable_h, scale;
    };
    const Case cases[] = {
        {1600, 1200, 2}, {1280, 960, 2}, {3840, 2160, 2}, {1279, 1200, 1},
        {1920, 959, 1},  {1024, 768, 1}, {600, 400, 1},   {0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(initial_window_scale(c.usable_w, c.usable_h), c.scale)
            << c.usable_w << "x" << c.usable_h;
    }
}

TEST(WindowLayout, PictureIsScaledAndCentred) {
    struct Case {
        int window_w, window_h;
        PictureRect rect;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1600, 1200, {160, 120, 1280, 960}},
        {1920, 1080, {320, 60, 1280, 960}},
        {3840, 2160, {640, 120, 2560, 1920}},
        {1919, 1439, {319, 239, 1280, 960}},
        {320, 480, {0, 120, 320, 240}},
        {640, 240, {160, 0, 320, 240}},
        {639, 480, {0, 0, 639, 479}},
        {1, 1, {0, 0, 1, 1}},
        {0, 100, {0, 0, 0, 0}},
        {100, -5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PictureRect r = picture_rect(c.window_w, c.window_h);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}),
                  (std::vector<int>{c.rect.x, c.rect.y, c.rect.w, c.rect.h}))
            << c.window_w << "x" << c.window_h;
    }
}

// Over many window sizes: the picture fits, is centred, keeps its shape, and at
// whole multiples the next multiple would not fit.
TEST(WindowLayout, PictureFitsEveryWindow) {
    for (int w = 1; w < 4000; w += 37) {
        for (int h = 1; h < 3000; h += 29) {
            const PictureRect r = picture_rect(w, h);
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h) << w << "x" << h;
            ASSERT_LE(std::abs((w - r.w) - 2 * r.x), 1) << w << "x" << h;
            ASSERT_LE(std::abs((h - r.h) - 2 * r.y), 1) << w << "x" << h;
            ASSERT_LE(std::abs(r.w * SCREEN_HEIGHT - r.h * SCREEN_WIDTH), SCREEN_WIDTH)
                << w << "x" << h;
            if (w >= SCREEN_WIDTH && h >= SCREEN_HEIGHT) {
                ASSERT_EQ(r.w % SCREEN_WIDTH, 0) << w << "x" << h;
                ASSERT_TRUE(r.w + SCREEN_WIDTH > w || r.h + SCREEN_HEIGHT > h) << w << "x" << h;
            } else {
                ASSERT_TRUE(r.w == w || r.h == h) << w << "x" << h;
            }
        }
    }
}

// ---- Timing ----------------------------------------------------------------------------

using std::chrono::milliseconds;

TEST(Timing, TicksCountEighteenPointTwoASecond) {
    struct Case {
        milliseconds elapsed;
        uint32_t ticks;
    };
    const Case cases[] = {
        {milliseconds(0), 0},           {milliseconds(54), 0},
        {milliseconds(55), 1},          {milliseconds(1000), 18},
        {milliseconds(10000), 182},     {milliseconds(60000), 1092},
        {milliseconds(3600000), 65520}, {milliseconds(86400000), 1572480},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ticks_in(c.elapsed), c.ticks) << c.elapsed.count() << " ms";
}

constexpr milliseconds REFRESH(16);

// A program that draws for the given time and then polls, sleeping until each frame is
// due, as the backend does: the times at which its frames are shown.
std::vector<TimingClock::time_point> frames_shown(std::vector<milliseconds> drawing_times) {
    FramePacer pacer;
    pacer.set_interval(REFRESH);
    TimingClock::time_point now = TimingClock::now();
    std::vector<TimingClock::time_point> shown;
    for (const milliseconds drawing : drawing_times) {
        now += drawing;
        now = std::max(now, pacer.frame_due(now));
        shown.push_back(now);
    }
    return shown;
}

TEST(Timing, QuickFramesComeOneARefresh) {
    const auto shown = frames_shown(
        {milliseconds(1), milliseconds(2), milliseconds(0), milliseconds(5), milliseconds(15)});
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i] - shown[i - 1], REFRESH) << "frame " << i;
}

// A frame that took longer than a refresh is shown at once, and the ones after it are
// not rushed to make up for it.
TEST(Timing, SlowFramesAreShownAtOnceAndNeverBunch) {
    const auto shown =
        frames_shown({milliseconds(1), milliseconds(40), milliseconds(0), milliseconds(0),
                      milliseconds(500), milliseconds(3), milliseconds(0)});
    const milliseconds gaps[] = {milliseconds(40),  REFRESH, REFRESH,
                                 milliseconds(500), REFRESH, REFRESH};
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i] - shown[i - 1], gaps[i - 1]) << "frame " << i;
}

// Presents are meant to wait for the refresh; a run of quick ones shows they do not.
TEST(Timing, VsyncIsTrustedUntilPresentsKeepComingBackEarly) {
    struct Case {
        std::vector<int> gaps_ms;
        bool trusted;
    };
    const Case cases[] = {
        {{16, 17, 16, 16, 17, 16, 16, 17, 16, 16}, true},
        {{16, 1, 1, 1, 1, 1, 1, 1, 16, 1, 1, 1, 1, 1, 1, 1}, true},  // seven quick in a row at most
        {{16, 1, 1, 1, 1, 1, 1, 1, 1}, false},
        {{16, 0, 0, 0, 0, 0, 0, 0, 0, 16, 16}, false},  // once found out, for good
    };
    for (const Case& c : cases) {
        FramePacer pacer;
        pacer.set_interval(REFRESH);
        TimingClock::time_point now = TimingClock::now();
        for (const int gap : c.gaps_ms) {
            now += milliseconds(gap);
            pacer.vsync_presented(now);
        }
        EXPECT_EQ(pacer.trusts_vsync(), c.trusted) << "after " << c.gaps_ms.size() << " presents";
    }
}

// ---- Screenshots -----------------------------------------------------------------------

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kv-screenshot-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                screen.pixels[y][x] = static_cast<uint8_t>((x / 7 + y / 5) % 16);
        }
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string named(const char* name) const { return (fs::path(folder) / name).string(); }

    void write_text(const char* name, const std::string& text) const {
        std::ofstream(named(name)) << text;
    }

    std::string read_text(const char* name) const {
        std::ifstream in(named(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return {names.begin(), names.end()};
    }

    std::string folder;
};

TEST_F(Screenshot, HoldsTheIndexedScreen) {
    const std::string path = write_numbered_screenshot(folder);
    ASSERT_EQ(fs::path(path).filename(), "kestrovarinda-0001.png");
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(png_read_indexed(path, pixels, width, height));
    ASSERT_EQ(width, SCREEN_WIDTH);
    ASSERT_EQ(height, SCREEN_HEIGHT);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), &screen.pixels[0][0]));
}

TEST_F(Screenshot, NamesCountUpAndNeverOverwrite) {
    write_text("kestrovarinda-0002.png", "kept");
    EXPECT_EQ(fs::path(write_numbered_screenshot(folder)).filename(), "kestrovarinda-0001.png");
    EXPECT_EQ(fs::path(write_numbered_screenshot(folder)).filename(), "kestrovarinda-0003.png");
    EXPECT_EQ(fs::path(write_numbered_screenshot(folder)).filename(), "kestrovarinda-0004.png");
    EXPECT_EQ(read_text("kestrovarinda-0002.png"), "kept");
    // Nothing else is left behind, such as a half-written temporary file.
    EXPECT_EQ(files(),
              (std::vector<std::string>{"kestrovarinda-0001.png", "kestrovarinda-0002.png",
                                        "kestrovarinda-0003.png", "kestrovarinda-0004.png"}));
}

// Links planted in a shared folder, at the numbered names and at the names that
// temporary files once had: each is passed over, and no file they lead to is touched.
TEST_F(Screenshot, PlantedLinksArePassedOverAndNeverFollowed) {
    write_text("victim", "the victim's own file");
    fs::create_symlink(named("victim"), named("kestrovarinda-0001.png"));
    fs::create_symlink(named("victim"), named("kestrovarinda-0001.gif"));
    fs::create_symlink(named("does-not-exist"), named("kestrovarinda-0002.png"));
    fs::create_symlink(named("victim"), named(".kestrovarinda-0003.png.part"));
    EXPECT_EQ(fs::path(write_numbered_screenshot(folder)).filename(), "kestrovarinda-0003.png");
    EXPECT_EQ(fs::path(claim_numbered_file(folder, ".gif")).filename(), "kestrovarinda-0002.gif");
    EXPECT_EQ(read_text("victim"), "the victim's own file");
    EXPECT_FALSE(fs::exists(named("does-not-exist")));
    EXPECT_TRUE(fs::is_symlink(named("kestrovarinda-0001.png")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(named("kestrovarinda-0003.png"))));
    EXPECT_EQ(files(), (std::vector<std::string>{".kestrovarinda-0003.png.part", "kestrovarinda-0001.gif",
                                                 "kestrovarinda-0001.png", "kestrovarinda-0002.gif",
                                                 "kestrovarinda-0002.png", "kestrovarinda-0003.png", "victim"}));
}

TEST_F(Screenshot, FolderThatCannotTakeOneGivesNoPath) {
    EXPECT_EQ(write_numbered_screenshot(named("missing")), "");
    EXPECT_TRUE(files().empty());
}

TEST_F(Screenshot, TheFirstFolderThatTakesOneHasItAndEachRefusalSaysWhy) {
    write_text("blocker", "a file where a folder should be");
    const std::vector<std::string> folders{named("blocker"), named("pictures/new")};
    const auto attempt = [](const std::string& f, std::string& why) { return write_numbered_screenshot(f, why); };
    std::string why;
    const std::string path = write_in_first_folder(folders, attempt, why);
    // The pictures folder did not exist: it is made.
    EXPECT_EQ(path, named("pictures/new") + "/kestrovarinda-0001.png");
    EXPECT_TRUE(fs::is_regular_file(path));

    EXPECT_EQ(write_in_first_folder({named("blocker"), named("blocker/below")}, attempt, why), "");
    EXPECT_EQ(why, named("blocker") + ": Not a directory; " + named("blocker/below") + ": Not a directory");
    EXPECT_EQ(shown_name("./kestrovarinda-0001.png"), "kestrovarinda-0001.png");
    EXPECT_EQ(shown_name("/home/a/Pictures/kestrovarinda-0001.png"), "/home/a/Pictures/kestrovarinda-0001.png");
}

// Sets the variables for the scope of one test and puts the old values back.
class Environment {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Screenshot, ThePicturesFolderFollowsTheUserDirectories) {
    Environment env;
    env.set("HOME", folder.c_str());
    env.set("XDG_CONFIG_HOME", nullptr);
    env.set("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(pictures_folder(), folder + "/Pictures");
    fs::create_directories(named(".config"));
    std::ofstream(named(".config/user-dirs.dirs")) << "# written by xdg-user-dirs-update\n"
                                                     "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(pictures_folder(), folder + "/Bilder");
    env.set("XDG_PICTURES_DIR", "/srv/shots");
    EXPECT_EQ(pictures_folder(), "/srv/shots");
    EXPECT_EQ(picture_folders(), (std::vector<std::string>{".", "/srv/shots"}));
    env.set("XDG_PICTURES_DIR", "relative");
    env.set("HOME", nullptr);
    EXPECT_EQ(pictures_folder(), "");
    EXPECT_EQ(picture_folders(), (std::vector<std::string>{"."}));
    env.set("HOME", "relative-home");
    EXPECT_EQ(pictures_folder(), "") << "a HOME that is not absolute is no home";
}

// Run in a child with an alarm: a read that waits for a writer, or one that never
// ends, is caught instead of holding up the test.
bool answers_within_seconds(unsigned seconds, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        work();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Screenshot, AHostileUserDirsFileHoldsNothingUp) {
    Environment env;
    env.set("HOME", folder.c_str());
    env.set("XDG_CONFIG_HOME", nullptr);
    env.set("XDG_PICTURES_DIR", nullptr);
    fs::create_directories(named(".config"));
    const std::string dirs = named(".config/user-dirs.dirs");
    ASSERT_EQ(::mkfifo(dirs.c_str(), 0600), 0);
    EXPECT_TRUE(answers_within_seconds(5, [] { pictures_folder(); })) << "a pipe nobody writes";
    EXPECT_EQ(pictures_folder(), folder + "/Pictures");
    fs::remove(dirs);
    fs::create_symlink("/dev/zero", dirs);
    EXPECT_TRUE(answers_within_seconds(5, [] { pictures_folder(); })) << "an endless device";
    fs::remove(dirs);
    {
        std::ofstream big(dirs);
        big << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n" << std::string(1 << 20, '#') << "\n";
    }
    EXPECT_EQ(pictures_folder(), folder + "/Pictures") << "a file far larger than any such list";
}

// ---- GIF delays of a window recording ----------------------------------------------------

std::vector<int> delays_for(std::initializer_list<double> milliseconds) {
    GifFrameTimer timer;
    std::vector<int> delays;
    for (const double ms : milliseconds) {
        delays.push_back(timer.delay_for(std::chrono::duration_cast<TimingClock::duration>(
            std::chrono::duration<double, std::milli>(ms))));
    }
    return delays;
}

TEST(GifFrameTimer, GivesEachFrameItsTimeOnTheScreen) {
    EXPECT_EQ(delays_for({500, 80, 1234}), (std::vector<int>{50, 8, 123}));
    // Thirty frames a second: 3.33 hundredths each, rounded so that three take ten.
    EXPECT_EQ(delays_for({1000.0 / 30, 1000.0 / 30, 1000.0 / 30, 1000.0 / 30, 1000.0 / 30, 1000.0 / 30}),
              (std::vector<int>{3, 4, 3, 3, 4, 3}));
}

TEST(GifFrameTimer, NoFrameIsShorterThanTwoHundredthsAndShortFramesAreNotPaidBack) {
    // Sixty frames a second cannot be shown faster than fifty.
    for (const int delay : delays_for({1000.0 / 60, 1000.0 / 60, 1000.0 / 60, 1000.0 / 60})) EXPECT_EQ(delay, 2);
    EXPECT_EQ(delays_for({0, 5, 0, 700}), (std::vector<int>{2, 2, 2, 70}));
}

TEST(GifFrameTimer, AVeryLongStillKeepsToTheLongestDelay) {
    EXPECT_EQ(delays_for({1e9}), (std::vector<int>{GIF_MAX_DELAY}));
}

// ---- The window's title -------------------------------------------------------------------

TEST(WindowTitle, ShowsANoticeForAFewSecondsOverTheTitleItReplaces) {
    const TimingClock::time_point t0{};
    WindowTitle title;
    EXPECT_EQ(title.at(t0), "Kestrovarinda");
    title.set_recording(true);
    EXPECT_EQ(title.at(t0), RECORDING_TITLE);
    title.show_notice("kestrovarinda-0001.png written", t0);
    EXPECT_EQ(title.at(t0 + NOTICE_TIME - std::chrono::milliseconds(1)),
              "Kestrovarinda - kestrovarinda-0001.png written");
    EXPECT_EQ(title.at(t0 + NOTICE_TIME), RECORDING_TITLE);
    title.set_recording(false);
    EXPECT_EQ(title.at(t0 + NOTICE_TIME), "Kestrovarinda");
    // A path of any length keeps the title short, with its beginning and its end.
    const std::string path = "/pictures/" + std::string(5 << 20, 'a') + "/kestrovarinda-0001.png";
    title.show_notice("screenshot " + path, t0);
    const std::string shown = title.at(t0);
    EXPECT_LE(shown.size(), std::string("Kestrovarinda - ").size() + NOTICE_MAX_CHARS);
    EXPECT_EQ(shown.substr(0, 36), "Kestrovarinda - screenshot /pictures");
    EXPECT_EQ(shown.substr(shown.size() - 22), "kestrovarinda-0001.png");
    EXPECT_NE(shown.find("..."), std::string::npos);
}
