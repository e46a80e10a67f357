// The window program's own parts: its command line, and the scene it keeps as the user
// works, one file a run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/kept_files.h"
#include "app/scene_keeper.h"
#include "app/window_command_line.h"
#include "io/kept_scene.h"
#include "io/scene_writer.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "render/view.h"
#include "scene/body_store.h"
#include "scene/generators.h"
#include "scene/transform.h"
#include "scene_fixture.h"

namespace fs = std::filesystem;

namespace {

// ---- The command line -----------------------------------------------------------------

struct CommandLineCase {
    // Without the program's name, which the test puts in front as argv[0].
    std::vector<const char*> args;
    CommandLineResult result;
    // This and the next two fields are compared only where result is Run; in the other rows their
    // values have no effect.
    bool fullscreen;
    // 0 is what a command line without --scale leaves.
    int scale;
    const char* file;
};

TEST(WindowCommandLine, ReadsTheGnuFormsAndRefusesTheRest) {
    using R = CommandLineResult;
    // The rows also fix precedence. Of --version and --help the first one given wins, yet a bad
    // option after either still makes the line an Error, so parsing must go on to the end.
    // --recover and a file exclude one another in both orders.
    const CommandLineCase cases[] = {
        {{}, R::Run, false, 0, ""},
        {{"scene.3d"}, R::Run, false, 0, "scene.3d"},
        {{"--fullscreen", "--scale", "3", "a.3d"}, R::Run, true, 3, "a.3d"},
        {{"--scale=8", "--", "-odd.3d"}, R::Run, false, 8, "-odd.3d"},
        {{"-"}, R::Run, false, 0, "-"},
        {{"--help"}, R::Help, false, 0, ""},
        {{"--version"}, R::Version, false, 0, ""},
        {{"--version", "--help"}, R::Version, false, 0, ""},
        {{"--recover=list"}, R::ListKept, false, 0, ""},
        {{"--recover", "--scale", "2"}, R::Run, false, 2, ""},
        {{"--help", "--bogus"}, R::Error, false, 0, ""},
        {{"--version", "--bogus"}, R::Error, false, 0, ""},
        {{"--version", "--scale", "0"}, R::Error, false, 0, ""},
        {{"--recover", "a.3d"}, R::Error, false, 0, ""},
        {{"a.3d", "--recover"}, R::Error, false, 0, "a.3d"},
        {{"--bogus"}, R::Error, false, 0, ""},
        {{"-x"}, R::Error, false, 0, ""},
        {{"--scale"}, R::Error, false, 0, ""},
        {{"--scale", "0"}, R::Error, false, 0, ""},
        {{"--scale", "9"}, R::Error, false, 0, ""},
        {{"--scale", "2x"}, R::Error, false, 0, ""},
        {{"--scale=99999999999999999999"}, R::Error, false, 0, ""},
        {{"--scale="}, R::Error, false, 0, ""},
        {{"a.3d", "b.3d"}, R::Error, false, 0, "a.3d"},
        {{"--", ""}, R::Error, false, 0, ""},
    };
    for (const CommandLineCase& c : cases) {
        std::vector<const char*> argv{"kestrovarinda"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Options and message are new for each row, so nothing parsed for one case can leak into
        // the next.
        WindowCommandLine options;
        std::string message;
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(parse_window_command_line(static_cast<int>(argv.size()), argv.data(), options, message), c.result)
            << shown;
        // The message is filled exactly when the result is Error.
        EXPECT_EQ(message.empty(), c.result != R::Error) << shown << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << shown;
        if (c.result != R::Run) continue;
        EXPECT_EQ(options.fullscreen, c.fullscreen) << shown;
        EXPECT_EQ(options.scale, c.scale) << shown;
        EXPECT_EQ(options.file, c.file) << shown;
    }
}

// ---- The scene kept as the user works -----------------------------------------------------

std::vector<char> file_bytes(const fs::path& path) {
    // A file that cannot be opened gives an empty vector, not an error, so tests that need the
    // file to be there check that separately.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A process number that no process has: the run of a file it names has ended.
pid_t ended_pid() {
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH is the one answer
    // that proves it does not: a refusal for lack of permission means that somebody else's process
    // has the number. A result of 0 means none was found, and callers assert against it.
    for (pid_t pid = 4000000; pid > 1000; --pid) {
        if (::kill(pid, 0) != 0 && errno == ESRCH) return pid;
    }
    return 0;
}

// Fixed, so that run_file can work out the name a keeper given the same start and process number
// will use.
constexpr time_t STARTED = 1700000000;  // a run's start, for its file's name

// A clean program in a temporary folder, whose state folder is inside it.
class KeptSceneTest : public SceneTest {
protected:
    // Gives each test its own current folder and XDG_STATE_HOME, so relative names such as
    // "saved.3d" and the kept files land in the temporary folder. The state folder is only named
    // here, not created: tests rely on its absence until something is kept.
    void SetUp() override {
        SceneTest::SetUp();
        view_defaults();
        std::string pattern = (fs::temp_directory_path() / "kv-kept-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and
        // afterwards it holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        previous_folder = fs::current_path();
        fs::current_path(folder);
        const char* old = std::getenv("XDG_STATE_HOME");
        // Copied before setenv below, which may invalidate the pointer getenv returned.
        old_state_home = old != nullptr ? old : "";
        had_state_home = old != nullptr;
        setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        state = folder / "state" / "kestrovarinda";
    }

    // Undoes SetUp in reverse: the environment first, then the current folder, which must be left
    // before it is deleted, and the base class last.
    void TearDown() override {
        if (had_state_home) setenv("XDG_STATE_HOME", old_state_home.c_str(), 1);
        else unsetenv("XDG_STATE_HOME");
        fs::current_path(previous_folder);
        fs::remove_all(folder);
        SceneTest::TearDown();
    }

    // The cube's centre is moved along x, so cubes added with different values make different
    // scenes. The function returns void because ASSERT_TRUE needs that.
    static void add_cube(float at = 0) { ASSERT_TRUE(body_table_append(make_cube(Vertex{at, 0, 0}, 1))); }

    // Queues the name and Enter before the command starts, so that its prompt finds the answer
    // already waiting. The tests use item 0 to load and item 1 to save.
    static void file_command_with(int16_t item, const std::string& name) {
        for (const char c : name) kbd_push(static_cast<uint8_t>(c));
        kbd_push(KEY_ENTER);
        file_command(item);
    }

    // The attempt counts from 1 and goes up when a name is already taken, so the default is the
    // name a run gets in an empty folder.
    std::string run_file(pid_t pid, int attempt = 1) const {
        return kept_file_name(state.string(), STARTED, pid, attempt);
    }

    // The end of a run, with what it said on standard error.
    static std::string end_of(SceneKeeper& keeper) {
        ::testing::internal::CaptureStderr();
        // The scene is kept one last time in here, so a test may call this without keep_now before
        // it and still find a file.
        keeper.at_end();
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path folder, previous_folder, state;
    std::string old_state_home;
    // Tells a variable that was unset from one that was empty, which old_state_home alone cannot
    // do.
    bool had_state_home = false;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(KeptSceneTest, AChangedSceneIsKeptInTheRunsOwnFileByteForByte) {
    SceneKeeper keeper(kept_scenes_folder(), STARTED, 4242);
    add_cube();
    EXPECT_EQ(keeper.keep_now(), SceneKeeper::Kept::Scene);
    EXPECT_EQ(keeper.path(), run_file(4242));
    EXPECT_EQ(fs::path(keeper.path()).filename().string().substr(0, 8), "unsaved-");
    const std::vector<uint8_t> bytes = encode_scene();
    // encode_scene gives unsigned bytes and file_bytes plain chars, so the vector is rebuilt as
    // char for the comparison.
    EXPECT_EQ(file_bytes(keeper.path()), std::vector<char>(bytes.begin(), bytes.end()));
    struct stat info {};
    ASSERT_EQ(stat(state.c_str(), &info), 0);
    // The folder is open to its owner alone; the mask drops the file type bits from st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Changed again, the same file is replaced, and nothing else is left in the folder.
    add_cube(3);
    keeper.keep_now();
    const std::vector<uint8_t> more = encode_scene();
    EXPECT_EQ(file_bytes(keeper.path()), std::vector<char>(more.begin(), more.end()));
    // The iterator also returns names that begin with a dot, so a temporary left behind would
    // raise the count to 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(state), fs::directory_iterator()), 1);
    const std::string said = end_of(keeper);
    EXPECT_TRUE(contains(said, "it is kept in " + keeper.path())) << said;
    EXPECT_TRUE(contains(said, "kestrovarinda --recover")) << said;
}

// The times are passed in, so the test moves through two intervals without sleeping. The look at
// start finds an empty scene but still begins the interval: one second later the new cube is not
// written, and at start + KEEP_INTERVAL it is.
TEST_F(KeptSceneTest, AtTheWaitsTheSceneIsWrittenAtMostOnceAnInterval) {
    SceneKeeper keeper(kept_scenes_folder(), STARTED, 4242);
    const auto start = SceneKeeper::Clock::now();
    keeper.at_wait(start);
    EXPECT_FALSE(fs::exists(state)) << "an empty scene is nothing to keep";
    add_cube();
    keeper.at_wait(start + std::chrono::seconds(1));
    EXPECT_FALSE(fs::exists(run_file(4242))) << "looked at less than an interval ago";
    keeper.at_wait(start + KEEP_INTERVAL);
    ASSERT_TRUE(fs::exists(run_file(4242)));
    const std::vector<char> first = file_bytes(run_file(4242));
    add_cube(3);
    keeper.at_wait(start + KEEP_INTERVAL + std::chrono::seconds(1));
    // The second cube is in the table but the file still holds one, since the last write was a
    // second ago.
    EXPECT_EQ(file_bytes(run_file(4242)), first);
    keeper.at_wait(start + 2 * KEEP_INTERVAL);
    EXPECT_NE(file_bytes(run_file(4242)), first);
}

TEST_F(KeptSceneTest, NothingIsKeptForASavedOrAFreshlyLoadedSceneAndASaveTakesTheKeptFileAway) {
    SceneKeeper keeper(kept_scenes_folder(), STARTED, 4242);
    add_cube();
    keeper.keep_now();
    ASSERT_TRUE(fs::exists(run_file(4242)));
    file_command_with(1, "saved.3d");
    // The save itself does not have to touch the kept file; by the end of the next keep_now it is
    // gone.
    EXPECT_EQ(keeper.keep_now(), SceneKeeper::Kept::Nothing);
    EXPECT_FALSE(fs::exists(run_file(4242))) << "a save of the same scene";
    // With the scene saved, the end of the run has nothing to report.
    EXPECT_EQ(end_of(keeper), "");

    body_table_clear();
    file_command_with(0, "saved.3d");
    EXPECT_EQ(keeper.keep_now(), SceneKeeper::Kept::Nothing) << "loaded into an empty table";
    rotate_all('x', rotation_step());
    EXPECT_EQ(keeper.keep_now(), SceneKeeper::Kept::Scene) << "turned";
    body_table_clear();
    file_command_with(0, "saved.3d");
    EXPECT_EQ(keeper.keep_now(), SceneKeeper::Kept::Nothing) << "loaded again";
    // Loading adds to the table instead of replacing it, so the table now holds the file's body
    // twice and matches no file.
    file_command_with(0, "saved.3d");
    EXPECT_EQ(keeper.keep_now(), SceneKeeper::Kept::Scene) << "a second copy loaded on top";
    // Taking the copy out again makes the scene equal to the file, and that counts as saved: what
    // matters is the scene as it stands, not that it was edited on the way.
    body_table_remove(1);
    EXPECT_EQ(keeper.keep_now(), SceneKeeper::Kept::Nothing) << "back to the scene of the file";
    EXPECT_FALSE(fs::exists(run_file(4242)));
}

// Two windows that end at once each keep their own scene.
TEST_F(KeptSceneTest, TwoRunsKeepTwoFilesAndNeitherTouchesTheOther) {
    SceneKeeper first(kept_scenes_folder(), STARTED, 4242);
    SceneKeeper second(kept_scenes_folder(), STARTED, 4343);
    add_cube();
    const std::string one = end_of(first);
    const std::vector<char> first_scene = file_bytes(run_file(4242));
    add_cube(3);
    // kept_scene_state belongs to the whole process and still records what the first keeper did.
    // Real runs are separate processes, so this part is put back to its initial value before the
    // second one ends.
    kept_scene_state.kept = KeptSceneState{}.kept;  // the second run kept nothing yet
    const std::string two = end_of(second);
    EXPECT_EQ(file_bytes(run_file(4242)), first_scene);
    EXPECT_NE(file_bytes(run_file(4343)), first_scene);
    EXPECT_TRUE(contains(one, run_file(4242))) << one;
    EXPECT_TRUE(contains(two, run_file(4343))) << two;
}

// A folder, a pipe or a link at the run's name is passed over, never followed, and the
// message names the file the scene is in.
TEST_F(KeptSceneTest, SomethingElseAtTheRunsNameIsPassedOverAndNeverFollowed) {
    // Takes the first four names with a folder, a pipe, a link and an ordinary file, which leaves
    // attempt 5 as the first free one.
    fs::create_directories(state);
    fs::create_directory(run_file(4242));
    // Opening a pipe for writing can block until someone reads from it, so a keeper that simply
    // opened the name could hang here.
    ASSERT_EQ(mkfifo(run_file(4242, 2).c_str(), 0600), 0);
    std::ofstream("elsewhere.3d") << "the user's own file";
    fs::create_symlink(folder / "elsewhere.3d", run_file(4242, 3));
    std::ofstream(run_file(4242, 4)) << "another run's file";
    SceneKeeper keeper(kept_scenes_folder(), STARTED, 4242);
    add_cube();
    const std::string said = end_of(keeper);
    EXPECT_EQ(keeper.path(), run_file(4242, 5));
    EXPECT_TRUE(contains(said, run_file(4242, 5))) << said;
    EXPECT_TRUE(fs::is_directory(run_file(4242)));
    EXPECT_TRUE(fs::is_fifo(run_file(4242, 2)));
    EXPECT_TRUE(fs::is_symlink(run_file(4242, 3)));
    // 19 and 18 are the lengths of the two texts written above, so neither the link's target nor
    // the other run's file was overwritten.
    EXPECT_EQ(file_bytes("elsewhere.3d").size(), 19u);
    EXPECT_EQ(file_bytes(run_file(4242, 4)).size(), 18u);
}

// The file size limit refuses the write as a full disk does: nothing kept before is
// deleted or moved, and the message says the scene is not kept.
TEST_F(KeptSceneTest, AFullDiskLosesNoKeptSceneAndSaysTheSceneIsNotKept) {
    const pid_t ended = ended_pid();
    ASSERT_NE(ended, 0);
    fs::create_directories(state);
    std::vector<std::string> earlier;
    // Seven files of an ended process, one second apart both in name and in modification time, so
    // that their age order is definite. The zero bytes are streamed as single chars because a
    // string literal would stop at the first one.
    for (int i = 0; i < 7; ++i) {
        earlier.push_back(kept_file_name(state.string(), STARTED - 1000 + i, ended, 1));
        std::ofstream(earlier.back()) << "3D" << '\0' << '\0';
        const timespec times[2] = {{STARTED - 1000 + i, 0}, {STARTED - 1000 + i, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, earlier.back().c_str(), times, 0), 0);
    }
    SceneKeeper keeper(kept_scenes_folder(), STARTED, 4242);
    add_cube();
    ASSERT_EQ(keeper.keep_now(), SceneKeeper::Kept::Scene);
    const std::vector<char> kept = file_bytes(run_file(4242));
    // Seven earlier files and this run's own make eight, which are cut down to KEPT_RUNS.
    EXPECT_EQ(list_kept_files(state.string()).size(), KEPT_RUNS) << "the oldest go once a newer one is written";
    // Makes the scene too big for the 1000 bytes allowed below, so that the next write has to
    // fail.
    for (int i = 0; i < 10; ++i) add_cube(static_cast<float>(i));
    const std::vector<KeptFile> before = list_kept_files(state.string());
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead,
    // whose text is the "File too large" looked for below.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_limit;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again.
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string said = end_of(keeper);
    // The limit holds for the whole process, so it is lifted before the checks, whose failure
    // output might itself go to a file.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(list_kept_files(state.string()).size(), before.size());
    EXPECT_EQ(file_bytes(run_file(4242)), kept) << "the run's earlier state";
    EXPECT_TRUE(contains(said, "could not be kept")) << said;
    EXPECT_TRUE(contains(said, "File too large")) << said;
    EXPECT_TRUE(contains(said, "an earlier state of it is kept in " + run_file(4242))) << said;
    // Counts every entry in the folder, while list_kept_files gives the kept scenes; equal numbers
    // mean that nothing else is lying there.
    EXPECT_EQ(std::distance(fs::directory_iterator(state), fs::directory_iterator()),
              static_cast<long>(before.size())) << "no temporary is left";
}

// REMOVE OBJECT with a number out of range clears the scene: the last scene kept stays.
TEST_F(KeptSceneTest, AClearedSceneLeavesTheLastSceneKeptAndTheEndSaysSo) {
    SceneKeeper keeper(kept_scenes_folder(), STARTED, 4242);
    for (int i = 0; i < 4; ++i) add_cube(static_cast<float>(i));
    keeper.keep_now();
    const std::vector<char> four = file_bytes(run_file(4242));
    body_table_clear();
    const std::string said = end_of(keeper);
    // The empty table was not written over the four cubes, although the scene had changed since
    // keep_now.
    EXPECT_EQ(file_bytes(run_file(4242)), four);
    EXPECT_TRUE(contains(said, "cleared")) << said;
    EXPECT_TRUE(contains(said, "kept in " + run_file(4242))) << said;
}

// --recover: the run keeps its scene in the file it opened, and a save takes it away.
TEST_F(KeptSceneTest, ARecoveredSceneStaysInItsFileUntilItIsSaved) {
    SceneKeeper earlier(kept_scenes_folder(), STARTED, 4242);
    add_cube();
    earlier.keep_now();
    const std::string recovered = earlier.path();
    // Together with the emptied table this stands for a new process: what the earlier keeper
    // recorded is forgotten, and only its file remains.
    reset_kept_scene_state();
    body_table_clear();
    SceneKeeper keeper(kept_scenes_folder(), STARTED + 60, 4343);
    load_named_scene(recovered.c_str());
    ASSERT_EQ(scene_state.table.body_count, 1);
    // From here on the keeper writes to the recovered file and not to the name made from its own
    // start and process number, 4343.
    keeper.adopt(recovered);
    // A scene loaded from an ordinary file would end silently. This one is reported even
    // unchanged, because the user has not saved it under a name of their own.
    EXPECT_TRUE(contains(end_of(keeper), "it is kept in " + recovered)) << "unchanged, it is still only there";
    add_cube(3);
    keeper.keep_now();
    EXPECT_EQ(keeper.path(), recovered);
    // One file, so the changed scene replaced the recovered one and no second file was begun.
    EXPECT_EQ(list_kept_files(state.string()).size(), 1u);
    file_command_with(1, "saved.3d");
    keeper.keep_now();
    EXPECT_FALSE(fs::exists(recovered));
}

// A temporary is the kept file's name with a dot in front and a six-character ending. Only
// old_stray meets all the conditions for removal; each of the other three fails one of them: age,
// an ended process, or a name of the program's form.
TEST_F(KeptSceneTest, StrayTemporariesOfEndedRunsAreRemovedAtStartUp) {
    fs::create_directories(state);
    const pid_t ended = ended_pid();
    const std::string old_stray = state / ("." + fs::path(run_file(ended)).filename().string() + ".abcdef");
    const std::string fresh_stray = state / ("." + fs::path(run_file(ended, 2)).filename().string() + ".ghijkl");
    const std::string live = state / ("." + fs::path(run_file(::getpid())).filename().string() + ".mnopqr");
    const std::string other = state / ".notes.txt.abcdef";
    for (const std::string& path : {old_stray, fresh_stray, live, other}) std::ofstream(path) << "part of a scene";
    const time_t now = std::time(nullptr);
    const timespec old_times[2] = {{now - 120, 0}, {now - 120, 0}};
    // These three are made two minutes old; fresh_stray keeps the time of its creation just now.
    for (const std::string& path : {old_stray, live, other}) utimensat(AT_FDCWD, path.c_str(), old_times, 0);
    remove_stray_temporaries(state.string(), now);
    EXPECT_FALSE(fs::exists(old_stray));
    EXPECT_TRUE(fs::exists(fresh_stray)) << "perhaps still being written";
    EXPECT_TRUE(fs::exists(live)) << "its run is still going";
    EXPECT_TRUE(fs::exists(other)) << "not the program's own";
}

TEST_F(KeptSceneTest, TheListTellsTimesAndBodyCountsNewestFirst) {
    SceneKeeper keeper(kept_scenes_folder(), STARTED, 4242);
    add_cube();
    add_cube(3);
    keeper.keep_now();
    std::ofstream(state / "unsaved-broken.3d") << "no scene";
    const timespec old_times[2] = {{STARTED, 0}, {STARTED, 0}};
    // Dated back to STARTED, so it sorts after the file keep_now has just written.
    utimensat(AT_FDCWD, (state / "unsaved-broken.3d").c_str(), old_times, 0);
    const std::vector<KeptFile> files = list_kept_files(state.string());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, run_file(4242));
    EXPECT_EQ(files[0].bodies, 2);
    EXPECT_EQ(files[0].pid, 4242);
    // A file that cannot be read as a scene is still listed, with -1 for its bodies, and a name
    // without a process number gives pid 0.
    EXPECT_EQ(files[1].bodies, -1);
    EXPECT_EQ(files[1].pid, 0);
}

// XDG folders that are not absolute paths are ignored, as a relative HOME is.
TEST_F(KeptSceneTest, TheStateFolderFollowsXdgStateHomeOrAnAbsoluteHome) {
    EXPECT_EQ(kept_scenes_folder(), state.string());
    const char* home = std::getenv("HOME");
    // Copied before HOME is changed, for the restore at the end; the fixture puts back only
    // XDG_STATE_HOME.
    const std::string saved_home = home != nullptr ? home : "";
    setenv("XDG_STATE_HOME", "relative/state", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(kept_scenes_folder(), "/home/someone/.local/state/kestrovarinda");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(kept_scenes_folder(), "/home/someone/.local/state/kestrovarinda");
    setenv("HOME", "relative-home", 1);
    // An empty string means there is no usable folder: neither variable holds an absolute path.
    EXPECT_EQ(kept_scenes_folder(), "");
    unsetenv("HOME");
    EXPECT_EQ(kept_scenes_folder(), "");
    // If HOME was unset at the start, the unsetenv above has already restored that.
    if (home != nullptr) setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(KeptSceneTest, AStateFolderThatCannotBeMadeLeavesTheSceneAndSaysWhy) {
    std::ofstream("blocker") << "a file where a folder should be";
    // The state folder would have to be made beneath an ordinary file, which the system refuses
    // with ENOTDIR, "Not a directory".
    setenv("XDG_STATE_HOME", (folder / "blocker").c_str(), 1);
    SceneKeeper keeper(kept_scenes_folder(), STARTED, 4242);
    add_cube();
    const std::string said = end_of(keeper);
    EXPECT_TRUE(contains(said, "could not be kept")) << said;
    EXPECT_TRUE(contains(said, "Not a directory")) << said;
    // The first and the last occurrence are at the same place, so the reason appears once and is
    // not repeated for each step that failed.
    EXPECT_EQ(said.find("Not a directory"), said.rfind("Not a directory")) << "said once: " << said;
    EXPECT_EQ(scene_state.table.body_count, 1);
}

}  // namespace
