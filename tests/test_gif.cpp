// Animated GIFs: the writer, the headless frame hook, and whole runs with --gif, read
// back through giflib.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif_read.h"
#include "files/gif_writer.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "files/png_io.h"
#include "platform/screen.h"
#include "play/play.h"
#include "play/script.h"

namespace fs = std::filesystem;
using Picture = std::vector<uint8_t>;

namespace {

// A fresh folder under the system's temporary folder, removed at the end of the test.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kv-gif-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

GifContents gif_contents(const std::string& path) {
    GifContents contents;
    std::string message;
    EXPECT_TRUE(read_gif(path, contents, message)) << message;
    return contents;
}

void expect_screen_palette(const GifContents& gif) {
    ASSERT_EQ(gif.colors.size(), static_cast<size_t>(PALETTE_SIZE));
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        EXPECT_EQ(gif.colors[i].r, palette[i].r) << "colour " << i;
        EXPECT_EQ(gif.colors[i].g, palette[i].g) << "colour " << i;
        EXPECT_EQ(gif.colors[i].b, palette[i].b) << "colour " << i;
    }
}

std::vector<int> delays(const GifContents& gif) {
    std::vector<int> out;
    for (const GifFrame& f : gif.frames) out.push_back(f.delay);
    return out;
}

// A small picture: every pixel colour `base`, with a few pixels set as given.
struct Dot {
    int x, y;
    uint8_t color;
};
constexpr int W = 6, H = 4;
Picture small_picture(uint8_t base, std::initializer_list<Dot> dots = {}) {
    Picture p(W * H, base);
    for (const Dot& d : dots) p[d.y * W + d.x] = d.color;
    return p;
}

// ---- The writer ---------------------------------------------------------------------

TEST(GifWriter, FramesReadBackAsThePicturesInThePalette) {
    TempDir dir;
    const Picture a = small_picture(1, {{0, 0, 15}, {5, 3, 14}});
    const Picture b = small_picture(1, {{2, 1, 4}});
    const Picture c = small_picture(9, {{3, 2, 0x1C}});  // kept as colour 12
    GifWriter gif;
    ASSERT_TRUE(gif.open(dir.file("a.gif"), W, H, 7));
    for (const Picture* p : {&a, &b, &b, &c, &a}) gif.add(p->data());
    EXPECT_EQ(gif.frame_count(), 4);
    ASSERT_TRUE(gif.close());
    EXPECT_FALSE(gif.is_open());

    const GifContents read = gif_contents(dir.file("a.gif"));
    EXPECT_EQ(read.width, W);
    EXPECT_EQ(read.height, H);
    expect_screen_palette(read);
    EXPECT_TRUE(read.loops_forever);
    ASSERT_EQ(read.frames.size(), 4u);
    EXPECT_EQ(read.frames[0].picture, a);
    EXPECT_EQ(read.frames[1].picture, b);
    EXPECT_EQ(read.frames[2].picture, small_picture(9, {{3, 2, 12}}));
    EXPECT_EQ(read.frames[3].picture, a);
    // The repeated picture is one frame shown twice as long.
    EXPECT_EQ(delays(read), (std::vector<int>{7, 14, 7, 7}));
    for (const GifFrame& f : read.frames) EXPECT_EQ(f.disposal, DISPOSE_DO_NOT);
}

TEST(GifWriter, EachFrameAfterTheFirstHoldsOnlyWhatChanged) {
    TempDir dir;
    GifWriter gif;
    ASSERT_TRUE(gif.open(dir.file("r.gif"), W, H, 5));
    gif.add(small_picture(0).data());
    gif.add(small_picture(0, {{1, 1, 3}, {3, 2, 3}}).data());
    gif.add(small_picture(0, {{1, 1, 3}, {3, 2, 3}, {5, 0, 2}}).data());
    ASSERT_TRUE(gif.close());
    const GifContents read = gif_contents(dir.file("r.gif"));
    ASSERT_EQ(read.frames.size(), 3u);
    struct Rect {
        int left, top, width, height;
    };
    const Rect expected[] = {{0, 0, W, H}, {1, 1, 3, 2}, {5, 0, 1, 1}};
    for (size_t i = 0; i < 3; ++i) {
        const GifFrame& f = read.frames[i];
        EXPECT_EQ(f.left, expected[i].left) << "frame " << i;
        EXPECT_EQ(f.top, expected[i].top) << "frame " << i;
        EXPECT_EQ(f.width, expected[i].width) << "frame " << i;
        EXPECT_EQ(f.height, expected[i].height) << "frame " << i;
    }
    EXPECT_EQ(read.frames[2].picture, small_picture(0, {{1, 1, 3}, {3, 2, 3}, {5, 0, 2}}));
}

