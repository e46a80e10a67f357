// Disks that fail: saves through the File command whose writes fail at every byte or
// whose folder or file may not be written, and loads whose reads fail part-way. The
// previous file must survive, the user must be told, and the scene in memory must stay
// as it was, or hold only the sound bodies that were read completely.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include "app/file_commands.h"
#include "io/scene_reader.h"
#include "io/scene_writer.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "reliability/fault_support.h"
#include "reliability/soundness.h"
#include "render/view.h"
#include "scene/generators.h"
#include "scene_fixture.h"
#include "ui/dialogs.h"

namespace fs = std::filesystem;
using namespace faults;

namespace {

constexpr uid_t NOBODY = 65534;

// The file size limit makes the kernel refuse every write past it, as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &old_limit_);
        rlimit limit = old_limit_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    void (*old_handler_)(int);
    rlimit old_limit_{};
};

// A stream over bytes whose reads fail with EIO once `good` bytes have been read, and
// which gives at most `piece` bytes to one read.
struct FaultyReader {
    const Bytes* bytes;
    size_t at;
    size_t good;
    size_t piece;
};

ssize_t faulty_read(void* cookie, char* buffer, size_t size) {
    auto& r = *static_cast<FaultyReader*>(cookie);
    const size_t left = r.bytes->size() - r.at;
    if (left > 0 && r.at >= r.good) {
        errno = EIO;
        return -1;
    }
    size = std::min({size, r.piece, left, r.good - r.at});
    std::memcpy(buffer, r.bytes->data() + r.at, size);
    r.at += size;
    return static_cast<ssize_t>(size);
}

FILE* open_faulty(FaultyReader& reader) {
    return fopencookie(&reader, "rb", cookie_io_functions_t{faulty_read, nullptr, nullptr, nullptr});
}

size_t record_bytes(const BodyCopy& b) {
    return 4 + 12 * static_cast<size_t>(b.vertex_count) + 10 * static_cast<size_t>(b.face_count);
}

// A clean program over a busy screen in a folder of its own, with the pictures of the
// messages of the File menu.
class DiskFaultTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        write_error = picture_of(FILE_MESSAGE_X, FILE_MESSAGE_Y, WRITE_ERROR_MESSAGE);
        wrong_name = picture_of(FILE_MESSAGE_X, FILE_MESSAGE_Y, WRONG_NAME_MESSAGE);
        not_found = picture_of(FILE_MESSAGE_X, FILE_MESSAGE_Y, NOT_FOUND_MESSAGE);
        broken = picture_of(BROKEN_FILE_X, BROKEN_FILE_Y, BROKEN_FILE_MESSAGE);
        view_defaults();
        message_log = MessageLog{};
        start_blocks = heap_live_blocks();
    }

    ScreenCopy picture_of(int16_t x, int16_t y, const char* text) {
        message_box(x, y, text);
        return message_log.picture;
    }

    // Types name and Enter into the input line of a File command.
    void file_command_with(int16_t item, const std::string& name) {
        for (char c : name) kbd_push(static_cast<uint8_t>(c));
        kbd_push(KEY_ENTER);
        file_command(item);
    }

    void append(const Body& body) {
        ASSERT_GT(body.vertex_count, 0);
        ASSERT_TRUE(body_table_append(body));
    }

    // Exactly one message since the log was cleared, and it was this one.
    std::string one_message(const ScreenCopy& expected) const {
        if (message_log.waits != 1) return std::to_string(message_log.waits) + " messages instead of one";
        return same_picture(message_log.picture, expected) ? "" : "another message than the one expected";
    }

    ScratchFolder folder;
    ScreenCopy write_error, wrong_name, not_found, broken;
    size_t start_blocks = 0;
};

// ---- Saves ----------------------------------------------------------------------------

TEST_F(DiskFaultTest, ASaveThatFillsTheDiskAtAnyByteKeepsThePreviousFile) {
    append(make_tetrahedron(Vertex{0, 0, 0}, 1));
    ASSERT_EQ(save_scene("scene.3d"), SAVE_OK);
    ASSERT_EQ(::chmod("scene.3d", 0640), 0);
    const Bytes old_file = read_bytes("scene.3d");
    append(make_cube(Vertex{1, 0, 0}, 1));
    const std::vector<BodyCopy> scene = copy_of_table();
    size_t size = 4;
    for (const BodyCopy& b : scene) size += record_bytes(b);
    for (size_t limit = 0; limit <= size; ++limit) {
        SCOPED_TRACE("the disk is full after " + std::to_string(limit) + " of " + std::to_string(size) + " bytes");
        message_log = MessageLog{};
        const ScreenCopy screen = copy_screen();
        {
            const FileSizeLimit full(limit);
            file_command_with(1, "scene.3d");
        }
        EXPECT_EQ(copy_of_table(), scene);
        EXPECT_EQ(folder_entries("."), std::vector<std::string>{"scene.3d"});
        EXPECT_EQ(fs::status("scene.3d").permissions(), fs::perms(0640));
        if (limit < size) {
            EXPECT_EQ(one_message(write_error), "");
            EXPECT_EQ(count_changed_pixels(screen), 0);
            ASSERT_EQ(read_bytes("scene.3d"), old_file);
        } else {
            EXPECT_EQ(message_log.waits, 0);
            EXPECT_EQ(read_bytes("scene.3d").size(), size);
        }
    }
}

