// The whole program under libFuzzer: the input's bytes are typed at its keyboard, one
// byte a key byte, through the headless backend. Whatever is typed, the program may
// only end normally, leave a sound scene and give back every heap block and file.
//
// Every run works in a private scratch folder that holds one scene file to load. A
// typed file name can never leave that folder: the byte '/' is never typed, so every
// name the Load and Save dialogs take is a single name inside the current folder ("."
// and ".." are folders, which both commands refuse). After each run the folder must
// hold only plain files and nothing may have appeared beside it; then it is emptied
// again. (A save's temporary file cannot be told from a file the user named so; the
// tests of failing saves check that none is left.)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "io/scene_writer.h"
#include "platform/backend.h"
#include "platform/exit.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "reliability/soundness.h"
#include "scene/body_store.h"
#include "scene/generators.h"

namespace {

// A small heap, so that a few large bodies fill it and every out-of-memory path is a
// few keys away: it holds one body of the largest size with its depth list, or about
// thirty spheres of the default size, besides the pop-ups.
constexpr size_t FUZZ_HEAP = 256u * 1024u;
// The bounds of one run: keyboard reads and polls (each poll draws a frame of Movie
// Maker), and the faces of the scene summed over all of them, which bounds the work
// of the renders. A run that reaches one ends as if its keys had run out.
constexpr long MAX_READS = 4096;
constexpr long MAX_POLLS = 512;
constexpr long MAX_FACE_WORK = 1000000;
constexpr uint8_t PATH_SEPARATOR = '/';
const char* const SCENE_FILE = "scene.3d";

struct FuzzState {
    std::string home;     // the private folder
    std::string scratch;  // home/scene, the current folder of every run
    std::vector<uint8_t> scene_file;
    long reads, polls, face_work;
};

FuzzState fuzz;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_keys: %s\n", what.c_str());
    std::abort();
}

long scene_faces() {
    long faces = 0;
    for (int i = 0; i < scene_state.table.body_count; ++i) faces += scene_state.table.bodies[i].face_count;
    return faces;
}

void spend(long& count, long most) {
    fuzz.face_work += scene_faces();
    if (++count > most || fuzz.face_work > MAX_FACE_WORK) throw ScriptExhausted{};
}

void bounded_wait() {
    spend(fuzz.reads, MAX_READS);
    headless_backend()->wait_key();
}

void bounded_poll() {
    spend(fuzz.polls, MAX_POLLS);
    headless_backend()->poll_key();
}

void open_graphics() { headless_backend()->open(); }
void close_graphics() { headless_backend()->close(); }
uint32_t ticks() { return headless_backend()->ticks(); }

const Backend bounded_backend = {open_graphics, close_graphics, bounded_wait, bounded_poll, ticks};

std::vector<ScriptItem> keys_of(const uint8_t* data, size_t size) {
    std::vector<ScriptItem> items;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == PATH_SEPARATOR) continue;
        items.push_back(ScriptItem{ScriptItemKind::Key, {data[i], 0}, 1, 0, "", 0});
    }
    return items;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) fail("cannot list " + folder);
    while (const dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    }
    closedir(dir);
    return names;
}

long open_files() { return static_cast<long>(entries_of("/proc/self/fd").size()); }

void write_scene_file() {
    const std::string path = fuzz.scratch + "/" + SCENE_FILE;
    FILE* file = std::fopen(path.c_str(), "wb");
    const std::vector<uint8_t>& bytes = fuzz.scene_file;
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        fail("cannot write " + path);
    }
}

// The scene file to load: a cube and a sphere, saved by the program itself.
void make_scene_file() {
    reset_program_state();
    body_table_append(make_cube(Vertex{0.5f, 0, 0}, 1));
    body_table_append(make_sphere(Vertex{-1, 0, 1}, 1, 4, 6));
    if (save_scene((fuzz.scratch + "/" + SCENE_FILE).c_str()) != SAVE_OK) fail("cannot save the scene file");
    fuzz.scene_file = read_file(fuzz.scratch + "/" + SCENE_FILE);
    reset_program_state();
}

// Checks what a run left in the scratch folder and brings the folder back to its start.
void check_and_clear_folder() {
    if (entries_of(fuzz.home) != std::vector<std::string>{"scene"}) fail("a file appeared beside the scratch folder");
    bool scene_file_kept = false;
    for (const std::string& name : entries_of(fuzz.scratch)) {
        const std::string path = fuzz.scratch + "/" + name;
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) fail("not a plain file: " + name);
        if (name == SCENE_FILE && read_file(path) == fuzz.scene_file) {
            scene_file_kept = true;
            continue;
        }
        if (::unlink(path.c_str()) != 0) fail("cannot remove " + name);
    }
    if (!scene_file_kept) write_scene_file();
}

// One run of the program on the keys; only the player's two ways out may end it.
void run_program(const uint8_t* data, size_t size) {
    reset_program_state(FUZZ_HEAP);
    headless_load(keys_of(data, size));
    fuzz.reads = fuzz.polls = fuzz.face_work = 0;
    backend_install(&bounded_backend);
    try {
        program_main();
    } catch (const ScriptExhausted&) {
    } catch (const ProgramExit& exit) {
        if (exit.code != 0) fail("exit code " + std::to_string(exit.code));
    }
    backend_install(nullptr);
}

// The scratch folders go when the fuzzer ends normally; after a crash they stay for a look.
void remove_scratch() {
    for (const std::string& name : entries_of(fuzz.scratch)) ::unlink((fuzz.scratch + "/" + name).c_str());
    ::rmdir(fuzz.scratch.c_str());
    ::rmdir(fuzz.home.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kv-fuzz-keys-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder");
    fuzz.home = pattern;
    fuzz.scratch = fuzz.home + "/scene";
    if (::mkdir(fuzz.scratch.c_str(), 0700) != 0) fail("cannot make " + fuzz.scratch);
    make_scene_file();
    std::atexit(remove_scratch);
    // The fatal memory messages go to standard output; libFuzzer reports on standard error.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) fail("cannot silence standard output");
    ::close(null);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (previous < 0 || ::chdir(fuzz.scratch.c_str()) != 0) fail("cannot enter the scratch folder");
    const long files = open_files();
    run_program(data, size);
    if (open_files() != files) fail("a file was left open");
    std::string fault = check_program_state();
    if (fault.empty()) fault = release_and_check_heap();
    if (!fault.empty()) fail(fault);
    // Everything else goes back too, so that libFuzzer's own leak check finds a run
    // that frees all it takes.
    heap_reset(FUZZ_HEAP);
    headless_load({});
    check_and_clear_folder();
    if (::fchdir(previous) != 0) fail("cannot go back to the first folder");
    ::close(previous);
    return 0;
}
