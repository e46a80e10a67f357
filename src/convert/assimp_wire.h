// What the child process that runs assimp hands back through its pipe: the mesh it
// read, or why it read none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/mesh_model.h"

struct AssimpResult {
    bool ok = false;
    SourceMesh mesh;
    std::string note;   // what was left out, or empty
    std::string error;  // when not ok
};

std::vector<uint8_t> encode_assimp_result(const AssimpResult& result);
// False when the bytes are not a whole, sound result: every polygon of three or more
// corners inside the corner list, every corner inside the vertices, every vertex
// finite, the pieces in order.
bool decode_assimp_result(const std::vector<uint8_t>& bytes, AssimpResult& result);