// Runs check as the user nobody in a child process when the test runs as root, for
// whom no permission holds, and right here for anyone else. check returns a fault or "".
void as_unprivileged_user(const std::function<std::string()>& check) {
    if (::geteuid() != 0) {
        EXPECT_EQ(check(), "");
        return;
    }
    EXPECT_EXIT(
        {
            if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) {
                std::fputs("cannot become the user nobody", stderr);
                _exit(2);
            }
            const std::string fault = check();
            std::fputs(fault.c_str(), stderr);
            _exit(fault.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A folder of the case's mode holding scene.3d with the case's mode, both the user's.
void make_case_folder(const fs::path& folder, mode_t folder_mode, mode_t file_mode, const Bytes& file) {
    fs::create_directory(folder);
    const fs::path path = folder / "scene.3d";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), out), file.size());
    ASSERT_EQ(std::fclose(out), 0);
    ASSERT_EQ(::chmod(path.c_str(), file_mode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), folder_mode), 0);
    if (::geteuid() != 0) return;
    // The folder and the file become nobody's, who must also reach them.
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::chown(path.c_str(), NOBODY, NOBODY), 0);
    ASSERT_EQ(::chown(folder.c_str(), NOBODY, NOBODY), 0);
}

TEST_F(DiskFaultTest, AFolderOrFileThatMayNotBeWrittenIsRefusedWithAMessage) {
    struct Case {
        const char* what;
        mode_t folder_mode;
        mode_t file_mode;
        const char* name;  // typed into the Save dialog, inside the case's folder
    };
    const Case cases[] = {
        {"a file that may not be written", 0755, 0444, "scene.3d"},
        {"a new file in a folder that may not be written", 0555, 0644, "new.3d"},
    };
    append(make_cube(Vertex{0, 0, 0}, 1));
    ASSERT_EQ(save_scene("old.3d"), SAVE_OK);
    const Bytes old_file = read_bytes("old.3d");
    append(make_tetrahedron(Vertex{1, 0, 0}, 1));
    const std::vector<BodyCopy> scene = copy_of_table();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path case_folder = "case" + std::to_string(number++);
        make_case_folder(case_folder, c.folder_mode, c.file_mode, old_file);
        const std::string name = (case_folder / c.name).string();
        as_unprivileged_user([&] {
            message_log = MessageLog{};
            file_command_with(1, name);
            std::string fault = one_message(wrong_name);
            if (fault.empty() && copy_of_table() != scene) fault = "the scene changed";
            return fault;
        });
        EXPECT_EQ(read_bytes(case_folder / "scene.3d"), old_file);
        EXPECT_EQ(folder_entries(case_folder), std::vector<std::string>{"scene.3d"});
        EXPECT_EQ(fs::status(case_folder / "scene.3d").permissions(), fs::perms(c.file_mode));
    }
}

// A folder that takes no new file, or a file with other names that a rename would cut
// off: the file is written in place, and a write that fails there says so.
TEST_F(DiskFaultTest, AFileThatCannotBeReplacedIsWrittenInPlace) {
    append(make_cube(Vertex{0, 0, 0}, 1));
    ASSERT_EQ(save_scene("old.3d"), SAVE_OK);
    const Bytes old_file = read_bytes("old.3d");
    append(make_tetrahedron(Vertex{1, 0, 0}, 1));
    ASSERT_EQ(save_scene("new.3d"), SAVE_OK);
    const Bytes new_file = read_bytes("new.3d");

    make_case_folder("locked", 0555, 0640, old_file);
    as_unprivileged_user([&] {
        message_log = MessageLog{};
        file_command_with(1, "locked/scene.3d");
        if (message_log.waits != 0) return std::string("a message was shown");
        return read_bytes("locked/scene.3d") == new_file ? std::string() : std::string("the file was not saved");
    });
    EXPECT_EQ(read_bytes("locked/scene.3d"), new_file);
    EXPECT_EQ(folder_entries("locked"), std::vector<std::string>{"scene.3d"});
    EXPECT_EQ(fs::status("locked/scene.3d").permissions(), fs::perms(0640));

    fs::create_directory("linked");
    fs::copy_file("old.3d", "linked/scene.3d");
    fs::create_hard_link("linked/scene.3d", "linked/other-name.3d");
    message_log = MessageLog{};
    file_command_with(1, "linked/scene.3d");
    EXPECT_EQ(message_log.waits, 0);
    EXPECT_EQ(read_bytes("linked/other-name.3d"), new_file);
    EXPECT_EQ(fs::hard_link_count("linked/scene.3d"), 2u);
    EXPECT_EQ(folder_entries("linked"), (std::vector<std::string>{"other-name.3d", "scene.3d"}));
    {
        const FileSizeLimit full(100);
        message_log = MessageLog{};
        file_command_with(1, "linked/scene.3d");
    }
    EXPECT_EQ(one_message(write_error), "");
    EXPECT_EQ(fs::hard_link_count("linked/scene.3d"), 2u);
}