TEST(GifWriter, AStillLongerThanAFrameCanHoldGoesOnInANewFrame) {
    TempDir dir;
    const Picture p = small_picture(6);
    GifWriter gif;
    ASSERT_TRUE(gif.open(dir.file("s.gif"), W, H, 30000));
    for (int i = 0; i < 3; ++i) gif.add(p.data());
    ASSERT_TRUE(gif.close());
    const GifContents read = gif_contents(dir.file("s.gif"));
    EXPECT_EQ(delays(read), (std::vector<int>{60000, 30000}));
    for (const GifFrame& f : read.frames) EXPECT_EQ(f.picture, p);
}

TEST(GifWriter, APictureCanBeGivenTheTimeItWasShownAfterwards) {
    TempDir dir;
    const Picture a = small_picture(1);
    const Picture b = small_picture(2);
    GifWriter gif;
    ASSERT_TRUE(gif.open(dir.file("t.gif"), W, H, 8));
    gif.retime_last(50);  // nothing added yet: nothing to retime
    gif.add(a.data());
    gif.retime_last(3);
    gif.add(a.data());  // the same picture: its frame grows by this one's time
    gif.retime_last(20);
    gif.add(b.data());
    gif.retime_last(GIF_MAX_DELAY + 5);
    ASSERT_TRUE(gif.close());
    const GifContents read = gif_contents(dir.file("t.gif"));
    EXPECT_EQ(delays(read), (std::vector<int>{23, GIF_MAX_DELAY}));
}

TEST(GifWriter, RefusesWhatItCannotWrite) {
    TempDir dir;
    GifWriter gif;
    EXPECT_FALSE(gif.open("/nonexistent-folder/x.gif", W, H, 8));
    EXPECT_FALSE(gif.open(dir.file("d0.gif"), W, H, 0));
    EXPECT_FALSE(gif.open(dir.file("d1.gif"), W, H, GIF_MAX_DELAY + 1));
    EXPECT_FALSE(gif.open(dir.file("w.gif"), 0, H, 8));
    EXPECT_FALSE(gif.is_open());
    EXPECT_FALSE(fs::exists(dir.file("d0.gif")));
    // Without a file, pictures go nowhere and there is nothing to finish.
    gif.add(small_picture(1).data());
    EXPECT_EQ(gif.frame_count(), 0);
    EXPECT_FALSE(gif.close());

    ASSERT_TRUE(gif.open(dir.file("once.gif"), W, H, 8));
    EXPECT_FALSE(gif.open(dir.file("twice.gif"), W, H, 8));
    EXPECT_TRUE(gif.close());

    // A device that takes no bytes: the failure shows when the file is finished.
    if (fs::exists("/dev/full")) {
        ASSERT_TRUE(gif.open("/dev/full", W, H, 8));
        gif.add(small_picture(2).data());
        EXPECT_FALSE(gif.close());
    }
}

// ---- The headless backend's frame hook -------------------------------------------------

class HeadlessFrames : public ::testing::Test {
protected:
    void TearDown() override {
        backend_install(nullptr);
        kbd_reset();
    }
};

std::string trace;
void note_frame() { trace += 'h'; }

void load(const std::string& text) {
    ParseResult result = parse_script(text);
    ASSERT_TRUE(result.ok) << format_script_error(result.error);
    kbd_reset();
    headless_load(std::move(result.items));
    headless_set_frame_hook(note_frame);
    backend_install(headless_backend());
}

// A key byte in a trace; the 0 before a scan code is written "0".
char traced(int key) { return key == 0 ? '0' : static_cast<char>(key); }

// A program that draws ("d"), polls and takes a key byte if there is one, until the
// script runs out; the hook marks each of its calls with "h".
std::string poll_loop(const std::string& script) {
    load(script);
    trace.clear();
    try {
        while (trace.size() < 100) {
            trace += 'd';
            if (kbd_hit()) trace += traced(kbd_read());
        }
    } catch (const ScriptExhausted&) {
    }
    return trace;
}

// A program that only reads keys; "h" marks the hook, the keys are written as read.
std::string read_loop(const std::string& script) {
    load(script);
    trace.clear();
    try {
        while (trace.size() < 100) trace += traced(kbd_read());
    } catch (const ScriptExhausted&) {
    }
    return trace;
}

TEST_F(HeadlessFrames, HookIsCalledAtEveryWaitAndPoll) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "dh"},
        {"a b", "dhadhbdh"},
        {"a @frames 2 b", "dhadhdhdhbdh"},
        // The poll that finds the scan code still queued is a frame of its own.
        {"Up", "dh0dhHdh"},
    };
    for (const auto& [script, expected] : cases) EXPECT_EQ(poll_loop(script), expected) << script;
    // A blocking read passes over frames directives and calls the hook once a key.
    EXPECT_EQ(read_loop("a @frames 3 b"), "hahbh");
}

