// Surviving the heap running out anywhere: every heap request of representative key
// scripts is refused in turn, and every run must end normally or through the
// program's own out-of-memory paths, leaving a sound scene and nothing held. Also a
// heap and a table filled up by the keys themselves, the fatal message of a refused
// body, the block count of @state and the heap's test switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "io/scene_codec.h"
#include "io/scene_writer.h"
#include "platform/exit.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "play/play.h"
#include "reliability/fault_support.h"
#include "reliability/soundness.h"
#include "scene/body_store.h"
#include "scene/generators.h"
#include "app/object_commands.h"
#include "scene_fixture.h"
#include "ui/popup.h"

namespace fs = std::filesystem;
using namespace faults;

namespace {

std::string keys_of(const std::string& name) {
    std::ifstream in(fs::path(KV_RELIABILITY_DIR) / name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Arms the heap's test switch for the lifetime of the guard.
struct ArmedHeap {
    ArmedHeap(HeapFailure mode, size_t n) { heap_fail(mode, n); }
    ~ArmedHeap() { heap_fail(HeapFailure::Off); }
};

long open_files() {
    const fs::directory_iterator all("/proc/self/fd");
    return std::distance(fs::begin(all), fs::end(all));
}

// What a run of the player left behind, taken before anything is released.
struct Played {
    int status;
    std::vector<std::string> states;
    std::string out;  // standard output, where the fatal memory messages go
    size_t requests;
    std::vector<BodyCopy> table;
    long files_left_open;
};

Played play(const std::string& keys, size_t heap = HEAP_DEFAULT_BUDGET) {
    Played p;
    PlayOptions options;
    options.script_text = keys;
    options.heap_budget = heap;
    options.state_lines = &p.states;
    const long files = open_files();
    testing::internal::CaptureStdout();
    p.status = play_run(options);
    p.out = testing::internal::GetCapturedStdout();
    p.files_left_open = open_files() - files;
    p.requests = heap_request_count();
    p.table = copy_of_table();
    return p;
}

const char* const FATAL_MEMORY_MESSAGES[] = {"Total memory overfull !", "not enough memory!"};

// A run ends normally, when its script runs out (with every @state taken and nothing
// printed), or through one of the fatal memory messages with exit code 0.
std::string check_ending(const Played& run, const Played& clean) {
    if (run.status != 0) return "exit status " + std::to_string(run.status);
    if (run.files_left_open != 0) return std::to_string(run.files_left_open) + " files left open";
    if (run.states.size() == clean.states.size()) return run.out.empty() ? "" : "printed '" + run.out + "'";
    for (const char* message : FATAL_MEMORY_MESSAGES) {
        if (run.out == message) return "";
    }
    return "ended early with '" + run.out + "' on standard output";
}

bool completed(const Played& run, const Played& clean) { return run.states.size() == clean.states.size(); }

struct SweepScript {
    const char* file;  // under tests/reliability
    // The bodies of a faulted run are those of the clean run less the ones refused.
    // Not so where a message of a refused request takes a key that decides how far
    // the scene turns (Movie Maker's "No space for sorting !").
    bool same_bodies;
};

const SweepScript sweep_scripts[] = {
    {"sweep_startup.keys", true}, {"sweep_primitives.keys", true}, {"sweep_menus.keys", true},
    {"sweep_sorted.keys", false}, {"sweep_load.keys", true},
};

// The scene file that the load script reads, written by the program itself.
void write_scene_file() {
    reset_program_state();
    body_table_append(make_cube(Vertex{0.5f, 0, 0}, 1));
    body_table_append(make_tetrahedron(Vertex{-1, 0, 1}, 1));
    body_table_append(make_sphere(Vertex{0, 1, 2}, 1, 4, 6));
    ASSERT_EQ(save_scene("scene.3d"), SAVE_OK);
    reset_program_state();
}

Bytes bytes_of_table() {
    const BodyTable& table = scene_state.table;
    std::vector<uint8_t> bytes;
    encode_scene_header(table.body_count, bytes);
    for (int i = 0; i < table.body_count; ++i) encode_body(table.bodies[i], bytes);
    return bytes;
}

class FaultSweep : public testing::TestWithParam<SweepScript> {
protected:
    void SetUp() override {
        write_scene_file();
        scene_file = read_bytes("scene.3d");
        keys = keys_of(GetParam().file);
        ASSERT_FALSE(keys.empty()) << GetParam().file;
    }

    // The files a run leaves: the scene file as it was, the saves of the script, no
    // temporary file; a save made after the last change holds the scene in memory.
    std::string check_files() {
        for (const std::string& name : folder_entries(".")) {
            if (name == "scene.3d") {
                if (read_bytes(name) != scene_file) return "the loaded scene file changed";
            } else if (name == "copy.3d") {
                if (read_bytes(name) != bytes_of_table()) return "copy.3d does not hold the scene";
            } else if (name != "saved.3d") {
                return "a file left behind: " + name;
            }
        }
        fs::remove("copy.3d");
        fs::remove("saved.3d");
        return "";
    }

    // Every check of one run, in the order in which they can be made; the last gives
    // everything back.
    std::string check_run(const Played& run, const Played& clean) {
        std::string fault = check_ending(run, clean);
        if (fault.empty()) fault = check_program_state();
        if (fault.empty() && GetParam().same_bodies && completed(run, clean) &&
            !is_subsequence(run.table, clean.table)) {
            fault = "bodies that the clean run does not have";
        }
        if (fault.empty()) fault = check_files();
        if (fault.empty()) fault = release_and_check_heap();
        return fault;
    }

    ScratchFolder folder;
    Bytes scene_file;
    std::string keys;
};

TEST_P(FaultSweep, EveryRefusedHeapRequestEndsSoundly) {
    const Played clean = play(keys);
    const std::string clean_fault = check_run(clean, clean);
    ASSERT_EQ(clean_fault, "");
    ASSERT_FALSE(clean.states.empty());
    ASSERT_GT(clean.requests, 0u);
    for (HeapFailure mode : {HeapFailure::Only, HeapFailure::FromThenOn}) {
        for (size_t n = 1; n <= clean.requests; ++n) {
            const std::string label = std::string(mode == HeapFailure::Only ? "request " : "from request ") +
                                      std::to_string(n) + " of " + std::to_string(clean.requests);
            Played run;
            {
                ArmedHeap armed(mode, n);
                run = play(keys);
            }
            ASSERT_GE(run.requests, n) << label << ": the refused request was never made";
            const std::string fault = check_run(run, clean);
            ASSERT_EQ(fault, "") << label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, FaultSweep, testing::ValuesIn(sweep_scripts),
                         [](const testing::TestParamInfo<SweepScript>& info) {
                             std::string name = info.param.file;
                             name = name.substr(6, name.find('.') - 6);  // "sweep_load.keys" -> "load"
                             return name;
                         });

// ---- Filling the heap and the table --------------------------------------------------

// The text of a number field of a @state line.
int state_number(const std::string& state, const std::string& key) {
    const size_t at = state.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::stoi(state.substr(at + key.size() + 3));
}

TEST(SmallHeap, FillingItUpEndsInTheProgramsOwnMessagesAndRemovingMakesRoom) {
    ScratchFolder folder;
    const Played p = play(keys_of("fill_heap.keys"), 256 * 1024);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.out, "");
    ASSERT_EQ(p.states.size(), 2u);
    EXPECT_EQ(state_number(p.states[0], "body_count"), 6);  // the seventh sphere found no room
    EXPECT_EQ(state_number(p.states[1], "body_count"), 4);
    EXPECT_EQ(state_number(p.states[1], "mode"), 0);
    EXPECT_EQ(state_number(p.states[1], "resort"), 0);  // the depth list fitted at last
    EXPECT_EQ(check_program_state(), "");
    EXPECT_EQ(release_and_check_heap(), "");
}

TEST(FullTable, TheObjectMenuRefusesTheHundredthBodyAndGivesItBack) {
    const Played p = play(keys_of("full_table.keys"));
    EXPECT_EQ(p.status, 0);
    ASSERT_EQ(p.states.size(), 1u);
    EXPECT_EQ(state_number(p.states[0], "body_count"), OBJECT_MENU_BODY_LIMIT);
    // Besides the bodies and the lasting blocks only the pull-down's picture is held.
    EXPECT_EQ(heap_live_blocks(), 3u * OBJECT_MENU_BODY_LIMIT + lasting_blocks() + 1);
    EXPECT_EQ(check_program_state(), "");
    EXPECT_EQ(release_and_check_heap(), "");
}

// ---- Messages that end the program for want of memory ---------------------------------

class FatalMemoryMessage : public SceneTest {};

// The Object menu refuses a body when the table is full: its arrays go back to the heap
// after the message, and so they must when the message's pop-up ends the program.
TEST_F(FatalMemoryMessage, ABodyRefusedForAFullTableGoesBackToTheHeap) {
    for (int i = 0; i < OBJECT_MENU_BODY_LIMIT; ++i) {
        ASSERT_TRUE(body_table_append(make_tetrahedron(Vertex{0, 0, static_cast<float>(i)}, 1)));
    }
    const size_t table_blocks = heap_live_blocks();
    kbd_push(KEY_ENTER);  // the tetrahedron's location
    kbd_push(KEY_ENTER);  // and its size
    const size_t first = heap_request_count() + 1;
    // The three arrays are served; the message's picture and its 2 x 2 corner are not.
    ArmedHeap armed(HeapFailure::FromThenOn, first + 3);
    testing::internal::CaptureStdout();
    EXPECT_THROW(object_command(4), ProgramExit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), POPUP_FATAL_MESSAGE);
    EXPECT_EQ(heap_request_count(), first + 4);
    EXPECT_EQ(scene_state.table.body_count, OBJECT_MENU_BODY_LIMIT);
    EXPECT_EQ(heap_live_blocks(), table_blocks);
}

// ---- The blocks held, as @state reports them -------------------------------------------

TEST(StateLine, ReportsTheBlocksHeldOnTheHeap) {
    const Played p = play(
        "@state Right Enter @state "                       // the cursor images; the Object pull-down
        "Down*3 Enter Enter Right*5 Enter @state "         // a cube's three arrays, the pull-down again
        "Down*2 Enter \"0\" Enter @state Space @state "     // REMOVE OBJECT: "No object !", then the pull-down
        "Esc @state");
    std::vector<int> blocks;
    for (const std::string& state : p.states) blocks.push_back(state_number(state, "heap_live_blocks"));
    EXPECT_EQ(blocks, (std::vector<int>{2, 3, 6, 3, 3, 2}));
}

// ---- The test switch itself ----------------------------------------------------------

TEST(HeapSwitch, RefusesTheChosenRequestsAndCountsFromTheReset) {
    struct Case {
        HeapFailure mode;
        size_t n;
        std::vector<bool> served;  // requests 1 to 5
    };
    const Case cases[] = {
        {HeapFailure::Off, 3, {true, true, true, true, true}},
        {HeapFailure::Only, 1, {false, true, true, true, true}},
        {HeapFailure::Only, 3, {true, true, false, true, true}},
        {HeapFailure::Only, 0, {true, true, true, true, true}},
        {HeapFailure::FromThenOn, 3, {true, true, false, false, false}},
        {HeapFailure::FromThenOn, 1, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", n " << c.n);
        heap_reset(1000);
        ASSERT_NE(heap_alloc(10), nullptr);  // counted, and forgotten by the reset
        ArmedHeap armed(c.mode, c.n);
        heap_reset(1000);
        EXPECT_EQ(heap_request_count(), 0u);
        std::vector<bool> served;
        for (int i = 0; i < 5; ++i) served.push_back(heap_alloc(8) != nullptr);
        EXPECT_EQ(served, c.served);
        EXPECT_EQ(heap_request_count(), 5u);
        size_t live = 0;
        for (bool s : c.served) live += s;
        EXPECT_EQ(heap_live_blocks(), live);
        EXPECT_EQ(heap_free_bytes(), 1000u - 8u * live);
    }
    heap_reset();
    EXPECT_NE(heap_alloc(8), nullptr);  // the guard has turned the switch off
    EXPECT_EQ(heap_alloc(0), nullptr);  // and a refused request is counted too
    EXPECT_EQ(heap_request_count(), 2u);
}

}  // namespace
