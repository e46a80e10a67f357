// The headless player: the script language, the backend's timing, the state line and runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "files/png_io.h"
#include "files/safe_file.h"
#include "platform/screen.h"
#include "play/play.h"
#include "play/script.h"
#include "play/state_json.h"
#include "render/render_state.h"
#include "scene/body_store.h"
#include "ui/ui_state.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {

// Items written compactly: "13" or "0,72" for keys, "shot:FILE", "frames:N",
// "ticks:N" and "state" for directives.
std::string describe(const ScriptItem& item) {
    switch (item.kind) {
    case ScriptItemKind::Key:
        // Extended keys hold two bytes, a 0 and then the scan code, so Up comes out as "0,72"
        // while Enter is the single byte "13".
        return item.byte_count == 2 ? std::to_string(item.bytes[0]) + "," + std::to_string(item.bytes[1])
                                    : std::to_string(item.bytes[0]);
    case ScriptItemKind::Shot:
        return "shot:" + item.path;
    case ScriptItemKind::Svg:
        return "svg:" + item.path;
    case ScriptItemKind::Frames:
        return "frames:" + std::to_string(item.count);
    case ScriptItemKind::Ticks:
        return "ticks:" + std::to_string(item.count);
    case ScriptItemKind::State:
        return "state";
    case ScriptItemKind::Record:
        return "record";
    }
    // Reached only when kind holds a value that none of the cases names; the "?" then shows up as
    // a mismatch in the compared list.
    return "?";
}

// Turns a script into the list of its described items, so that a test can compare whole scripts at
// once. A refused script is reported with EXPECT, since ASSERT cannot be used in a function that
// returns a value; the caller's comparison then goes on with whatever items the result holds.
Strings parsed(const std::string& text) {
    const ParseResult result = parse_script(text);
    EXPECT_TRUE(result.ok) << text << " -> " << format_script_error(result.error);
    Strings out;
    for (const ScriptItem& item : result.items) out.push_back(describe(item));
    return out;
}

// Loads a script into the headless backend and makes it the installed one.
void load(const std::string& text) {
    ParseResult result = parse_script(text);
    // A failed ASSERT leaves load() only. The calling test goes on, with the backend that was
    // installed before.
    ASSERT_TRUE(result.ok) << format_script_error(result.error);
    // Bytes still queued from an earlier script would be read ahead of the new one, for instance
    // the scan code of an arrow key of which only the 0 was taken.
    kbd_reset();
    headless_load(std::move(result.items));
    backend_install(headless_backend());
}

// A fresh folder under the system's temporary folder, removed at the end of the test.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kv-play-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a
        // writable string, and path is taken from it only after the call.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
};

// ---- The script language -----------------------------------------------------------

struct ParseCase {
    const char* text;
    Strings items;
};

