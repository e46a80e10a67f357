// Files laid out by someone else in a shared folder: links planted at every name the
// programs write, and pipes that nobody writes where they read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "convert/convert_cli.h"
#include "convert_fixture.h"
#include "io/scene_reader.h"
#include "io/scene_writer.h"
#include "play/play.h"
#include "scene/generators.h"

namespace fs = std::filesystem;

namespace {

// The files a planted link points at, each with contents of its own.
class Victims {
public:
    Victims() { fs::create_directory("victim"); }
    // Plants a link at name to a new file of the victim folder.
    void plant(const std::string& name) {
        const std::string target = "victim/" + std::to_string(contents_.size());
        const std::string text = "the victim's own file " + target + "\n";
        write_text(target, text);
        contents_[target] = text;
        fs::create_symlink(fs::absolute(target), name);
        links_.push_back(name);
    }
    // Every victim file as it was, and every link still the link that was planted.
    void expect_untouched() const {
        for (const auto& [target, text] : contents_) EXPECT_EQ(read_text(target), text) << target;
        EXPECT_EQ(std::distance(fs::directory_iterator("victim"), fs::directory_iterator()),
                  static_cast<long>(contents_.size()));
        for (const std::string& link : links_) EXPECT_TRUE(fs::is_symlink(link)) << link;
    }

private:
    std::map<std::string, std::string> contents_;
    std::vector<std::string> links_;
};

// The names in the work folder other than the inputs and the planted links: a
// temporary left behind shows here.
std::vector<std::string> left_behind(const std::vector<std::string>& expected) {
    std::vector<std::string> extra;
    for (const std::string& name : folder_entries()) {
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
    }
    return extra;
}

TEST_F(ConvertTest, APlantedLinkIsNeverWrittenThroughByAnyWriter) {
    body_table_append(make_cube(Vertex{0, 0, 0}, 1));
    ASSERT_EQ(save_scene("in.3d"), SAVE_OK);
    Victims victims;
    const std::vector<std::string> links = {"scene.3d", "out.3d",   "out.obj",  "lone.mtl", "out.stl",
                                            "out.ply",  "final.png", "shot.png", "run.gif"};
    for (const std::string& name : links) victims.plant(name);
    // The names that temporaries had once, in case anything still opened them.
    for (const char* name : {".final.png.part", ".run.gif.part", ".kv-save-000000"}) victims.plant(name);
    std::vector<std::string> expected = {"in.3d", "victim", ".final.png.part", ".run.gif.part", ".kv-save-000000"};
    expected.insert(expected.end(), links.begin(), links.end());

    EXPECT_EQ(save_scene("scene.3d"), SAVE_CANNOT_CREATE);
    for (const char* output : {"out.3d", "out.obj", "out.stl", "out.ply"}) {
        SCOPED_TRACE(output);
        const Outcome run = convert({output == std::string("out.3d") ? "out.obj" : "in.3d", output});
        EXPECT_NE(run.status, CONVERT_OK);
    }
    // A new OBJ whose material library's name holds a link is not written either.
    const Outcome lone = convert({"in.3d", "lone.obj"});
    EXPECT_EQ(lone.status, CONVERT_WRITE_FAILED) << lone.err;
    EXPECT_TRUE(contains(lone.err, "lone.mtl: it is a link, which is not written through")) << lone.err;
    EXPECT_FALSE(fs::exists("lone.obj"));
    PlayOptions options;
    options.script_text = "@shot shot.png";
    EXPECT_EQ(play_run(options), PLAY_FAILED);
    options.script_text = "a";
    options.final_png = "final.png";
    options.gif = "run.gif";
    EXPECT_EQ(play_run(options), PLAY_FAILED);
    options.final_png.clear();
    EXPECT_EQ(play_run(options), PLAY_FAILED);

    victims.expect_untouched();
    EXPECT_EQ(left_behind(expected), std::vector<std::string>{});
}

// Runs call on another thread and gives its result if it comes within a second. A
// call that waits for a writer is set free afterwards by one that opens and closes.
template <class Result>
std::optional<Result> within_a_second(const std::string& fifo, std::function<Result()> call) {
    std::future<Result> answer = std::async(std::launch::async, call);
    if (answer.wait_for(std::chrono::seconds(1)) == std::future_status::ready) return answer.get();
    const int fd = ::open(fifo.c_str(), O_RDWR);
    if (fd >= 0) ::close(fd);
    answer.wait();
    return std::nullopt;
}

TEST_F(ConvertTest, APipeThatNobodyWritesIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo("pipe.3d", 0644), 0);
    ASSERT_EQ(::mkfifo("pipe.obj", 0644), 0);
    ASSERT_EQ(::mkfifo("pipe.mtl", 0644), 0);
    write_text("named.obj", "mtllib pipe.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl c4\nf 1 2 3\n");

    EXPECT_EQ(within_a_second<int>("pipe.3d", [] { return int{load_scene("pipe.3d")}; }), 0);
    const auto input = within_a_second<Outcome>("pipe.obj", [] { return convert({"pipe.obj", "out.3d"}); });
    ASSERT_TRUE(input.has_value());
    EXPECT_EQ(input->status, CONVERT_BAD_INPUT);
    EXPECT_TRUE(contains(input->err, "cannot read pipe.obj: not a regular file")) << input->err;
    const auto library = within_a_second<Outcome>("pipe.mtl", [] { return convert({"named.obj", "named.3d"}); });
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(library->status, CONVERT_OK);
    EXPECT_TRUE(contains(library->err, "not a regular file")) << library->err;
    const auto keys = within_a_second<int>("pipe.3d", [] {
        PlayOptions options;
        options.from_file = true;
        options.keys_file = "pipe.3d";
        return play_run(options);
    });
    EXPECT_EQ(keys, PLAY_BAD_INPUT);
    EXPECT_FALSE(fs::exists("out.3d"));
}

// A device that never ends and a folder are no keys files either.
TEST_F(ConvertTest, TheKeysFileMustBeARegularFileOfBoundedSize) {
    PlayOptions options;
    options.from_file = true;
    for (const char* name : {"/dev/zero", "."}) {
        SCOPED_TRACE(name);
        options.keys_file = name;
        EXPECT_EQ(play_run(options), PLAY_BAD_INPUT);
    }
    // A sparse file just over the limit takes no disk.
    {
        const int fd = ::open("huge.keys", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, (off_t{64} << 20) + 1), 0);
        ::close(fd);
    }
    options.keys_file = "huge.keys";
    EXPECT_EQ(play_run(options), PLAY_BAD_INPUT);
}

}  // namespace