TEST_F(HeadlessFrames, HookRunsBeforeTheScriptIsHandled) {
    TempDir dir;
    // The hook paints a pixel; a shot at the same wait must already show it.
    load("a @shot " + dir.file("s.png") + " b");
    screen_reset();
    headless_set_frame_hook([] { screen.pixels[0][0] = static_cast<uint8_t>(screen.pixels[0][0] + 1); });
    kbd_read();
    kbd_read();
    Picture pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(png_read_indexed(dir.file("s.png"), pixels, width, height));
    EXPECT_EQ(pixels[0], 2);
}

TEST_F(HeadlessFrames, RecordStartsTheHookAtTheNextWaitOrPoll) {
    EXPECT_EQ(read_loop("a b @record c d"), "abchdh");
    EXPECT_EQ(read_loop("@record a"), "ah");
    EXPECT_EQ(poll_loop("a @record @frames 1 b"), "daddhbdh");
    // A new script without one calls the hook from its start again.
    EXPECT_EQ(read_loop("a b"), "hahbh");
}

// ---- Whole runs with --gif -----------------------------------------------------------

Picture read_png(const std::string& path) {
    Picture pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(png_read_indexed(path, pixels, width, height)) << path;
    EXPECT_EQ(width, SCREEN_WIDTH) << path;
    EXPECT_EQ(height, SCREEN_HEIGHT) << path;
    return pixels;
}

// A cube of edge 0.5 at the origin, then out of the menu bar, where the scene spins.
constexpr const char* CUBE = "Right Enter Down*3 Enter Enter Right*5 Enter Esc ";

PlayOptions gif_run(const std::string& script, const TempDir& dir, int delay = GIF_DEFAULT_DELAY) {
    PlayOptions options;
    options.script_text = script;
    options.gif = dir.file("run.gif");
    options.gif_delay = delay;
    options.final_png = dir.file("final.png");
    return options;
}

void expect_screen_gif(const GifContents& gif) {
    EXPECT_EQ(gif.width, SCREEN_WIDTH);
    EXPECT_EQ(gif.height, SCREEN_HEIGHT);
    expect_screen_palette(gif);
    EXPECT_TRUE(gif.loops_forever);
}

TEST(GifRun, MovieMakerGivesOneFramePerTurnMatchingTheShots) {
    TempDir dir;
    constexpr int turns = 5;
    std::string script = std::string(CUBE) + "@record Esc @shot " + dir.file("s0.png");
    for (int k = 1; k <= turns; ++k) script += " @frames 1 @shot " + dir.file("s" + std::to_string(k) + ".png");
    const PlayOptions options = gif_run(script, dir, 5);
    ASSERT_EQ(play_run(options), PLAY_DONE);

    const GifContents gif = gif_contents(options.gif);
    expect_screen_gif(gif);
    ASSERT_EQ(gif.frames.size(), static_cast<size_t>(turns + 1));
    for (int k = 0; k <= turns; ++k) {
        EXPECT_TRUE(gif.frames[k].picture == read_png(dir.file("s" + std::to_string(k) + ".png"))) << "frame " << k;
    }
    EXPECT_EQ(delays(gif), std::vector<int>(turns + 1, 5));
    EXPECT_TRUE(gif.frames.back().picture == read_png(options.final_png));
}

TEST(GifRun, FramesDirectiveInMovieMakerGivesNPlusOneFrames) {
    for (const int n : {0, 1, 7}) {
        TempDir dir;
        const PlayOptions options = gif_run(std::string(CUBE) + "@record Esc @frames " + std::to_string(n), dir);
        ASSERT_EQ(play_run(options), PLAY_DONE);
        const GifContents gif = gif_contents(options.gif);
        expect_screen_gif(gif);
        ASSERT_EQ(gif.frames.size(), static_cast<size_t>(n + 1)) << "@frames " << n;
        for (size_t k = 1; k < gif.frames.size(); ++k) {
            EXPECT_FALSE(gif.frames[k].picture == gif.frames[k - 1].picture) << "frame " << k << " of @frames " << n;
        }
        EXPECT_EQ(delays(gif), std::vector<int>(n + 1, GIF_DEFAULT_DELAY));
    }
}