// Covers keys, quoted texts and directives. Inside quotes a # is a key (35), but in an unquoted
// file name it begins a comment, so "@shot a#b" gives the file "a". An empty quoted text is
// allowed and gives no item, and so are counts of 0 for frames and ticks.
TEST(ScriptParser, EveryTokenKindGivesItsItems) {
    const ParseCase cases[] = {
        {"Enter Esc Backspace Tab Space", {"13", "27", "8", "9", "32"}},
        {"Up Down Left Right Home End", {"0,72", "0,80", "0,75", "0,77", "0,71", "0,79"}},
        {"PgUp PgDn Ins Del", {"0,73", "0,81", "0,82", "0,83"}},
        {"F1 F2 F5 F9 F10", {"0,59", "0,60", "0,63", "0,67", "0,68"}},
        {"z M 7 * @ \\ ~ !", {"122", "77", "55", "42", "64", "92", "126", "33"}},
        {"\"a b#c\"", {"97", "32", "98", "35", "99"}},
        {R"("\"q\" \\")", {"34", "113", "34", "32", "92"}},
        {"\"\" x", {"120"}},
        {"@shot out.png @frames 3 @ticks 18 @state @frames 0 @ticks 0",
         {"shot:out.png", "frames:3", "ticks:18", "state", "frames:0", "ticks:0"}},
        {"@shot \"my picture.png\" @shot a#b", {"shot:my picture.png", "shot:a"}},
        {"@record a @record", {"record", "97", "record"}},
        {"@svg a.svg @svg \"b c.svg\"", {"svg:a.svg", "svg:b c.svg"}},
        {"@frames 1000000", {"frames:1000000"}},
        {"", {}},
        {"  # nothing but a comment\n\n", {}},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(parsed(c.text), c.items) << c.text;
}

// The number after the last * is the count, so "**2" is the * key twice and "@*2" the @ key twice,
// not a directive. A quoted text is repeated as a whole: "ab"*3 gives a b a b a b and not a a a b
// b b. Leading zeros do not change the count.
TEST(ScriptParser, RepetitionRepeatsKeysAndWholeTexts) {
    const ParseCase cases[] = {
        {"Right*3", {"0,77", "0,77", "0,77"}},
        {"x*2 y", {"120", "120", "121"}},
        {"\"ab\"*3", {"97", "98", "97", "98", "97", "98"}},
        {"**2 @*2", {"42", "42", "64", "64"}},
        {"Enter*007", Strings(7, "13")},
        {"Esc*1", {"27"}},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(parsed(c.text), c.items) << c.text;
    // The largest count allowed; 10000 is among the refused cases below. Here the number of items
    // is enough to check.
    EXPECT_EQ(parsed("a*9999").size(), 9999u);
}

TEST(ScriptParser, CommentsRunToTheEndOfTheLineOutsideQuotes) {
    // Traced through: a, then a comment; a line that is all comment; e, cut off from f and g by
    // the # right behind it; the quoted # (35); the five characters of "h # i"; a comment straight
    // after the closing quote; and k on the last line.
    EXPECT_EQ(parsed("a # b c\n# d\ne#f g\n\"#\" \"h # i\"#j\nk"),
              (Strings{"97", "101", "35", "104", "32", "35", "32", "105", "107"}));
    // Windows line ends are white space like any other.
    EXPECT_EQ(parsed("a\r\nb\r\n"), (Strings{"97", "98"}));
}

TEST(ScriptParser, ItemsRememberTheirLines) {
    const ParseResult result = parse_script("a\n\n@state Up\n  \"xy\"*2 # c\n@shot p.png");
    ASSERT_TRUE(result.ok);
    std::vector<int> lines;
    for (const ScriptItem& item : result.items) lines.push_back(item.line);
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 3, 4, 4, 4, 4, 5}));
}

// A script that must be refused. The line and the token are compared exactly, the reason only in
// part, so its wording may grow around the given words.
struct ErrorCase {
    const char* text;
    int line;
    const char* token;
    const char* reason;  // a part of the reason
};

// The token is the text as written, with its quotes and its repetition ("Foo*2"). When an argument
// is missing, the directive itself is named; the argument must stand on the same line, so "@shot"
// followed by a line "p.png" is refused. An unterminated quote is cut at the end of its line and
// loses trailing blanks. Key names and directives are case-sensitive, and a key name wrong only in
// case gets a suggestion.
TEST(ScriptParser, RefusesMalformedScriptsNamingLineAndToken) {
    const ErrorCase cases[] = {
        {"Enter\nFoo", 2, "Foo", "unknown key name"},
        {"enter", 1, "enter", "did you mean 'Enter'?"},
        {"f10", 1, "f10", "did you mean 'F10'?"},
        {"F11", 1, "F11", "unknown key name"},
        {"ab\"c\"", 1, "ab\"c\"", "unknown key name"},
        {"a\n  \"abc d  ", 2, "\"abc d", "unterminated quote"},
        {"\"ab\ncd\"", 1, "\"ab", "unterminated quote"},
        {R"("a\")", 1, R"("a\")", "unterminated quote"},
        {R"(x "a\nb")", 1, R"("a\nb")", "unknown escape"},
        {"\"caf\xc3\xa9\"", 1, "\"caf\xc3\xa9\"", "printable ASCII"},
        {"\"a\tb\"", 1, "\"a\tb\"", "printable ASCII"},
        {"\x01", 1, "\x01", "not a printable character"},
        {"\"ab\"x", 1, "\"ab\"x", "unexpected text after the closing quote"},
        {"Right*0", 1, "Right*0", "from 1 to 9999"},
        {"Right*10000", 1, "Right*10000", "from 1 to 9999"},
        {"Right*", 1, "Right*", "from 1 to 9999"},
        {"Right*x", 1, "Right*x", "from 1 to 9999"},
        {"Right*-1", 1, "Right*-1", "from 1 to 9999"},
        {"a*99999999999999999999", 1, "a*99999999999999999999", "from 1 to 9999"},
        {"\"ab\"*0", 1, "\"ab\"*0", "from 1 to 9999"},
        {"Foo*2", 1, "Foo*2", "unknown key name"},
        {"x\n@shot", 2, "@shot", "missing its file name"},
        {"@shot # p.png", 1, "@shot", "missing its file name"},
        {"@shot\np.png", 1, "@shot", "missing its file name"},
        {"@shot \"\"", 1, "\"\"", "empty"},
        {"@shot \"a b\"c", 1, "\"a b\"c", "unexpected text"},
        {"@frames", 1, "@frames", "missing its count"},
        {"@ticks\n5", 1, "@ticks", "missing its count"},
        {"@frames x", 1, "x", "from 0 to 1000000"},
        {"@frames 1000001", 1, "1000001", "from 0 to 1000000"},
        {"@ticks -3", 1, "-3", "from 0 to 1000000"},
        {"@ticks \"5\"", 1, "\"5\"", "from 0 to 1000000"},
        {"@bogus", 1, "@bogus", "unknown directive"},
        {"@State", 1, "@State", "unknown directive"},
        {"@shot*2 p.png", 1, "@shot*2", "unknown directive"},
    };
    for (const ErrorCase& c : cases) {
        const ParseResult result = parse_script(c.text);
        ASSERT_FALSE(result.ok) << c.text;
        // A refused script gives no items at all, not even those before the bad token, so half a
        // script can never be played.
        EXPECT_TRUE(result.items.empty()) << c.text;
        EXPECT_EQ(result.error.line, c.line) << c.text;
        EXPECT_EQ(result.error.token, c.token) << c.text;
        EXPECT_NE(result.error.reason.find(c.reason), std::string::npos)
            << c.text << " -> " << result.error.reason;
    }
}

