// Writes the seed corpus of the key-stream fuzz target: the key bytes of every key
// script in the given folders, one file each, with the directives left out.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "play/script.h"

namespace fs = std::filesystem;

namespace {

// The fuzz target never types '/', so the seeds leave it out too.
std::string key_bytes(const std::vector<ScriptItem>& items) {
    std::string bytes;
    for (const ScriptItem& item : items) {
        if (item.kind != ScriptItemKind::Key) continue;
        for (int i = 0; i < item.byte_count; ++i) bytes += static_cast<char>(item.bytes[i]);
    }
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '/'), bytes.end());
    return bytes;
}

bool write_seed(const fs::path& script, const fs::path& out_folder) {
    std::ifstream in(script);
    std::ostringstream text;
    text << in.rdbuf();
    const ParseResult parsed = parse_script(text.str());
    if (!parsed.ok) {
        std::fprintf(stderr, "fuzz_key_seeds: %s: %s\n", script.c_str(), format_script_error(parsed.error).c_str());
        return false;
    }
    std::ofstream out(out_folder / script.stem(), std::ios::binary | std::ios::trunc);
    out << key_bytes(parsed.items);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_key_seeds OUT_FOLDER SCRIPT_FOLDER...\n");
        return 2;
    }
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        for (const fs::directory_entry& e : fs::directory_iterator(argv[i])) {
            if (e.path().extension() == ".keys") ok = write_seed(e.path(), argv[1]) && ok;
        }
    }
    return ok ? 0 : 1;
}
