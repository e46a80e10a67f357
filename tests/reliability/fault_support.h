// Helpers of the fault tests: a private folder to work in, files as bytes, and copies
// of the body table to compare across a run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace faults {

using Bytes = std::vector<uint8_t>;

// A fresh empty folder that is the current folder for the helper's lifetime; it is
// removed with everything in it afterwards, whatever its permissions became.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

Bytes read_bytes(const std::filesystem::path& path);
// The names in a folder, sorted.
std::vector<std::string> folder_entries(const std::filesystem::path& folder);

// The contents of a body, byte for byte.
struct BodyCopy {
    int vertex_count;
    int face_count;
    Bytes vertices;
    Bytes faces;
    bool operator==(const BodyCopy&) const = default;
};

std::vector<BodyCopy> copy_of_table();
// True when every body of part is in whole too, in the same order.
bool is_subsequence(const std::vector<BodyCopy>& part, const std::vector<BodyCopy>& whole);

}  // namespace faults
