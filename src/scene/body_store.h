// The scene's records and the table of bodies that owns every mesh.
#pragma once

#include <cstdint>

struct Vertex {
    float x, y, z;
};

// One polygon of a body, stored in memory exactly as in scene files: 10 bytes.
#pragma pack(push, 1)
struct Face {
    int8_t corner_count;  // 3 or 4
    int16_t corners[4];   // vertex indices in drawing order
    uint8_t color;        // palette colour used when the face is filled
};
#pragma pack(pop)
static_assert(sizeof(Face) == 10, "a face record is 10 bytes");
static_assert(sizeof(Vertex) == 12, "a vertex record is 12 bytes");

struct ScreenPoint {
    int16_t x, y;
};

struct Body {
    int16_t vertex_count;
    Vertex* vertices;
    int16_t face_count;
    Face* faces;
    ScreenPoint* screen_points;
};

inline constexpr int MAX_BODIES = 100;
inline constexpr int MAX_ARRAY_BYTES = 65000;

struct BodyTable {
    Body bodies[MAX_BODIES];
    int16_t body_count;
};

struct SceneState {
    BodyTable table;
};

extern SceneState scene_state;

void reset_scene_state();
