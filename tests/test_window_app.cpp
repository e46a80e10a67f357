// The window program's own parts: its command line, and the changed scene it keeps
// when it ends unsaved.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/unsaved_scene.h"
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
    // The arguments without the program name, which the test loop puts in front.
    std::vector<const char*> args;
    CommandLineResult result;
    bool fullscreen;
    int scale;
    // Compared, like fullscreen and scale, only in rows that expect Run; the "a.3d" in the row
    // with two files is therefore never checked.
    const char* file;
};

TEST(WindowCommandLine, ReadsTheGnuFormsAndRefusesTheRest) {
    using R = CommandLineResult;
    // A scale of 0 in the results stands for no --scale given, so an explicit 0 must be refused.
    // The rows accept 8 and refuse 9. With "--help" before "--bogus" the result is Help, so the
    // bad option behind it does not turn it into an error.
    const CommandLineCase cases[] = {
        {{}, R::Run, false, 0, ""},
        {{"scene.3d"}, R::Run, false, 0, "scene.3d"},
        {{"--fullscreen", "--scale", "3", "a.3d"}, R::Run, true, 3, "a.3d"},
        {{"--scale=8", "--", "-odd.3d"}, R::Run, false, 8, "-odd.3d"},
        {{"-"}, R::Run, false, 0, "-"},
        {{"--help", "--bogus"}, R::Help, false, 0, ""},
        {{"--version"}, R::Version, false, 0, ""},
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
        WindowCommandLine options;
        std::string message;
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(parse_window_command_line(static_cast<int>(argv.size()), argv.data(), options, message), c.result)
            << shown;
        // A message must be there for an error and for no other result, and the next check holds
        // it to a single line.
        EXPECT_EQ(message.empty(), c.result != R::Error) << shown << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << shown;
        if (c.result != R::Run) continue;
        EXPECT_EQ(options.fullscreen, c.fullscreen) << shown;
        EXPECT_EQ(options.scale, c.scale) << shown;
        EXPECT_EQ(options.file, c.file) << shown;
    }
}

// ---- The scene kept when the program ends unsaved -----------------------------------------

std::vector<char> file_bytes(const fs::path& path) {
    // A file that cannot be opened reads as an empty vector, so two missing files would compare
    // equal; tests check that the file exists or that the save succeeded.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A clean program in a temporary folder, whose state folder is inside it.
class UnsavedSceneTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        view_defaults();
        forget_kept_scene();
        std::string pattern = (fs::temp_directory_path() / "kv-unsaved-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so the pattern must be writable, and
        // it names the real folder only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        previous_folder = fs::current_path();
        // Tests use bare names such as "same.3d"; working inside the temporary folder makes those
        // files land there and go away with it.
        fs::current_path(folder);
        const char* old = std::getenv("XDG_STATE_HOME");
        // The value is copied because a later setenv may invalidate the pointer from getenv. The
        // flag beside it tells an unset variable from an empty one, so TearDown can restore
        // either.
        old_state_home = old != nullptr ? old : "";
        had_state_home = old != nullptr;
        setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        unsaved = folder / "state" / "kestrovarinda" / "unsaved.3d";
    }

    void TearDown() override {
        if (had_state_home) setenv("XDG_STATE_HOME", old_state_home.c_str(), 1);
        else unsetenv("XDG_STATE_HOME");
        // Step out of the temporary folder before it is deleted, so that the process is not left
        // in a directory that is gone.
        fs::current_path(previous_folder);
        fs::remove_all(folder);
        forget_kept_scene();
        SceneTest::TearDown();
    }

    // A failed ASSERT_TRUE returns from this helper only; the calling test carries on.
    static void add_cube() { ASSERT_TRUE(body_table_append(make_cube(Vertex{0, 0, 0}, 1))); }

    // Queues the typed name and Enter first, so the keys are already waiting when file_command
    // asks for them. The tests pass item 1 to save and item 0 to load.
    static void file_command_with(int16_t item, const std::string& name) {
        for (const char c : name) kbd_push(static_cast<uint8_t>(c));
        kbd_push(KEY_ENTER);
        file_command(item);
    }

    fs::path folder, previous_folder, unsaved;
    std::string old_state_home;
    bool had_state_home = false;
};

