// Helpers of the fault tests.
#include "reliability/fault_support.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "scene/body_store.h"

namespace fs = std::filesystem;

namespace faults {

ScratchFolder::ScratchFolder() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "kv-faults-XXXXXX").string();
    // mkdtemp writes the unique name over the six X's in pattern itself, so folder_ can take the
    // path only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    folder_ = pattern;
    fs::current_path(folder_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The process steps out of the folder before it is deleted.
    fs::current_path(previous_, ignored);
    // A subfolder gets its permissions back before the iterator steps into it, so a locked one can
    // then be listed and emptied.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder_, ignored)) {
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
}

// A file that cannot be opened gives the same empty result as an empty file.
Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Raw bytes make the comparison exact: 0.0 and -0.0 differ. The screen points are left out.
BodyCopy copy_of(const Body& body) {
    const auto* v = reinterpret_cast<const uint8_t*>(body.vertices);
    const auto* f = reinterpret_cast<const uint8_t*>(body.faces);
    return BodyCopy{body.vertex_count, body.face_count, Bytes(v, v + sizeof(Vertex) * body.vertex_count),
                    Bytes(f, f + sizeof(Face) * body.face_count)};
}

}  // namespace

std::vector<BodyCopy> copy_of_table() {
    std::vector<BodyCopy> copies;
    for (int i = 0; i < scene_state.table.body_count; ++i) copies.push_back(copy_of(scene_state.table.bodies[i]));
    return copies;
}

// Takes the earliest match for each body and searches on behind it, so a body that part holds
// twice must be in whole twice: {A, A} is not in {A, B}. An empty part is in everything.
bool is_subsequence(const std::vector<BodyCopy>& part, const std::vector<BodyCopy>& whole) {
    auto at = whole.begin();
    for (const BodyCopy& body : part) {
        at = std::find(at, whole.end(), body);
        if (at == whole.end()) return false;
        ++at;
    }
    return true;
}

}  // namespace faults