// Without @record every wait is recorded from start-up on: a shot before each key
// takes the picture of each wait, and the run's final picture is the last one.
TEST(GifRun, WholeRunHoldsEveryWaitAndMergesStills) {
    TempDir dir;
    const char* keys[] = {"x", "Right", "Enter", "Down", "Down", "Esc", "x"};
    std::string script;
    std::vector<std::string> shots;
    for (const char* key : keys) {
        shots.push_back(dir.file("p" + std::to_string(shots.size()) + ".png"));
        script += "@shot " + shots.back() + " " + key + "\n";
    }
    const PlayOptions options = gif_run(script, dir, 3);
    ASSERT_EQ(play_run(options), PLAY_DONE);
    shots.push_back(options.final_png);

    std::vector<Picture> expected;
    std::vector<int> expected_delays;
    for (const std::string& shot : shots) {
        Picture picture = read_png(shot);
        if (!expected.empty() && picture == expected.back()) {
            expected_delays.back() += 3;
            continue;
        }
        expected.push_back(std::move(picture));
        expected_delays.push_back(3);
    }
    // 'x' does nothing at the menu bar, so some waits showed the same picture.
    ASSERT_LT(expected.size(), shots.size());

    const GifContents gif = gif_contents(options.gif);
    expect_screen_gif(gif);
    ASSERT_EQ(gif.frames.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_TRUE(gif.frames[k].picture == expected[k]) << "frame " << k;
    EXPECT_EQ(delays(gif), expected_delays);
}

bool program_ran;
void note_run() {
    program_ran = true;
    kbd_read();
}

TEST(GifRun, AGifThatCannotBeWrittenFailsTheRun) {
    TempDir dir;
    PlayOptions options;
    options.program = note_run;
    options.gif = "/nonexistent-folder/x.gif";
    program_ran = false;
    EXPECT_EQ(play_run(options), PLAY_FAILED);
    EXPECT_FALSE(program_ran);
    // A bad script is refused before any file is made.
    options.gif = dir.file("bad.gif");
    options.script_text = "NoSuchKey";
    EXPECT_EQ(play_run(options), PLAY_BAD_INPUT);
    EXPECT_FALSE(fs::exists(options.gif));
    // A file whose bytes cannot be stored fails once the run is over.
    if (fs::exists("/dev/full")) {
        options.gif = "/dev/full";
        options.script_text = "a";
        EXPECT_EQ(play_run(options), PLAY_FAILED);
        EXPECT_TRUE(program_ran);
    }
}

// A disk that fills during the run leaves the GIF that was there before, and no part of
// the new one.
TEST(GifRun, AFullDiskLeavesThePreviousFileAndNoPartOfTheNewOne) {
    TempDir dir;
    const std::string path = dir.file("run.gif");
    {
        std::FILE* old = std::fopen(path.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        std::fputs("the old recording", old);
        std::fclose(old);
    }
    PlayOptions options;
    options.program = note_run;
    options.script_text = "a";
    options.gif = path;
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_limit;
    limit.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int status = play_run(options);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(status, PLAY_FAILED);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old recording");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// ---- The command line ------------------------------------------------------------------

ArgsResult parse_args(std::vector<const char*> args, PlayOptions& options, std::string& message) {
    args.insert(args.begin(), "kestrovarinda-play");
    return parse_play_arguments(static_cast<int>(args.size()), args.data(), options, message);
}

TEST(GifArguments, TakeAFileAndADelay) {
    PlayOptions options;
    std::string message;
    ASSERT_EQ(parse_args({"--gif", "t.gif", "--gif-delay", "65535", "--script", ""}, options, message),
              ArgsResult::Run)
        << message;
    EXPECT_EQ(options.gif, "t.gif");
    EXPECT_EQ(options.gif_delay, 65535);
    PlayOptions defaults;
    ASSERT_EQ(parse_args({"--gif", "t.gif"}, defaults, message), ArgsResult::Run) << message;
    EXPECT_EQ(defaults.gif_delay, GIF_DEFAULT_DELAY);
    PlayOptions none;
    ASSERT_EQ(parse_args({}, none, message), ArgsResult::Run);
    EXPECT_EQ(none.gif, "");
}

TEST(GifArguments, RefuseWhatCannotBeRecorded) {
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"--gif"}, "'--gif' needs a value"},
        {{"--gif", ""}, "empty"},
        {{"--gif", "a.gif", "--gif", "b.gif"}, "given twice"},
        {{"--gif-delay", "8"}, "--gif-delay needs --gif"},
        {{"--gif", "a.gif", "--gif-delay", "0"}, "bad --gif-delay '0'"},
        {{"--gif", "a.gif", "--gif-delay", "65536"}, "from 1 to 65535"},
        {{"--gif", "a.gif", "--gif-delay", "8cs"}, "bad --gif-delay"},
        {{"--gif", "a.gif", "--gif-delay", ""}, "bad --gif-delay"},
        {{"--gif", "a.gif", "--gif-delay", "99999999999"}, "bad --gif-delay"},
    };
    for (const auto& [args, reason] : cases) {
        PlayOptions options;
        std::string message;
        EXPECT_EQ(parse_args(args, options, message), ArgsResult::Error) << reason;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
}

}  // namespace