TEST(ScriptParser, ErrorMessageNamesLineAndToken) {
    const ParseResult result = parse_script("Enter\n  Esc Foo Up");
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(format_script_error(result.error), "line 2: token 'Foo': unknown key name");
}

// ---- The backend's timing ------------------------------------------------------------

// Leaves no backend and no keys behind for the tests that follow.
class HeadlessBackend : public ::testing::Test {
protected:
    // Runs after a failed test too, so a test that stops halfway cannot hand its backend or its
    // queued bytes to the next one.
    void TearDown() override {
        backend_install(nullptr);
        kbd_reset();
    }
};

// A program that draws a frame ("d"), then polls and takes the key if there is one;
// returns what it did until the script ran out (or "..." if it never does).
std::string poll_loop(const std::string& script) {
    load(script);
    std::string trace;
    try {
        // Every round adds one or two characters, so a script that never runs out stops the loop
        // at 100 or 101 characters instead of hanging the test.
        while (trace.size() < 100) {
            trace += 'd';
            if (kbd_hit()) trace += static_cast<char>(kbd_read());
        }
        return trace + "...";
    } catch (const ScriptExhausted&) {
    }
    return trace;
}

// "@frames N" makes N polls fail. For "a @frames 2 b" the program draws and takes a, draws and
// finds nothing twice, then draws and takes b: d a d d d b d. The closing d is the frame drawn
// before the poll that meets the end of the script. Directives in a row add up, and ticks between
// them make no difference.
TEST_F(HeadlessBackend, FramesMakePollsFindNoKey) {
    const std::pair<const char*, const char*> cases[] = {
        {"a b", "dadbd"},
        {"a @frames 0 b", "dadbd"},
        {"a @frames 1 b", "daddbd"},
        {"a @frames 2 b", "dadddbd"},  // N + 1 frames before b
        {"@frames 2 a", "dddad"},
        {"a @frames 2", "daddd"},
        {"a @frames 1 @frames 1 b", "dadddbd"},
        {"a @frames 1 @ticks 1 @frames 1 b", "dadddbd"},
        {"", "d"},
    };
    for (const auto& [script, trace] : cases) EXPECT_EQ(poll_loop(script), trace) << script;
}

TEST_F(HeadlessBackend, BlockingReadPassesOverFrames) {
    load("a @frames 3 b @frames 2 c");
    EXPECT_EQ(kbd_read(), 'a');
    EXPECT_FALSE(kbd_hit());  // the frames directive now has 2 left
    EXPECT_EQ(kbd_read(), 'b');  // and a read drops it
    EXPECT_EQ(kbd_read(), 'c');
    // Once the script is used up, polls and reads both throw, and they go on doing so on later
    // calls.
    EXPECT_THROW(kbd_hit(), ScriptExhausted);
    EXPECT_THROW(kbd_read(), ScriptExhausted);
}

TEST_F(HeadlessBackend, ExtendedKeyIsDeliveredAsAUnit) {
    load("Up @ticks 5 @frames 1 x");
    EXPECT_EQ(kbd_read(), 0);
    // The scan code is still queued, so neither the ticks nor the frames apply yet.
    EXPECT_TRUE(kbd_hit());
    EXPECT_EQ(clock_ticks(), 0u);
    EXPECT_EQ(kbd_read(), 72);
    // With both bytes of Up taken, this poll moves on in the script: it adds the 5 ticks, then
    // uses up the one frame by finding no key. The poll after it finds x.
    EXPECT_FALSE(kbd_hit());
    EXPECT_EQ(clock_ticks(), 5u);
    EXPECT_TRUE(kbd_hit());
    EXPECT_EQ(kbd_read(), 'x');
}