TEST_F(UnsavedSceneTest, AChangedSceneIsKeptByteForByteAsASaveWritesIt) {
    add_cube();
    ASSERT_TRUE(scene_changed_since_kept());
    keep_unsaved_scene();
    ASSERT_TRUE(fs::exists(unsaved));
    ASSERT_EQ(save_scene("same.3d"), SAVE_OK);
    EXPECT_EQ(file_bytes(unsaved), file_bytes("same.3d"));
    struct stat info {};
    ASSERT_EQ(stat(unsaved.parent_path().c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: the owner alone may enter the
    // folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(UnsavedSceneTest, NothingIsKeptForAnEmptyASavedOrAFreshlyLoadedScene) {
    // The table is still empty here, and the check is on the parent folder: not even that may be
    // created.
    keep_unsaved_scene();
    EXPECT_FALSE(fs::exists(unsaved.parent_path())) << "the empty scene";

    add_cube();
    file_command_with(1, "saved.3d");
    EXPECT_FALSE(scene_changed_since_kept()) << "just saved";

    body_table_clear();
    file_command_with(0, "saved.3d");
    EXPECT_FALSE(scene_changed_since_kept()) << "loaded into an empty table";
    keep_unsaved_scene();
    EXPECT_FALSE(fs::exists(unsaved));
}

TEST_F(UnsavedSceneTest, TurningLoadingOnTopOrRemovingMakesTheSceneChanged) {
    add_cube();
    ASSERT_EQ(save_scene("cube.3d"), SAVE_OK);
    // save_scene is called directly here, so the test itself has to note the scene as kept; the
    // saves and loads that go through file_command need no such call.
    note_scene_kept();
    rotate_all('x', rotation_step());
    EXPECT_TRUE(scene_changed_since_kept()) << "turned";

    body_table_clear();
    file_command_with(0, "cube.3d");
    // The table now holds two cubes while the file holds one, which counts as a change although
    // both came from a file.
    file_command_with(0, "cube.3d");
    EXPECT_TRUE(scene_changed_since_kept()) << "a second copy loaded on top of the first";

    // Removing one of the two equal cubes leaves what the file holds, so an edit can also bring
    // the scene back to unchanged.
    body_table_remove(0);
    EXPECT_FALSE(scene_changed_since_kept()) << "back to the one cube of the file";
    body_table_remove(0);
    EXPECT_FALSE(scene_changed_since_kept()) << "an empty table loses nothing";
}

TEST_F(UnsavedSceneTest, AnEarlierUnsavedSceneIsKeptAsThePreviousOne) {
    add_cube();
    keep_unsaved_scene();
    // Read before the second call, which puts a new scene under the same name.
    const std::vector<char> first = file_bytes(unsaved);
    add_cube();
    keep_unsaved_scene();
    EXPECT_EQ(file_bytes(unsaved.parent_path() / "unsaved-previous.3d"), first);
    EXPECT_NE(file_bytes(unsaved), first);
}

TEST_F(UnsavedSceneTest, TheStateFolderFollowsXdgStateHomeOrHome) {
    EXPECT_EQ(unsaved_scene_path(), unsaved.string());
    const char* home = std::getenv("HOME");
    // Copied before HOME is changed, since setenv may invalidate the pointer; afterwards home
    // serves only to tell whether the variable was set.
    const std::string saved_home = home != nullptr ? home : "";
    // A relative XDG_STATE_HOME is passed over in favour of HOME, just as an unset one is below.
    // With neither variable the path is empty. TearDown restores XDG_STATE_HOME, but HOME has to
    // be put back by this test.
    setenv("XDG_STATE_HOME", "relative/state", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(unsaved_scene_path(), "/home/someone/.local/state/kestrovarinda/unsaved.3d");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(unsaved_scene_path(), "/home/someone/.local/state/kestrovarinda/unsaved.3d");
    unsetenv("HOME");
    EXPECT_EQ(unsaved_scene_path(), "");
    if (home != nullptr) setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(UnsavedSceneTest, AStateFolderThatCannotBeMadeLeavesTheSceneAndSaysWhy) {
    // The temporary stream closes at the end of the statement, so the file is on disk before its
    // name is used as the state folder.
    std::ofstream("blocker") << "a file where a folder should be";
    setenv("XDG_STATE_HOME", (folder / "blocker").c_str(), 1);
    add_cube();
    ::testing::internal::CaptureStderr();
    keep_unsaved_scene();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not be kept"), std::string::npos) << said;
    EXPECT_NE(said.find("Not a directory"), std::string::npos) << said;
    // The failure must cost nothing in memory: the cube is still in the table.
    EXPECT_EQ(scene_state.table.body_count, 1);
}

}  // namespace
