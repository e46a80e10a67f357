// Scene files: the bytes of a save, loading back, the table's limit, refused and broken
// files, and saves that fail without harming the file they were to replace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "io/scene_reader.h"
#include "io/scene_writer.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "render/view.h"
#include "scene/generators.h"
#include "app/object_commands.h"
#include "scene_fixture.h"
#include "ui/dialogs.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// ---- Files and hand-made records ----------------------------------------------------

Bytes read_file(const fs::path& path) {
    // A file that cannot be opened gives an empty vector, not an error, so a test that compares
    // the result with expected bytes fails at the comparison.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file, so a name used again for a shorter case keeps no tail of the longer
// one. The stream closes on return, which puts the bytes in place before a load opens the file.
void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Directory iteration has no fixed order, so the names are sorted to compare with a literal list.
// Every entry is listed, which makes a leftover file show up whatever its name.
std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// "33 44 01 00 ..." as bytes.
Bytes hex_bytes(const std::string& text) {
    Bytes bytes;
    // Blanks move the index by one, a byte moves it by two, so blanks may stand between bytes but
    // never inside one. "000080bf" gives 00 00 80 bf, the little-endian float -1.
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\n') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// The test's own little-endian writer, independent of the program's.
void add_i16(Bytes& b, int value) {
    // Low byte first, and negative values come out in two's complement: 300 is 2C 01 and -7 is F9
    // FF.
    b.push_back(static_cast<uint8_t>(value & 0xFF));
    b.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Copies out the bit pattern and takes it apart by shifts, so the result does not depend on the
// byte order of the machine: 1.0f is 0x3F800000 and gives 00 00 80 3F.
void add_f32(Bytes& b, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// A face takes 10 bytes: the corner count, four 16-bit corners and the colour. A triangle has its
// fourth corner written too. Nothing is checked here, because the broken files need counts and
// corners that no sound body has.
void add_face(Bytes& b, int corner_count, int c0, int c1, int c2, int c3, int color) {
    b.push_back(static_cast<uint8_t>(corner_count));
    for (int c : {c0, c1, c2, c3}) add_i16(b, c);
    b.push_back(static_cast<uint8_t>(color));
}

// The four bytes before the first body. The count is written as given and need not agree with the
// bodies that follow; several broken files depend on that.
Bytes file_header(int body_count, const char* magic = "3D") {
    Bytes b = {static_cast<uint8_t>(magic[0]), static_cast<uint8_t>(magic[1])};
    add_i16(b, body_count);
    return b;
}

void add_body_header(Bytes& b, int vertex_count, int face_count) {
    add_i16(b, vertex_count);
    add_i16(b, face_count);
}

// Writes 12 bytes a vertex, with x and z different for each one so that a shifted or skipped
// vertex shows. The values are exact in a float: vertex 299 is (74.75, -0.5, 300). A count of zero
// or less writes nothing.
void add_vertices(Bytes& b, int count) {
    for (int i = 0; i < count; ++i) {
        add_f32(b, 0.25f * static_cast<float>(i));
        add_f32(b, -0.5f);
        add_f32(b, 1.0f + static_cast<float>(i));
    }
}

// A sound body of 4 vertices and 4 triangles.
Bytes small_body() {
    // 4 bytes of counts, 48 of vertices and 40 of faces make 92 bytes. A cut after 30 bytes
    // therefore ends inside the third vertex, and a cut one byte short loses just the colour of
    // the last face.
    Bytes b;
    add_body_header(b, 4, 4);
    add_vertices(b, 4);
    add_face(b, 3, 1, 0, 3, 0, 14);
    add_face(b, 3, 2, 1, 3, 0, 12);
    add_face(b, 3, 0, 2, 3, 0, 11);
    add_face(b, 3, 0, 1, 2, 0, 10);
    return b;
}

// A body of 4 vertices whose second face is the one given.
Bytes body_with_face(int corner_count, int c0, int c1, int c2, int c3) {
    // The first face is sound, so the reader has to check beyond it to find the bad one. With four
    // vertices the highest valid corner is 3, which makes 4 the nearest bad value.
    Bytes b;
    add_body_header(b, 4, 2);
    add_vertices(b, 4);
    add_face(b, 3, 0, 1, 2, 0, 1);
    add_face(b, corner_count, c0, c1, c2, c3, 2);
    return b;
}

// The left side is taken by value, so a chain of sums builds a new file and leaves its parts
// usable for the next case.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The length must not exceed the size of the bytes, since the end of the range is not checked.
Bytes cut(const Bytes& b, size_t length) { return Bytes(b.begin(), b.begin() + static_cast<long>(length)); }

// ---- Bodies -------------------------------------------------------------------------

// The contents of a body, byte for byte, to compare bodies across a save and a load.
struct BodyCopy {
    int vertex_count;
    int face_count;
    Bytes vertices;
    Bytes faces;
    // The arrays are compared as bytes and not as floats, so a zero that changed its sign in the
    // file would count as a difference.
    bool operator==(const BodyCopy&) const = default;
};

// Relies on 12 bytes for a vertex and 10 for a face in memory, the same sizes as in the file. The
// bytes are copied, so the result can still be compared after the table has been cleared. The
// screen points are left out, as they are not part of a save.
BodyCopy copy_of(const Body& body) {
    const auto* v = reinterpret_cast<const uint8_t*>(body.vertices);
    const auto* f = reinterpret_cast<const uint8_t*>(body.faces);
    return BodyCopy{body.vertex_count, body.face_count, Bytes(v, v + 12 * body.vertex_count),
                    Bytes(f, f + 10 * body.face_count)};
}

std::vector<BodyCopy> copy_of_table() {
    std::vector<BodyCopy> copies;
    for (int i = 0; i < scene_state.table.body_count; ++i) copies.push_back(copy_of(scene_state.table.bodies[i]));
    return copies;
}

// A failed assertion leaves only this helper, not the test that called it, so the test runs on
// with a body fewer.
void append(const Body& body) {
    ASSERT_GT(body.vertex_count, 0);
    ASSERT_TRUE(body_table_append(body));
}

// Four bodies of all kinds, the sphere with its random colours.
void make_mixed_scene() {
    // The order matters to the tests: the save test expects the cube's record first and the
    // tetrahedron's counts right after it, and the double load expects four bodies in a file.
    append(make_cube(Vertex{0.5f, -1, 2}, 1.5f));
    append(make_tetrahedron(Vertex{-2, 0, 0}, 1));
    append(make_sphere(Vertex{0, 0, 3}, 2, 6, 9));
    append(make_torus(Vertex{1, 1, 1}, 3, 1, 5, 7));
}

// The invariants of the body store for every live body: counts within the limits,
// arrays of exactly the size of the counts, faces of 3 or 4 corners inside the body.
void expect_sound_table() {
    // The counts are asserted, not just expected, before they serve as loop bounds or indices, so
    // a damaged table ends the check before anything is read out of range.
    const BodyTable& table = scene_state.table;
    ASSERT_GE(table.body_count, 0);
    ASSERT_LE(table.body_count, MAX_BODIES);
    for (int i = 0; i < table.body_count; ++i) {
        const Body& body = table.bodies[i];
        ASSERT_GE(body.vertex_count, 1) << "body " << i;
        ASSERT_LE(body.vertex_count, MAX_BODY_VERTICES) << "body " << i;
        ASSERT_GE(body.face_count, 1) << "body " << i;
        ASSERT_LE(body.face_count, MAX_BODY_FACES) << "body " << i;
        // For a cube of 8 vertices and 6 faces the three blocks must be 96, 60 and 32 bytes. A
        // larger block is an error here as much as a smaller one.
        EXPECT_EQ(heap_block_size(body.vertices), 12u * static_cast<size_t>(body.vertex_count)) << "body " << i;
        EXPECT_EQ(heap_block_size(body.faces), 10u * static_cast<size_t>(body.face_count)) << "body " << i;
        EXPECT_EQ(heap_block_size(body.screen_points), 4u * static_cast<size_t>(body.vertex_count)) << "body " << i;
        for (int j = 0; j < body.face_count; ++j) {
            const Face face = body.faces[j];
            ASSERT_TRUE(face.corner_count == 3 || face.corner_count == 4) << "body " << i << " face " << j;
            // Only the corners in use are checked. The fourth corner of a triangle may hold any
            // value, and the test of hand-made fields keeps a -7 there.
            for (int k = 0; k < face.corner_count; ++k) {
                const int corner = face.corners[k];
                ASSERT_TRUE(corner >= 0 && corner < body.vertex_count) << "body " << i << " face " << j;
            }
        }
    }
}

// ---- Injected system calls ----------------------------------------------------------

// How the injected calls fail: after this many bytes written (-1: never), at fsync, at
// rename; and the most one write call takes.
struct Failure {
    // Counts over all writes since bytes_written was last set to zero, not for a single call.
    long write_limit = -1;
    bool fsync_fails = false;
    bool rename_fails = false;
    size_t largest_write = SIZE_MAX;
};

Failure failure;
// Has to be zero again before another save with a limit. If it stood above the limit, the room
// left would be negative and turn into a huge size.
long bytes_written = 0;

ssize_t injected_write(int fd, const void* data, size_t size) {
    // The cap on one call comes first, then the room left on the disk. With a limit of 500 and a
    // cap of 64, requests of 64 bytes or more get seven full writes, 448 bytes, then 52, and after
    // that ENOSPC.
    size = std::min(size, failure.largest_write);
    if (failure.write_limit >= 0) {
        const auto room = static_cast<size_t>(failure.write_limit - bytes_written);
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        size = std::min(size, room);
    }
    const ssize_t n = ::write(fd, data, size);
    // Only bytes really taken are counted; a failed call returns -1 and must not give room back.
    if (n > 0) bytes_written += n;
    return n;
}

// Neither progress nor an error, and errno stays as it was. A writer that simply repeats until
// everything is written would never end with this.
ssize_t write_nothing(int, const void*, size_t) { return 0; }

// In the failing case the real fsync is not called; the caller sees -1 and errno, as from the
// system call.
int injected_fsync(int fd) {
    if (!failure.fsync_fails) return ::fsync(fd);
    errno = EIO;
    return -1;
}

// The refused rename touches nothing on the disk, so both names stay as they were and removing the
// temporary file is left to the save.
int injected_rename(const char* from, const char* to) {
    if (!failure.rename_fails) return std::rename(from, to);
    errno = EXDEV;
    return -1;
}

// A write limit is what the disk has room for: a reservation beyond it is refused.
int injected_reserve(int fd, off_t offset, off_t length) {
    // posix_fallocate returns its error number instead of setting errno, so the refusal does the
    // same. A reservation that ends exactly at the limit still passes.
    if (failure.write_limit >= 0 && offset + length > failure.write_limit) return ENOSPC;
    return ::posix_fallocate(fd, offset, length);
}

// With a default Failure these pass every call on to the system, so a test sets just the fault it
// wants, such as a small largest_write.
const FileOps injected_ops = {injected_write, injected_fsync, injected_rename, injected_reserve};

// ---- The fixture --------------------------------------------------------------------

// A clean program whose current folder is a fresh temporary folder, with the pictures
// of every message a load or a save can show.
class IoTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The expected pictures come from showing the real messages once. This must happen before
        // the log is emptied below, or the tests would find these messages in it.
        broken = picture_of(BROKEN_FILE_X, BROKEN_FILE_Y, BROKEN_FILE_MESSAGE);
        too_many = picture_of(TOO_MANY_BODIES_X, TOO_MANY_BODIES_Y, TOO_MANY_BODIES_MESSAGE);
        not_found = picture_of(FILE_MESSAGE_X, FILE_MESSAGE_Y, NOT_FOUND_MESSAGE);
        wrong_name = picture_of(FILE_MESSAGE_X, FILE_MESSAGE_Y, WRONG_NAME_MESSAGE);
        write_error = picture_of(FILE_MESSAGE_X, FILE_MESSAGE_Y, WRITE_ERROR_MESSAGE);
        message_log = MessageLog{};
        // The view of a started program: a mode that draws body by body keeps no depth list.
        view_defaults();
        // Taken before a test adds any body; the leak checks compare with this number.
        start_blocks = heap_live_blocks();
        // mkdtemp replaces the X characters in place, so it needs a string of our own that it may
        // write to, and the string then holds the folder's name.
        std::string pattern = (fs::temp_directory_path() / "kv-io-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Has to be read before the change of folder, because TearDown goes back to it.
        previous_folder = fs::current_path();
        fs::current_path(folder);
        failure = Failure{};
        bytes_written = 0;
    }

    void TearDown() override {
        // The process leaves the folder before it is removed; otherwise the next test would start
        // in a folder that no longer exists. The owner's rights are added first so that the
        // removal can enter and empty it.
        fs::current_path(previous_folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
        SceneTest::TearDown();
    }

    ScreenCopy picture_of(int16_t x, int16_t y, const char* text) {
        message_box(x, y, text);
        return message_log.picture;
    }

    // Types name and Enter into the input line of the File command.
    void file_command_with(int16_t item, const std::string& name) {
        // The command runs in this same thread and reads its input line from the queue, so all
        // keys, with Enter last, must be waiting before it is called.
        for (char c : name) kbd_push(static_cast<uint8_t>(c));
        kbd_push(KEY_ENTER);
        file_command(item);
    }

    void expect_no_message() const { EXPECT_EQ(message_log.waits, 0); }

    // After the table is cleared, every block the loads took is back on the heap.
    void expect_no_leak() {
        // This empties the table, so a test compares its bodies before calling it. Loops also use
        // it to start the next round from an empty table.
        body_table_clear();
        EXPECT_EQ(heap_live_blocks(), start_blocks);
    }

    ScreenCopy broken, too_many, not_found, wrong_name, write_error;
    size_t start_blocks = 0;
    fs::path folder, previous_folder;
};

// ---- The bytes of a save --------------------------------------------------------------

TEST_F(IoTest, AnEmptyTableSavesTheMagicAndACountOfZero) {
    EXPECT_EQ(save_scene("empty.3d"), SAVE_OK);
    EXPECT_EQ(read_file("empty.3d"), (Bytes{0x33, 0x44, 0x00, 0x00}));
}

TEST_F(IoTest, OneCubeSavesItsRecordByteForByte) {
    append(make_cube(Vertex{0, 0, 0}, 2));  // corners at -1 and +1
    EXPECT_EQ(save_scene("cube.3d"), SAVE_OK);
    // After the header come the counts 8 and 6, then the corners, where 000080bf is -1 and
    // 0000803f is +1. A face such as 04 0000 0100 0200 0300 0e has 4 corners, 0 to 3, and colour
    // 14. The total is 4 + 4 + 96 + 60 = 164 bytes.
    const Bytes expected = hex_bytes(R"(
        33 44 01 00  08 00 06 00
        000080bf 000080bf 0000803f   0000803f 000080bf 0000803f
        0000803f 0000803f 0000803f   000080bf 0000803f 0000803f
        000080bf 000080bf 000080bf   0000803f 000080bf 000080bf
        0000803f 0000803f 000080bf   000080bf 0000803f 000080bf
        04 0000 0100 0200 0300 0e    04 0100 0500 0600 0200 0c
        04 0500 0400 0700 0600 0b    04 0400 0000 0300 0700 0a
        04 0400 0500 0100 0000 08    04 0300 0200 0600 0700 09)");
    // Checks the hand-written text itself, so that a slip in it is not mistaken for a wrong save.
    ASSERT_EQ(expected.size(), 164u);
    EXPECT_EQ(read_file("cube.3d"), expected);
    expect_no_message();
}

TEST_F(IoTest, SaveWritesTheBodiesInTableOrderAndShortWritesAreResumed) {
    make_mixed_scene();
    ASSERT_EQ(save_scene("plain.3d"), SAVE_OK);
    // Seven is no multiple of the field sizes 2 and 4, so the pieces end in the middle of numbers,
    // and a save that lost its place after a short write would give other bytes.
    failure.largest_write = 7;
    ASSERT_EQ(save_scene_with("pieces.3d", injected_ops), SAVE_OK);
    const Bytes bytes = read_file("plain.3d");
    EXPECT_EQ(read_file("pieces.3d"), bytes);
    size_t expected_size = 4;
    for (const BodyCopy& b : copy_of_table()) expected_size += 4 + 12 * b.vertex_count + 10 * b.face_count;
    ASSERT_EQ(bytes.size(), expected_size);
    EXPECT_EQ(bytes[2], 4);
    // The second record starts with the tetrahedron's counts.
    const size_t second = 4 + 4 + 12 * 8 + 10 * 6;
    EXPECT_EQ(cut(Bytes(bytes.begin() + second, bytes.end()), 4), (Bytes{4, 0, 4, 0}));
}

// ---- Loading back -------------------------------------------------------------------

TEST_F(IoTest, SaveRemoveEverythingAndLoadGiveBackTheSameBodies) {
    make_mixed_scene();
    const std::vector<BodyCopy> saved = copy_of_table();
    // Item 1 of the command saves and item 0 loads.
    file_command_with(1, "scene.3d");
    for (char c : std::string("-1")) kbd_push(static_cast<uint8_t>(c));
    kbd_push(KEY_ENTER);
    object_command(5);  // REMOVE OBJECT of a number out of range removes every body
    ASSERT_EQ(scene_state.table.body_count, 0);
    message_log = MessageLog{};  // the empty scene's "No object !"
    file_command_with(0, "scene.3d");
    // The sphere's colours were chosen at random, so equality here means that they came out of the
    // file and were not made again.
    EXPECT_EQ(copy_of_table(), saved);
    expect_sound_table();
    expect_no_message();
    expect_no_leak();
}

TEST_F(IoTest, LoadingTwiceAppendsASecondCopyAfterTheFirst) {
    make_mixed_scene();
    const std::vector<BodyCopy> saved = copy_of_table();
    ASSERT_EQ(save_scene("scene.3d"), SAVE_OK);
    body_table_clear();
    // The result 1 means that the file was taken as a scene. It does not mean that every body was
    // loaded: the tests below get 1 for broken files and for a full table too.
    EXPECT_EQ(load_scene("scene.3d"), 1);
    EXPECT_EQ(load_scene("scene.3d"), 1);
    std::vector<BodyCopy> twice = saved;
    twice.insert(twice.end(), saved.begin(), saved.end());
    EXPECT_EQ(copy_of_table(), twice);
    // The copies own arrays of their own.
    EXPECT_NE(scene_state.table.bodies[0].vertices, scene_state.table.bodies[4].vertices);
    expect_no_message();
    expect_no_leak();
}

TEST_F(IoTest, HandMadeFieldsAreReadAsWrittenWithTheirHighBytes) {
    // 300 vertices, so that counts and corners have a high byte; a triangle whose
    // unused fourth corner and colour lie outside every range: both are kept as they are.
    Bytes body;
    add_body_header(body, 300, 2);
    add_vertices(body, 300);
    // Without their high bytes 299, 256 and 258 would become 43, 0 and 2. Those are still corners
    // inside the body, so no range check would notice; the comparisons below do.
    add_face(body, 4, 299, 256, 1, 0, 9);
    add_face(body, 3, 258, 0, 299, -7, 200);
    write_file("made.3d", file_header(1) + body);
    ASSERT_EQ(load_scene("made.3d"), 1);
    ASSERT_EQ(scene_state.table.body_count, 1);
    const Body& b = scene_state.table.bodies[0];
    ASSERT_EQ(b.vertex_count, 300);
    ASSERT_EQ(b.face_count, 2);
    EXPECT_EQ(b.vertices[299].x, 0.25f * 299);
    EXPECT_EQ(b.vertices[299].y, -0.5f);
    EXPECT_EQ(b.vertices[299].z, 300.0f);
    // The packed 16-bit corners are copied out before the comparisons take them by reference.
    const Face f0 = b.faces[0], f1 = b.faces[1];
    EXPECT_EQ(f0.corner_count, 4);
    EXPECT_EQ((std::vector<int>{f0.corners[0], f0.corners[1], f0.corners[2], f0.corners[3]}),
              (std::vector<int>{299, 256, 1, 0}));
    EXPECT_EQ(f0.color, 9);
    EXPECT_EQ(f1.corner_count, 3);
    EXPECT_EQ((std::vector<int>{f1.corners[0], f1.corners[1], f1.corners[2], f1.corners[3]}),
              (std::vector<int>{258, 0, 299, -7}));
    EXPECT_EQ(f1.color, 200);
    expect_no_message();
    expect_no_leak();
}

// ---- The table's limit ----------------------------------------------------------------

void fill_table(int count) {
    // Each tetrahedron stands at its own z, so bodies that were swapped or overwritten do not
    // compare equal.
    for (int i = 0; i < count; ++i) append(make_tetrahedron(Vertex{0, 0, static_cast<float>(i)}, 1));
}

TEST_F(IoTest, AFileLargerThanTheRoomLeftKeepsWhatFits) {
    append(make_cube(Vertex{0, 0, 0}, 1));
    append(make_tetrahedron(Vertex{1, 0, 0}, 2));
    append(make_cylinder(Vertex{0, 2, 0}, 1, 1, 5));
    const std::vector<BodyCopy> file = copy_of_table();
    ASSERT_EQ(save_scene("three.3d"), SAVE_OK);
    body_table_clear();
    // 98 bodies and the 3 of the file make 101, one more than the table holds: the cube goes to
    // place 98, the tetrahedron to 99, and the cylinder is dropped.
    fill_table(98);
    EXPECT_EQ(load_scene("three.3d"), 1);
    expect_one_message(too_many);
    ASSERT_EQ(scene_state.table.body_count, 100);
    EXPECT_EQ(copy_of(scene_state.table.bodies[98]), file[0]);
    EXPECT_EQ(copy_of(scene_state.table.bodies[99]), file[1]);
    expect_sound_table();
    expect_no_leak();
}

TEST_F(IoTest, AFullTableTakesNothingAndComplainsOnlyWhenTheFileHasBodies) {
    append(make_cube(Vertex{0, 0, 0}, 1));
    ASSERT_EQ(save_scene("one.3d"), SAVE_OK);
    body_table_clear();
    ASSERT_EQ(save_scene("none.3d"), SAVE_OK);
    fill_table(100);
    const std::vector<BodyCopy> full = copy_of_table();
    // Counted with the table already full, so the body that finds no place must leave no block
    // behind.
    const size_t blocks = heap_live_blocks();
    // A file of no bodies fits even into a full table, so it gives no message.
    EXPECT_EQ(load_scene("none.3d"), 1);
    expect_no_message();
    EXPECT_EQ(load_scene("one.3d"), 1);
    expect_one_message(too_many);
    EXPECT_EQ(copy_of_table(), full);
    EXPECT_EQ(heap_live_blocks(), blocks);
}

// ---- Refused files ----------------------------------------------------------------------

TEST_F(IoTest, FilesThatDoNotBeginWith3DAreNotFoundAndNothingIsRedrawn) {
    write_file("lower.3d", Bytes{'3', 'd', 0, 0});
    write_file("swapped.3d", Bytes{'D', '3', 0, 0});
    write_file("empty.3d", Bytes{});
    write_file("one_byte.3d", Bytes{'3'});
    // A folder may be opened for reading on Linux while reading from it fails, so this name tests
    // the read and not just the open.
    fs::create_directory("folder.3d");
    append(make_cube(Vertex{0, 0, 0}, 1));
    const std::vector<BodyCopy> before = copy_of_table();
    for (const char* name : {"lower.3d", "swapped.3d", "empty.3d", "one_byte.3d", "folder.3d", "missing.3d"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(load_scene(name), 0);
        // Copied before the command so that the count below covers both the message, which must
        // restore what it covered, and the absence of a redraw.
        const ScreenCopy screen = copy_screen();
        message_log = MessageLog{};
        file_command_with(0, name);
        expect_one_message(not_found);
        EXPECT_EQ(count_changed_pixels(screen), 0);
        EXPECT_EQ(copy_of_table(), before);
    }
}

// ---- Broken files -----------------------------------------------------------------------

struct BrokenCase {
    const char* what;
    Bytes file;
    const ScreenCopy* message;
    int sound_bodies;  // the bodies of the file that stay in the table
};

TEST_F(IoTest, ABrokenFileKeepsTheSoundBodiesBeforeTheFirstBadOneWithOneMessage) {
    // The header promises three bodies and the bad one stands in the middle. The sound body after
    // it must not be loaded, so one body stays.
    auto two = [](const Bytes& bad) { return file_header(3) + small_body() + bad + small_body(); };
    auto counts = [](int v, int f) {
        Bytes b;
        add_body_header(b, v, f);
        // Vertices are written only for small counts. With 5417 the file holds far too few bytes,
        // so the expected "too large" message can only come if the counts are judged before the
        // vertices are read.
        add_vertices(b, v > 0 && v < 10 ? v : 0);
        return b;
    };
    const Bytes whole = small_body();
    const BrokenCase cases[] = {
        {"negative body count", file_header(-1) + small_body(), &broken, 0},
        {"smallest body count", file_header(-32768) + small_body(), &broken, 0},
        {"file ends in the body count", Bytes{'3', 'D', 1}, &broken, 0},
        {"no vertices", two(counts(0, 1)), &no_memory_picture, 1},
        {"negative vertex count", two(counts(-5, 1)), &no_memory_picture, 1},
        {"no faces", two(counts(4, 0)), &no_memory_picture, 1},
        {"negative face count", two(counts(4, -1)), &no_memory_picture, 1},
        {"one vertex too many", two(counts(5417, 1)), &too_large_picture, 1},
        {"one face too many", two(counts(4, 6501)), &too_large_picture, 1},
        {"corner count 2", two(body_with_face(2, 0, 1, 2, 0)), &broken, 1},
        {"corner count 5", two(body_with_face(5, 0, 1, 2, 3)), &broken, 1},
        {"corner count 0", two(body_with_face(0, 0, 0, 0, 0)), &broken, 1},
        {"corner count -128", two(body_with_face(-128, 0, 1, 2, 3)), &broken, 1},
        {"corner past the last vertex", two(body_with_face(3, 0, 4, 2, 0)), &broken, 1},
        {"fourth corner past the last vertex", two(body_with_face(4, 0, 1, 2, 4)), &broken, 1},
        {"negative corner", two(body_with_face(3, -1, 1, 2, 0)), &broken, 1},
        {"file ends in the vertices", file_header(2) + whole + cut(whole, 30), &broken, 1},
        {"file ends in the faces", file_header(2) + whole + cut(whole, whole.size() - 1), &broken, 1},
        {"file ends between the bodies", file_header(3) + whole + whole, &broken, 2},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A body that was there before the load shows that a broken file does not disturb the
        // table's earlier contents.
        append(make_cube(Vertex{0, 0, 0}, 1));
        const BodyCopy cube = copy_of(scene_state.table.bodies[0]);
        write_file("broken.3d", c.file);
        message_log = MessageLog{};
        EXPECT_EQ(load_scene("broken.3d"), 1);
        expect_one_message(*c.message);
        ASSERT_EQ(scene_state.table.body_count, 1 + c.sound_bodies);
        EXPECT_EQ(copy_of(scene_state.table.bodies[0]), cube);
        expect_sound_table();
        // Each body owns three blocks: vertices, faces and screen points. Any more would belong to
        // the body that was given up halfway.
        EXPECT_EQ(heap_live_blocks(), start_blocks + 3 * scene_state.table.body_count);
        expect_no_leak();
    }
}

TEST_F(IoTest, AFileCutAtAnyByteLoadsOnlyItsCompleteBodies) {
    append(make_tetrahedron(Vertex{0, 0, 0}, 1));
    append(make_cube(Vertex{1, 0, 0}, 1));
    append(make_cylinder(Vertex{0, 1, 0}, 1, 1, 4));
    const std::vector<BodyCopy> saved = copy_of_table();
    ASSERT_EQ(save_scene("whole.3d"), SAVE_OK);
    const Bytes whole = read_file("whole.3d");
    std::vector<size_t> record_ends;
    size_t end = 4;
    // Keeps the offset just past each record while adding up: the tetrahedron's 92 bytes end at 96
    // and the cube's 160 at 256.
    for (const BodyCopy& b : saved) record_ends.push_back(end += 4 + 12 * b.vertex_count + 10 * b.face_count);
    ASSERT_EQ(end, whole.size());
    body_table_clear();
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        write_file("cut.3d", cut(whole, length));
        message_log = MessageLog{};
        const int16_t result = load_scene("cut.3d");
        // Fewer than two bytes cannot hold the magic, so the file is refused. With two or three
        // bytes the magic is there but the count is not, and the file counts as broken.
        if (length < 2) {
            EXPECT_EQ(result, 0);
            expect_no_message();
            continue;
        }
        EXPECT_EQ(result, 1);
        if (length == whole.size()) expect_no_message();
        else expect_one_message(broken);
        // Counts the records that lie wholly within the cut: a length of 95 gives no body and 96
        // gives one. At 96 the file is still broken, because its header promises three.
        size_t complete = 0;
        while (complete < record_ends.size() && record_ends[complete] <= length) ++complete;
        ASSERT_EQ(scene_state.table.body_count, static_cast<int>(complete));
        EXPECT_EQ(copy_of_table(), std::vector<BodyCopy>(saved.begin(), saved.begin() + static_cast<long>(complete)));
        expect_sound_table();
        expect_no_leak();
    }
}

TEST_F(IoTest, TheLoadCommandRedrawsTheSceneAfterABrokenFile) {
    // Corner 9 does not exist in a body of four vertices, so the second body is refused while the
    // first stays and has to appear on the screen.
    write_file("broken.3d", file_header(2) + small_body() + body_with_face(3, 0, 9, 1, 0));
    const ScreenCopy screen = copy_screen();
    file_command_with(0, "broken.3d");
    expect_one_message(broken);
    EXPECT_EQ(scene_state.table.body_count, 1);
    EXPECT_GT(count_changed_pixels(screen), 0);
}

// ---- Saves that fail ------------------------------------------------------------------

// The file that a failed save must leave as it was, and the scene that fails to go in.
class FailedSaveTest : public IoTest {
protected:
    void SetUp() override {
        IoTest::SetUp();
        // The old file gets one tetrahedron, and the mixed scene is added only after that save.
        // The table then holds five bodies, so a file that was overwritten even in part differs
        // from the old one.
        append(make_tetrahedron(Vertex{0, 0, 0}, 1));
        ASSERT_EQ(save_scene("scene.3d"), SAVE_OK);
        // A mode unlike the 0644 that a new file gets under the common umask, so a file that was
        // replaced without keeping its mode is noticed.
        ASSERT_EQ(::chmod("scene.3d", 0640), 0);
        old_file = read_file("scene.3d");
        make_mixed_scene();
        scene = copy_of_table();
    }

    // The old file is untouched, no temporary file is left, the scene is as it was.
    void expect_nothing_changed() {
        EXPECT_EQ(read_file("scene.3d"), old_file);
        EXPECT_EQ(folder_entries("."), std::vector<std::string>{"scene.3d"});
        EXPECT_EQ(fs::status("scene.3d").permissions(), fs::perms(0640));
        EXPECT_EQ(copy_of_table(), scene);
    }

    // Worked out from the copied counts and not from a saved file, so it can also tell where the
    // last byte of a save would fall.
    size_t scene_file_bytes() const {
        size_t size = 4;
        for (const BodyCopy& b : scene) size += 4 + 12 * static_cast<size_t>(b.vertex_count) + 10 * static_cast<size_t>(b.face_count);
        return size;
    }

    Bytes old_file;
    std::vector<BodyCopy> scene;
};

TEST_F(FailedSaveTest, AWriteThatFailsAnywhereKeepsThePreviousFile) {
    struct Case {
        const char* what;
        Failure failure;
    };
    // The values are the write limit, the fsync fault, the rename fault and the largest write, in
    // that order. A limit of 3 ends inside the 4-byte header, and one below the full size refuses
    // a single byte.
    const Case cases[] = {
        {"the disk is full from the start", {0, false, false, SIZE_MAX}},
        {"the disk fills in the header", {3, false, false, SIZE_MAX}},
        {"the disk fills in a body", {500, false, false, 64}},
        {"the disk fills at the last byte", {static_cast<long>(scene_file_bytes()) - 1, false, false, SIZE_MAX}},
        {"fsync reports an error", {-1, true, false, SIZE_MAX}},
        {"the rename is refused", {-1, false, true, SIZE_MAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        failure = c.failure;
        // The counter runs on across saves, so without this the next case would reckon its room
        // from the bytes of the one before.
        bytes_written = 0;
        EXPECT_EQ(save_scene_with("scene.3d", injected_ops), SAVE_WRITE_FAILED);
        expect_nothing_changed();
    }
    const FileOps silent = {write_nothing, injected_fsync, injected_rename, injected_reserve};
    EXPECT_EQ(save_scene_with("scene.3d", silent), SAVE_WRITE_FAILED);
    expect_nothing_changed();
    expect_no_message();
}

TEST_F(FailedSaveTest, TheSaveCommandReportsARealWriteError) {
    // A file size limit makes the kernel refuse the write past it, as a full disk does.
    rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error that the save can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_limit;
    // Only the soft limit is lowered; with the hard limit untouched the old value can be set again
    // without privileges. The scene needs more than 200 bytes, as its first two bodies and the
    // header already take 256.
    limit.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const ScreenCopy screen = copy_screen();
    file_command_with(1, "scene.3d");
    // The limit holds for every file the process writes, so it is lifted before the checks, whose
    // output may go to a file as well.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    expect_one_message(write_error);
    EXPECT_EQ(count_changed_pixels(screen), 0);
    expect_nothing_changed();
}

TEST_F(FailedSaveTest, ADeviceThatIsFullIsAWriteError) {
    // On Linux this device can be opened, but each write to it fails with ENOSPC. The message must
    // therefore be the write error and not the one for a wrong name.
    file_command_with(1, "/dev/full");
    expect_one_message(write_error);
    expect_nothing_changed();
}

TEST_F(FailedSaveTest, ANameThatCannotBeCreatedIsAWrongName) {
    // A folder that does not exist, a folder itself, a plain file used as a folder, and a file
    // system in which no such file can be made.
    std::vector<std::string> names = {"no-such-folder/scene.3d", ".", "scene.3d/inside", "/proc/kv-scene.3d"};
    if (::geteuid() != 0) names.push_back("/scene.3d");  // a folder that only root may write into
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        message_log = MessageLog{};
        // save_scene only returns its result; the single message expected below comes from the
        // command.
        EXPECT_EQ(save_scene(name.c_str()), SAVE_CANNOT_CREATE);
        file_command_with(1, name);
        expect_one_message(wrong_name);
        expect_nothing_changed();
    }
}

// A file in a folder without write permission is written in place instead: see the
// disk-fault tests, which run it as an unprivileged user.
TEST_F(FailedSaveTest, AFileWithoutWritePermissionIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into any file";
    // The folder stays writable, so a rename over the file would succeed. The refusal has to come
    // from the mode of the file itself.
    ASSERT_EQ(::chmod("scene.3d", 0440), 0);
    EXPECT_EQ(save_scene("scene.3d"), SAVE_CANNOT_CREATE);
    EXPECT_EQ(read_file("scene.3d"), old_file);
    // Set back first, because the check that follows expects the mode 0640.
    ASSERT_EQ(::chmod("scene.3d", 0640), 0);
    expect_nothing_changed();
}

// ---- Saves that succeed -----------------------------------------------------------------

TEST_F(FailedSaveTest, AReplacedFileKeepsItsModeAndANewOneGetsTheUsualMode) {
    ASSERT_EQ(save_scene("scene.3d"), SAVE_OK);
    EXPECT_EQ(fs::status("scene.3d").permissions(), fs::perms(0640));
    EXPECT_EQ(read_file("scene.3d").size(), scene_file_bytes());
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        const mode_t old_mask = ::umask(mask);
        // Removed in each round so that the save creates the file; a replaced file would keep the
        // mode of the previous round. The masks 022, 077 and 0 must give 0644, 0600 and 0666.
        fs::remove("new.3d");
        EXPECT_EQ(save_scene("new.3d"), SAVE_OK);
        ::umask(old_mask);
        EXPECT_EQ(fs::status("new.3d").permissions(), fs::perms(0666 & ~mask)) << "umask " << mask;
        EXPECT_EQ(read_file("new.3d"), read_file("scene.3d"));
    }
    EXPECT_EQ(folder_entries("."), (std::vector<std::string>{"new.3d", "scene.3d"}));
    // Root, who may, keeps the owner of a replaced file too.
    if (::geteuid() != 0) return;
    ASSERT_EQ(::chown("scene.3d", 65534, 65534), 0);
    ASSERT_EQ(save_scene("scene.3d"), SAVE_OK);
    struct stat info;
    ASSERT_EQ(::stat("scene.3d", &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

// A link at the name may have been planted to lead the save into another file: it is
// neither written through nor replaced, whether its file exists or not.
TEST_F(FailedSaveTest, ALinkIsNeitherWrittenThroughNorReplaced) {
    fs::create_directory("real");
    fs::rename("scene.3d", "real/scene.3d");
    fs::create_symlink("real/scene.3d", "link.3d");
    // Nothing exists at this link's target. A save that followed the link would create
    // real/new.3d, which the listing of that folder below would show.
    fs::create_symlink("real/new.3d", "dangling.3d");
    for (const char* name : {"link.3d", "dangling.3d"}) {
        SCOPED_TRACE(name);
        message_log = MessageLog{};
        file_command_with(1, name);
        expect_one_message(wrong_name);
        // Looks at the link itself without following it, so a plain file put in its place would
        // fail here.
        EXPECT_TRUE(fs::is_symlink(name));
    }
    EXPECT_EQ(read_file("real/scene.3d"), old_file);
    EXPECT_EQ(folder_entries("real"), std::vector<std::string>{"scene.3d"});
    EXPECT_EQ(folder_entries("."), (std::vector<std::string>{"dangling.3d", "link.3d", "real"}));
}

TEST_F(IoTest, APipeWithoutAReaderIsRefusedAtOnce) {
    // Opening a pipe for writing normally waits until a reader opens it. There is none, so a save
    // that opened it that way would hang the test instead of returning.
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    EXPECT_EQ(save_scene("pipe"), SAVE_CANNOT_CREATE);
}

TEST_F(IoTest, AnEmptyEntrySavesToTheFileZeroWithoutARedraw) {
    append(make_cube(Vertex{0, 0, 0}, 1));
    const ScreenCopy screen = copy_screen();
    file_command_with(1, "");
    expect_no_message();
    EXPECT_EQ(count_changed_pixels(screen), 0);
    // The empty entry stands for the name "0". The size is that of one cube: 4 bytes of header and
    // 160 of its record.
    EXPECT_EQ(read_file("0").size(), 164u);
}

}  // namespace