TEST_F(HeadlessBackend, ClockStandsStillUnlessAdvanced) {
    // Ticks count when the program asks for a key and the script passes over them, not when it is
    // loaded. So the clock reads 0 before the first read, 5 after a, still 5 after b, and 5 + 3 +
    // 2 = 10 after c.
    load("@ticks 5 a b @ticks 3 @ticks 2 c");
    EXPECT_EQ(clock_ticks(), 0u);
    EXPECT_EQ(kbd_read(), 'a');
    EXPECT_EQ(clock_ticks(), 5u);
    EXPECT_EQ(kbd_read(), 'b');
    EXPECT_EQ(clock_ticks(), 5u);
    EXPECT_EQ(kbd_read(), 'c');
    EXPECT_EQ(clock_ticks(), 10u);
    // A new script starts the clock again.
    load("a");
    EXPECT_EQ(clock_ticks(), 0u);
}

// Kept outside the test because count_state takes no argument through which it could reach a local
// counter. The test sets it back to 0 itself.
int state_calls;
void count_state() { ++state_calls; }

TEST_F(HeadlessBackend, StateIsPrintedWhenTheProgramNextAsksForAKey) {
    load("a @state b @state");
    state_calls = 0;
    // The hook has to be set after load(), since loading a script drops the one set before; the
    // last part of this test relies on that.
    headless_set_state_hook(count_state);
    EXPECT_EQ(kbd_read(), 'a');
    EXPECT_EQ(state_calls, 0);
    EXPECT_EQ(kbd_read(), 'b');
    EXPECT_EQ(state_calls, 1);
    // The directive at the very end still counts: it is carried out before the poll reports that
    // the script has run out.
    EXPECT_THROW(kbd_hit(), ScriptExhausted);
    EXPECT_EQ(state_calls, 2);
    // Without a hook a state directive does nothing.
    load("@state a");
    EXPECT_EQ(kbd_read(), 'a');
    EXPECT_EQ(state_calls, 2);
}

TEST_F(HeadlessBackend, ShotShowsTheScreenWhileTheProgramWaits) {
    TempDir dir;
    load("a @shot " + dir.file("s.png") + " b");
    screen_reset();
    // Each round lights one more pixel of row 0, then reads a key.
    for (int n = 0; n < 2; ++n) {
        // The shot stands between a and b, so it is taken inside the second read, when pixels 0
        // and 1 are both lit. Taken straight after a, it would show pixel 0 alone. Pixel 2 is 0
        // because of the screen_reset above.
        screen.pixels[0][n] = 14;
        kbd_read();
    }
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(png_read_indexed(dir.file("s.png"), pixels, width, height));
    ASSERT_EQ(width, SCREEN_WIDTH);
    ASSERT_EQ(height, SCREEN_HEIGHT);
    EXPECT_EQ(pixels[0], 14);
    EXPECT_EQ(pixels[1], 14);
    EXPECT_EQ(pixels[2], 0);
}

TEST_F(HeadlessBackend, UnwritableShotNamesItsLine) {
    load("a\n@shot /nonexistent-folder/x.png b");
    EXPECT_EQ(kbd_read(), 'a');
    try {
        // The file is first written to when the script reaches the directive, so a comes through
        // normally and this read is the one that throws.
        kbd_read();
        FAIL() << "the shot was not refused";
    } catch (const HeadlessError& error) {
        EXPECT_NE(error.message.find("line 2"), std::string::npos) << error.message;
        EXPECT_NE(error.message.find("/nonexistent-folder/x.png"), std::string::npos) << error.message;
    }
}

// ---- The state line --------------------------------------------------------------------

// The state in the example of the player's manual.
void set_example_state() {
    // Only the counts of the two bodies are set, with no arrays behind them. That is enough for
    // state_json, but this table is not a scene that could be drawn.
    scene_state.table.body_count = 2;
    scene_state.table.bodies[0].vertex_count = 8;
    scene_state.table.bodies[0].face_count = 6;
    scene_state.table.bodies[1].vertex_count = 5;
    scene_state.table.bodies[1].face_count = 5;
    ViewParams& v = render_state.view;
    v.mode = RenderMode::WireFrameConvex;
    v.resort = 1;
    v.projection = 0;
    v.angle = 0.392699093f;
    v.cos_angle = 0.5f;
    v.sin_angle = -0.25f;
    v.scale = 1;
    v.observer = {0, 0, -8};
    v.axis = {0, 0, 0};
    ui_state.work_area = {4, 635, 36, 458};
    ui_state.current_menu = 1;
    ui_state.colors = {13, 15, 4, 10, 0, 15};
    // Starts a heap with nothing held, so the free bytes equal the whole budget and the count of
    // live blocks is 0.
    heap_reset(33554432);
}

