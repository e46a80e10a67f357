// The end-to-end scripts: each tests/e2e/NAME.keys is played and its pictures compared.
//
// A script runs in a fresh temporary folder; the contents of tests/e2e/NAME.files/, when
// it exists, are copied there first (scene files for the script to load). The final
// picture is NAME.png; every picture the script writes must be named NAME.png or
// NAME_something.png, so that scripts cannot overwrite each other's pictures. Each is
// compared pixel for pixel with tests/e2e/expected/ under the same name. When
// tests/e2e/NAME.state exists, the script's @state lines must equal its lines.
//
// With KV_UPDATE_EXPECTED=1 in the environment the runner writes the actual pictures
// (and the state lines of scripts that print any) into the source folder instead, for
// review before they are committed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/png_io.h"
#include "play/play.h"

#ifndef KV_E2E_DIR
#error "KV_E2E_DIR must name the folder of the end-to-end scripts"
#endif
#ifndef KV_E2E_OUTPUT_DIR
#error "KV_E2E_OUTPUT_DIR must name the folder for the pictures of failed comparisons"
#endif

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {

const fs::path scripts_dir = KV_E2E_DIR;
const fs::path expected_dir = fs::path(KV_E2E_DIR) / "expected";
const fs::path output_dir = KV_E2E_OUTPUT_DIR;

bool updating() {
    const char* value = std::getenv("KV_UPDATE_EXPECTED");
    return value != nullptr && std::string(value) == "1";
}

Strings script_names() {
    Strings names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(scripts_dir, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".keys") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The script that owns a picture: the longest script name N for which the picture is
// N.png or N_something.png; empty when there is none.
std::string owner_of(const std::string& picture, const Strings& names) {
    std::string owner;
    for (const std::string& name : names) {
        const bool owns = picture == name + ".png" || picture.rfind(name + "_", 0) == 0;
        if (owns && name.size() > owner.size()) owner = name;
    }
    return owner;
}

Strings png_files(const fs::path& dir) {
    Strings files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".png") {
            files.push_back(entry.path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

Strings read_lines(const fs::path& path) {
    std::ifstream in(path);
    Strings lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void write_lines(const fs::path& path, const Strings& lines) {
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << '\n';
}

// A fresh temporary folder that is the current folder while the object lives.
struct ScratchFolder {
    fs::path path;
    fs::path previous;
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "kv-e2e-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
        previous = fs::current_path();
        fs::current_path(path);
    }
    ~ScratchFolder() {
        fs::current_path(previous);
        fs::remove_all(path);
    }
};

struct Picture {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};

bool load_picture(const fs::path& path, Picture& picture) {
    return png_read_indexed(path.string(), picture.pixels, picture.width, picture.height);
}

// Differences in light red on the expected picture dimmed to dark grey.
std::vector<uint8_t> diff_pixels(const Picture& expected, const Picture& actual) {
    std::vector<uint8_t> diff(expected.pixels.size());
    for (size_t i = 0; i < diff.size(); ++i) {
        if (expected.pixels[i] != actual.pixels[i]) diff[i] = 12;
        else diff[i] = expected.pixels[i] == 0 ? 0 : 8;
    }
    return diff;
}

std::string stem_of(const std::string& picture) { return fs::path(picture).stem().string(); }

// Empty when the pictures are equal; otherwise the failure message, after writing the
// actual picture and the difference picture into the output folder.
std::string compare(const std::string& picture, const Picture& expected, const Picture& actual) {
    const fs::path actual_out = output_dir / (stem_of(picture) + "_actual.png");
    const fs::path diff_out = output_dir / (stem_of(picture) + "_diff.png");
    std::ostringstream message;
    if (expected.width != actual.width || expected.height != actual.height) {
        message << picture << ": expected " << expected.width << " x " << expected.height
                << " pixels, got " << actual.width << " x " << actual.height << ".";
    } else {
        size_t first = 0, count = 0;
        for (size_t i = 0; i < expected.pixels.size(); ++i) {
            if (expected.pixels[i] == actual.pixels[i]) continue;
            if (count++ == 0) first = i;
        }
        if (count == 0) {
            fs::remove(actual_out);
            fs::remove(diff_out);
            return "";
        }
        const int x = static_cast<int>(first % expected.width), y = static_cast<int>(first / expected.width);
        message << picture << ": the first difference is at (" << x << ", " << y << "): expected colour "
                << int{expected.pixels[first]} << ", actual colour " << int{actual.pixels[first]} << "; "
                << count << " pixels differ.";
        png_write_indexed(diff_out.string(), diff_pixels(expected, actual).data(), actual.width, actual.height);
        message << " The differences are shown in light red in " << diff_out.string() << ".";
    }
    png_write_indexed(actual_out.string(), actual.pixels.data(), actual.width, actual.height);
    message << " The actual picture is " << actual_out.string() << ". If the change is intended, run the"
            << " test with KV_UPDATE_EXPECTED=1 and review the new picture in " << expected_dir.string() << ".";
    return message.str();
}

void check_picture(const std::string& picture, const fs::path& written) {
    Picture actual;
    ASSERT_TRUE(load_picture(written, actual)) << picture << ": the player's picture cannot be read back";
    const fs::path expected_path = expected_dir / picture;
    if (updating()) {
        fs::create_directories(expected_dir);
        fs::copy_file(written, expected_path, fs::copy_options::overwrite_existing);
        std::cout << "[ updated  ] " << expected_path.string() << ": look at it before committing it\n";
        return;
    }
    Picture expected;
    if (!fs::exists(expected_path)) {
        const fs::path actual_out = output_dir / (stem_of(picture) + "_actual.png");
        png_write_indexed(actual_out.string(), actual.pixels.data(), actual.width, actual.height);
        ADD_FAILURE() << "There is no expected picture " << expected_path.string() << ". To create it, run this"
                      << " test with KV_UPDATE_EXPECTED=1 in the environment (for example KV_UPDATE_EXPECTED=1"
                      << " ctest -R " << stem_of(picture) << "), look at the picture and commit it. The actual"
                      << " picture is " << actual_out.string() << ".";
        return;
    }
    ASSERT_TRUE(load_picture(expected_path, expected)) << expected_path.string() << " cannot be read";
    const std::string message = compare(picture, expected, actual);
    if (!message.empty()) ADD_FAILURE() << message;
}

void check_state(const std::string& name, const Strings& lines) {
    const fs::path state_path = scripts_dir / (name + ".state");
    if (updating()) {
        if (!lines.empty() || fs::exists(state_path)) {
            write_lines(state_path, lines);
            std::cout << "[ updated  ] " << state_path.string() << "\n";
        }
        return;
    }
    if (!fs::exists(state_path)) return;
    const Strings expected = read_lines(state_path);
    for (size_t i = 0; i < std::max(expected.size(), lines.size()); ++i) {
        const std::string want = i < expected.size() ? expected[i] : "<no line>";
        const std::string got = i < lines.size() ? lines[i] : "<no line>";
        if (want != got) {
            ADD_FAILURE() << state_path.string() << ": @state line " << i + 1 << " differs.\n  expected: "
                          << want << "\n  actual:   " << got;
            return;
        }
    }
}

// Expected pictures of this script that the run did not write: the script ended early,
// or the picture is no longer wanted and should be deleted.
void check_nothing_missing(const std::string& name, const Strings& written) {
    const Strings names = script_names();
    for (const std::string& picture : png_files(expected_dir)) {
        if (owner_of(picture, names) != name) continue;
        if (std::find(written.begin(), written.end(), picture) == written.end()) {
            ADD_FAILURE() << (expected_dir / picture).string() << " was not written by the script " << name
                          << ".keys: it ended before reaching it, or the picture is stale and should be deleted.";
        }
    }
}

class E2e : public ::testing::TestWithParam<std::string> {};

TEST_P(E2e, PicturesMatch) {
    const std::string name = GetParam();
    fs::create_directories(output_dir);
    Strings state_lines, inputs, written;
    int status = -1;
    {
        ScratchFolder scratch;
        const fs::path files = scripts_dir / (name + ".files");
        if (fs::is_directory(files)) fs::copy(files, scratch.path, fs::copy_options::recursive);
        inputs = png_files(scratch.path);
        PlayOptions options;
        options.from_file = true;
        options.keys_file = (scripts_dir / (name + ".keys")).string();
        options.final_png = name + ".png";
        options.state_lines = &state_lines;
        status = play_run(options);
        for (const std::string& picture : png_files(scratch.path)) {
            if (std::find(inputs.begin(), inputs.end(), picture) != inputs.end()) continue;
            written.push_back(picture);
            if (owner_of(picture, script_names()) != name) {
                ADD_FAILURE() << name << ".keys wrote " << picture << ": name its pictures " << name
                              << "_something.png so that they cannot clash with another script's";
                continue;
            }
            check_picture(picture, scratch.path / picture);
        }
    }
    EXPECT_EQ(status, 0) << name << ".keys: the player ended with status " << status;
    check_state(name, state_lines);
    check_nothing_missing(name, written);
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string out = info.param;
    for (char& c : out) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Scripts, E2e, ::testing::ValuesIn(script_names()), test_name);

// tests/backends/every_primitive.keys walks the primitives and the modes in one run, for
// the backends to be held against the player; its pictures are the single scripts'.
TEST(E2eScripts, TheWalkOfEveryPrimitiveDrawsTheSingleScriptsPictures) {
    if (updating()) GTEST_SKIP() << "the expected pictures are being written";
    fs::create_directories(output_dir);
    ScratchFolder scratch;
    PlayOptions options;
    options.from_file = true;
    options.keys_file = (scripts_dir.parent_path() / "backends" / "every_primitive.keys").string();
    ASSERT_EQ(play_run(options), 0);
    const Strings written = png_files(scratch.path);
    EXPECT_EQ(written.size(), 30u);
    for (const std::string& picture : written) {
        Picture expected, actual;
        ASSERT_TRUE(load_picture(expected_dir / picture, expected)) << picture << " is no single script's picture";
        ASSERT_TRUE(load_picture(scratch.path / picture, actual));
        const std::string message = compare(picture, expected, actual);
        EXPECT_TRUE(message.empty()) << message;
    }
}

TEST(E2eScripts, FolderHoldsScripts) {
    EXPECT_FALSE(script_names().empty()) << "no *.keys scripts in " << scripts_dir.string();
}

TEST(E2eScripts, PicturesBelongToTheirScript) {
    const Strings names = {"menu", "menu_file", "startup"};
    EXPECT_EQ(owner_of("menu.png", names), "menu");
    EXPECT_EQ(owner_of("menu_open.png", names), "menu");
    EXPECT_EQ(owner_of("menu_file.png", names), "menu_file");
    EXPECT_EQ(owner_of("menu_file_load.png", names), "menu_file");
    EXPECT_EQ(owner_of("menus.png", names), "");
    EXPECT_EQ(owner_of("startup2.png", names), "");
}

}  // namespace