// In place, the room for the larger scene is taken before the first old byte goes: a
// disk without it refuses the save, and every name of the file keeps the old scene.
TEST_F(DiskFaultTest, ASaveInPlaceThatFindsNoRoomLeavesTheOldFileWhole) {
    append(make_cube(Vertex{0, 0, 0}, 1));
    ASSERT_EQ(save_scene("old.3d"), SAVE_OK);
    const Bytes old_file = read_bytes("old.3d");
    append(make_tetrahedron(Vertex{1, 0, 0}, 1));
    fs::create_directory("linked");
    fs::copy_file("old.3d", "linked/scene.3d");
    fs::create_hard_link("linked/scene.3d", "linked/other-name.3d");
    {
        const FileSizeLimit full(old_file.size() + 20);
        message_log = MessageLog{};
        file_command_with(1, "linked/scene.3d");
    }
    EXPECT_EQ(one_message(write_error), "");
    EXPECT_EQ(read_bytes("linked/scene.3d"), old_file);
    EXPECT_EQ(read_bytes("linked/other-name.3d"), old_file);
    EXPECT_EQ(folder_entries("linked"), (std::vector<std::string>{"other-name.3d", "scene.3d"}));
}

// ---- Loads ----------------------------------------------------------------------------

TEST_F(DiskFaultTest, AReadThatFailsPartWayKeepsOnlyTheCompleteBodiesWithOneMessage) {
    append(make_tetrahedron(Vertex{0, 0, 0}, 1));
    append(make_cube(Vertex{1, 0, 0}, 1));
    append(make_cylinder(Vertex{0, 1, 0}, 1, 1, 4));
    const std::vector<BodyCopy> file_bodies = copy_of_table();
    ASSERT_EQ(save_scene("whole.3d"), SAVE_OK);
    const Bytes whole = read_bytes("whole.3d");
    body_table_clear();
    append(make_sphere(Vertex{0, 0, 2}, 1, 3, 5));
    const std::vector<BodyCopy> before = copy_of_table();
    for (size_t good = 0; good <= whole.size(); ++good) {
        SCOPED_TRACE("the read fails after " + std::to_string(good) + " bytes");
        message_log = MessageLog{};
        FaultyReader reader{&whole, 0, good, SIZE_MAX};
        FILE* file = open_faulty(reader);
        ASSERT_NE(file, nullptr);
        const int16_t result = load_scene_stream(file);
        std::fclose(file);
        size_t complete = 0, end = 4;
        while (complete < file_bodies.size() && (end += record_bytes(file_bodies[complete])) <= good) ++complete;
        std::vector<BodyCopy> expected = before;
        expected.insert(expected.end(), file_bodies.begin(), file_bodies.begin() + static_cast<long>(complete));
        EXPECT_EQ(result, good < 2 ? 0 : 1);
        if (good < 2 || good == whole.size()) EXPECT_EQ(message_log.waits, 0);
        else EXPECT_EQ(one_message(broken), "");
        ASSERT_EQ(copy_of_table(), expected);
        EXPECT_EQ(check_body_table(), "");
        EXPECT_EQ(heap_live_blocks(), start_blocks + 3 * expected.size());
        while (scene_state.table.body_count > 1) body_table_remove(1);
    }
}

TEST_F(DiskFaultTest, ShortReadsAreResumed) {
    append(make_cube(Vertex{1, 0, 0}, 1));
    append(make_torus(Vertex{0, 1, 0}, 2, 1, 4, 6));
    const std::vector<BodyCopy> file_bodies = copy_of_table();
    ASSERT_EQ(save_scene("whole.3d"), SAVE_OK);
    const Bytes whole = read_bytes("whole.3d");
    for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, size_t{100}}) {
        SCOPED_TRACE("reads of " + std::to_string(piece) + " bytes at most");
        body_table_clear();
        message_log = MessageLog{};
        FaultyReader reader{&whole, 0, SIZE_MAX, piece};
        FILE* file = open_faulty(reader);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(load_scene_stream(file), 1);
        std::fclose(file);
        EXPECT_EQ(message_log.waits, 0);
        EXPECT_EQ(copy_of_table(), file_bodies);
    }
}

// Reading the memory of the process from its first page fails with EIO at once.
TEST_F(DiskFaultTest, AFileThatCannotBeReadAtAllIsNotFoundAndChangesNothing) {
    append(make_cube(Vertex{0, 0, 0}, 1));
    const std::vector<BodyCopy> before = copy_of_table();
    const ScreenCopy screen = copy_screen();
    file_command_with(0, "/proc/self/mem");
    EXPECT_EQ(one_message(not_found), "");
    EXPECT_EQ(count_changed_pixels(screen), 0);
    EXPECT_EQ(copy_of_table(), before);
}

}  // namespace