TEST(StateJson, HasTheDocumentedShape) {
    set_example_state();
    // The whole text is compared, which fixes the order of the fields and the form of the numbers
    // as well: whole floats have no decimal point, and the mode appears as its number.
    EXPECT_EQ(state_json(),
              "{\"body_count\":2,\"bodies\":[{\"vertex_count\":8,\"face_count\":6},"
              "{\"vertex_count\":5,\"face_count\":5}],\"view\":{\"mode\":3,\"resort\":1,"
              "\"projection\":0,\"angle\":0.392699093,\"cos_angle\":0.5,\"sin_angle\":-0.25,"
              "\"scale\":1,\"observer\":[0,0,-8],\"axis\":[0,0,0]},\"work_area\":{\"left\":4,"
              "\"right\":635,\"top\":36,\"bottom\":458},\"current_menu\":1,\"colors\":{\"frame\":13,"
              "\"window\":15,\"title\":4,\"status\":10,\"background\":0,\"line\":15},"
              "\"heap_free\":33554432,\"heap_live_blocks\":0}");
    // The counts of the two bodies are still in the table; the body count alone decides how many
    // are listed.
    scene_state.table.body_count = 0;
    EXPECT_NE(state_json().find("{\"body_count\":0,\"bodies\":[],\"view\""), std::string::npos);
}

// The text between "key": and the next ',' ']' or '}'.
std::string json_value(const std::string& json, const std::string& key) {
    // The opening quote is part of the search, so "angle" does not stop at "cos_angle". The first
    // match is taken, which is enough for the single numbers asked for here; an array would be cut
    // at its first comma.
    const size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return "<missing>";
    // Steps over the key, its two quotes and the colon: 5 + 3 = 8 characters for "scale":.
    const size_t start = at + key.size() + 3;
    return json.substr(start, json.find_first_of(",]}", start) - start);
}

TEST(StateJson, FloatsReadBackToTheSameValue) {
    set_example_state();
    // Besides ordinary values these take in one close to the negative end of the range, the
    // smallest normal float and, with 1e-40, a subnormal one. The comparison below is exact, so a
    // digit too few in the output would show.
    const float values[] = {0.392699093f, 0.923879504f, 1e-8f, -3.4e38f, 1.17549435e-38f, 1e-40f, 1.0f / 3};
    for (float value : values) {
        render_state.view.scale = value;
        const std::string text = json_value(state_json(), "scale");
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    }
}

TEST(StateJson, NanAndInfinityAreNull) {
    // JSON has no way to write NaN or an infinity as a number, so null keeps the line readable for
    // any parser. Both signs of infinity are covered, and an element inside an array as well as
    // plain fields.
    set_example_state();
    render_state.view.angle = std::numeric_limits<float>::quiet_NaN();
    render_state.view.scale = std::numeric_limits<float>::infinity();
    render_state.view.observer.z = -std::numeric_limits<float>::infinity();
    const std::string json = state_json();
    EXPECT_EQ(json_value(json, "angle"), "null");
    EXPECT_EQ(json_value(json, "scale"), "null");
    EXPECT_NE(json.find("\"observer\":[0,0,null]"), std::string::npos) << json;
}

