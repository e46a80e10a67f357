// The endings the assimp fuzz target gives its inputs, picked by their first byte.
#pragma once

inline constexpr const char* ASSIMP_ENDINGS[] = {".glb", ".gltf", ".off", ".amf", ".3ds", ".dae", ".x3d", ".3mf"};