TEST(StateJson, BodyListStaysInsideTheTable) {
    set_example_state();
    // The count is printed as it stands, even when it is out of range, while the list is held
    // between 0 and MAX_BODIES entries, so that no body outside the table is read.
    scene_state.table.body_count = -3;
    EXPECT_NE(state_json().find("\"body_count\":-3,\"bodies\":[],"), std::string::npos);
    scene_state.table.body_count = MAX_BODIES + 5;
    const std::string json = state_json();
    size_t entries = 0;
    // Each listed body has this key once, so counting its occurrences counts the bodies.
    for (size_t at = json.find("vertex_count"); at != std::string::npos; at = json.find("vertex_count", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, static_cast<size_t>(MAX_BODIES));
}

// ---- The command line ------------------------------------------------------------------

struct ArgsCase {
    Strings args;
    ArgsResult result;
    const char* message;  // a part of the message when refused
};

// Puts a program name in front, as main would receive it, and passes a count that includes it. The
// pointers lead into the strings of args, which outlive the call.
ArgsResult parse_args(const Strings& args, PlayOptions& options, std::string& message) {
    std::vector<const char*> argv{"kestrovarinda-play"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parse_play_arguments(static_cast<int>(argv.size()), argv.data(), options, message);
}

// Help and version win even after other options. 4294967296 is one more than the largest heap
// budget, 4294967295, which the next test accepts. Where no message is expected the part is empty
// and is found in any text, so those rows check the result alone.
TEST(PlayArguments, RefusesWhatItCannotRun) {
    const ArgsCase cases[] = {
        {{"--help"}, ArgsResult::Help, ""},
        {{"--keys", "k", "-h"}, ArgsResult::Help, ""},
        {{"--version"}, ArgsResult::Version, ""},
        {{"--keys", "k", "--version"}, ArgsResult::Version, ""},
        {{"--bogus"}, ArgsResult::Error, "unknown option '--bogus'"},
        {{"extra"}, ArgsResult::Error, "unexpected argument 'extra'"},
        {{"--keys"}, ArgsResult::Error, "'--keys' needs a value"},
        {{"--keys", "a", "--script", "x"}, ArgsResult::Error, "cannot be used together"},
        {{"--final", "a.png", "--final", "b.png"}, ArgsResult::Error, "given twice"},
        {{"--heap", "12k"}, ArgsResult::Error, "bad --heap number '12k'"},
        {{"--heap", "-1"}, ArgsResult::Error, "bad --heap number"},
        {{"--heap", ""}, ArgsResult::Error, "bad --heap number"},
        {{"--heap", "4294967296"}, ArgsResult::Error, "bad --heap number"},
        {{"--heap", "99999999999999999999999"}, ArgsResult::Error, "bad --heap number"},
        {{"--keys", ""}, ArgsResult::Error, "empty"},
        {{"--svg-plot", ""}, ArgsResult::Error, "empty"},
        {{"--hidden"}, ArgsResult::Error, "need --svg-plot"},
        {{"--svg", "a.svg", "--layers"}, ArgsResult::Error, "need --svg-plot"},
        {{"--svg-plot", "p.svg", "--hidden", "--hidden"}, ArgsResult::Error, "given twice"},
    };
    for (const ArgsCase& c : cases) {
        // Fresh for each case, so that nothing set by one row can affect the next.
        PlayOptions options;
        std::string message;
        EXPECT_EQ(parse_args(c.args, options, message), c.result) << c.args[0];
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(PlayArguments, FillsTheOptions) {
    PlayOptions options;
    std::string message;
    ASSERT_EQ(parse_args({"--heap", "4294967295", "--final", "f.png", "--keys", "k.keys"}, options, message),
              ArgsResult::Run);
    EXPECT_TRUE(options.from_file);
    EXPECT_EQ(options.keys_file, "k.keys");
    EXPECT_EQ(options.final_png, "f.png");
    EXPECT_EQ(options.heap_budget, 4294967295u);

    // A budget of 0 is accepted and kept as 0; it does not stand for the default, which applies
    // when --heap is absent, as the last part of this test checks.
    PlayOptions defaults;
    ASSERT_EQ(parse_args({"--script", "Enter \"a b\"", "--heap", "0"}, defaults, message), ArgsResult::Run);
    EXPECT_FALSE(defaults.from_file);
    EXPECT_EQ(defaults.script_text, "Enter \"a b\"");
    EXPECT_EQ(defaults.heap_budget, 0u);
    EXPECT_EQ(defaults.final_png, "");

    PlayOptions vectors;
    ASSERT_EQ(parse_args({"--svg", "s.svg", "--svg-scene", "c.svg", "--svg-plot", "p.svg", "--layers"}, vectors, message),
              ArgsResult::Run);
    EXPECT_EQ(vectors.final_svg, "s.svg");
    EXPECT_EQ(vectors.svg_scene, "c.svg");
    EXPECT_EQ(vectors.svg_plot, "p.svg");
    EXPECT_TRUE(vectors.plot_layers);
    EXPECT_FALSE(vectors.plot_hidden);

    PlayOptions none;
    ASSERT_EQ(parse_args({}, none, message), ArgsResult::Run);
    EXPECT_EQ(none.heap_budget, HEAP_DEFAULT_BUDGET);
}

// ---- Whole runs ----------------------------------------------------------------------

bool fake_program_ran;

// Reads keys until 'q', then exits with the count of keys before it.
void exit_on_q() {
    fake_program_ran = true;
    // Counts bytes, not key presses, so an arrow key adds 2. The loop needs no check for the end
    // of the script, because kbd_read throws there.
    int keys = 0;
    while (kbd_read() != 'q') ++keys;
    program_exit(keys);
}

// Exits with the clock's reading after the first key.
void exit_with_clock() {
    // This read makes the script pass over the @ticks in front of the key; without it the clock
    // would still read 0.
    kbd_read();
    program_exit(static_cast<int>(clock_ticks()));
}

PlayOptions script_options(const std::string& script) {
    PlayOptions options;
    options.script_text = script;
    return options;
}

// Compares a picture with the screen as the last run left it, so it must be called before another
// run draws over it. An unreadable file counts as different.
bool screen_equals_file(const std::string& path) {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    if (!png_read_indexed(path, pixels, width, height)) return false;
    // Has to come before the comparison, which is bounded by the file's pixels alone and would run
    // past the screen for a larger picture.
    if (width != SCREEN_WIDTH || height != SCREEN_HEIGHT) return false;
    return std::equal(pixels.begin(), pixels.end(), &screen.pixels[0][0]);
}

TEST(PlayRun, ProgramExitGivesItsCodeAndNoFinalPicture) {
    TempDir dir;
    PlayOptions options = script_options("a b c q d");
    options.program = exit_on_q;
    options.final_png = dir.file("final.png");
    // Three keys come before q, so the exit code is 3. The d behind it is never read, and as the
    // program ended by itself and not with the script, no final picture is written.
    EXPECT_EQ(play_run(options), 3);
    EXPECT_FALSE(fs::exists(options.final_png));
    // The real program's File, Exit.
    options = script_options("Enter Down Down Enter x");
    options.final_png = dir.file("final.png");
    EXPECT_EQ(play_run(options), 0);
    EXPECT_FALSE(fs::exists(options.final_png));
}

TEST(PlayRun, EndOfScriptWritesTheFinalPicture) {
    TempDir dir;
    PlayOptions options = script_options("Right Enter @shot " + dir.file("open.png"));
    options.final_png = dir.file("final.png");
    // Nothing is read between the shot and the end of the script, so both files must match the
    // same final screen.
    ASSERT_EQ(play_run(options), PLAY_DONE);
    EXPECT_TRUE(screen_equals_file(options.final_png));
    // The shot was taken with the pull-down open, before the program asked again.
    EXPECT_TRUE(screen_equals_file(dir.file("open.png")));
    // Without a menu opened the picture is a different one.
    options.script_text = "";
    ASSERT_EQ(play_run(options), PLAY_DONE);
    EXPECT_FALSE(screen_equals_file(dir.file("open.png")));
    EXPECT_TRUE(screen_equals_file(options.final_png));
}

TEST(PlayRun, UnwritablePicturesFail) {
    PlayOptions options = script_options("");
    options.final_png = "/nonexistent-folder/final.png";
    EXPECT_EQ(play_run(options), PLAY_FAILED);
    options = script_options("@shot /nonexistent-folder/shot.png");
    EXPECT_EQ(play_run(options), PLAY_FAILED);
    // Goes through the three vector outputs by pointer to member, one at a time, so each must make
    // the run fail on its own.
    for (std::string PlayOptions::*svg : {&PlayOptions::final_svg, &PlayOptions::svg_scene, &PlayOptions::svg_plot}) {
        options = script_options("");
        options.*svg = "/nonexistent-folder/picture.svg";
        EXPECT_EQ(play_run(options), PLAY_FAILED);
    }
    options = script_options("@svg /nonexistent-folder/shot.svg");
    EXPECT_EQ(play_run(options), PLAY_FAILED);
}

TEST(PlayRun, TheVectorPicturesAreWrittenWhenTheScriptEnds) {
    TempDir dir;
    PlayOptions options = script_options("Right Enter Down Enter Enter Right*15 Enter Right*5 Enter Enter Enter @svg " +
                                         dir.file("shot.svg"));
    options.final_svg = dir.file("screen.svg");
    options.svg_scene = dir.file("scene.svg");
    options.svg_plot = dir.file("plot.svg");
    options.plot_hidden = true;
    ASSERT_EQ(play_run(options), PLAY_DONE);
    for (const char* name : {"shot.svg", "screen.svg", "scene.svg", "plot.svg"}) {
        std::vector<uint8_t> bytes;
        std::string why;
        // Reads at most 1 << 24 = 16777216 bytes, far more than these pictures need.
        ASSERT_TRUE(read_regular_file(dir.file(name), 1 << 24, bytes, why)) << name;
        const std::string text(bytes.begin(), bytes.end());
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the file begins with the XML declaration.
        EXPECT_EQ(text.rfind("<?xml", 0), 0u) << name;
        EXPECT_NE(text.find("</svg>"), std::string::npos) << name;
    }
}

TEST(PlayRun, RefusesBadInputBeforeTheProgramStarts) {
    // The flag outlives a test, so a run in an earlier one may have left it true.
    fake_program_ran = false;
    PlayOptions options = script_options("a\nNoSuchKey q");
    options.program = exit_on_q;
    EXPECT_EQ(play_run(options), PLAY_BAD_INPUT);
    options.from_file = true;
    options.keys_file = "/nonexistent-folder/x.keys";
    EXPECT_EQ(play_run(options), PLAY_BAD_INPUT);
    // A path that exists but is a folder is refused as bad input, just like one that does not
    // exist.
    options.keys_file = "/";
    EXPECT_EQ(play_run(options), PLAY_BAD_INPUT);
    EXPECT_FALSE(fake_program_ran);
}

TEST(PlayRun, ReadsTheScriptFromAKeysFile) {
    TempDir dir;
    const std::string keys = dir.file("run.keys");
    std::FILE* file = std::fopen(keys.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("# three keys, then q\n\"ab\" Up\nq\n", file);
    // Closed before the run, since the text may still be in the stream's buffer until then.
    std::fclose(file);
    PlayOptions options;
    options.from_file = true;
    options.keys_file = keys;
    options.program = exit_on_q;
    EXPECT_EQ(play_run(options), 4);  // a, b and the two bytes of Up
}

TEST(PlayRun, StateLinesDescribeTheProgramWhileItWaits) {
    Strings lines;
    PlayOptions options = script_options("@state Right Right @state");
    options.state_lines = &lines;
    ASSERT_EQ(play_run(options), PLAY_DONE);
    ASSERT_EQ(lines.size(), 2u);
    // The second line was taken last, at the end of the run.
    EXPECT_EQ(lines[1], state_json());
    // The first line is taken before any key is delivered and shows the menu at its starting value
    // 1; each Right moves one menu on, so the second shows 3.
    EXPECT_EQ(json_value(lines[0], "current_menu"), "1");
    EXPECT_EQ(json_value(lines[1], "current_menu"), "3");
}

TEST(PlayRun, StateLinesGoToStandardOutputByDefault) {
    testing::internal::CaptureStdout();
    const int status = play_run(script_options("@state"));
    const std::string out = testing::internal::GetCapturedStdout();
    // Checked only after the captured text has been fetched, so that a failure here does not leave
    // standard output redirected for later tests.
    ASSERT_EQ(status, PLAY_DONE);
    EXPECT_EQ(out, state_json() + "\n");
}

TEST(PlayRun, HeapBudgetReachesTheProgram) {
    Strings lines;
    PlayOptions options = script_options("@state");
    options.state_lines = &lines;
    options.heap_budget = 123456789;
    ASSERT_EQ(play_run(options), PLAY_DONE);
    ASSERT_EQ(lines.size(), 1u);
    // The program already holds some blocks when it first waits, so the free bytes lie somewhat
    // under the budget: above 122456789 and at most 123456789. Read as long long because a budget
    // may exceed the range of an int.
    const long long free_bytes = std::stoll(json_value(lines[0], "heap_free"));
    EXPECT_LE(free_bytes, 123456789);
    EXPECT_GT(free_bytes, 123456789 - 1000000);
}

TEST(PlayRun, RunsStartAfresh) {
    TempDir dir;
    Strings first, second;
    // Leaves traces on purpose: another menu chosen, a pull-down opened and the clock moved on.
    // Whatever carried over into the second run would change its state line or its picture.
    PlayOptions options = script_options("Right Right Enter @ticks 9 @state Esc Esc");
    options.final_png = dir.file("first.png");
    options.state_lines = &first;
    ASSERT_EQ(play_run(options), PLAY_DONE);
    options.final_png = dir.file("second.png");
    options.state_lines = &second;
    ASSERT_EQ(play_run(options), PLAY_DONE);
    EXPECT_EQ(first, second);
    // The screen now holds the second run's result, so this compares the first run's picture with
    // the second run.
    EXPECT_TRUE(screen_equals_file(dir.file("first.png")));
    EXPECT_TRUE(screen_equals_file(dir.file("second.png")));
}

// A clock that carried on from the first run would make the second return 18 instead of 9.
TEST(PlayRun, EachRunStartsTheClockAtZero) {
    PlayOptions options = script_options("@ticks 9 a");
    options.program = exit_with_clock;
    EXPECT_EQ(play_run(options), 9);
    EXPECT_EQ(play_run(options), 9);
}

}  // namespace
