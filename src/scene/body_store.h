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
    Vertex* vertices;  // followed by readable room, as body_alloc's heap blocks are (HEAP_BLOCK_SLACK)
    int16_t face_count;
    Face* faces;
    ScreenPoint* screen_points;
};

inline constexpr int MAX_BODIES = 100;
// The message of a scene that would take more bodies than the Object menu or a loaded
// file may add.
inline constexpr const char* TOO_MANY_BODIES_MESSAGE = "Too much bodies !";
inline constexpr int MAX_ARRAY_BYTES = 65000;

// The largest counts body_alloc accepts (64992 bytes of vertices, 65000 bytes of
// faces). Both fit the 16-bit count fields, so every body that body_alloc accepted
// can hold its counts.
inline constexpr int32_t MAX_BODY_VERTICES = MAX_ARRAY_BYTES / int32_t{sizeof(Vertex)};
inline constexpr int32_t MAX_BODY_FACES = MAX_ARRAY_BYTES / int32_t{sizeof(Face)};
static_assert(MAX_BODY_VERTICES <= INT16_MAX && MAX_BODY_FACES <= INT16_MAX,
              "the largest body's counts fit the 16-bit count fields");

struct BodyTable {
    Body bodies[MAX_BODIES];
    int16_t body_count;
};

struct SceneState {
    BodyTable table;
};

extern SceneState scene_state;

// Forgets every body without releasing its arrays: it runs after the heap reset,
// which has already given every block back.
void reset_scene_state();

// The results of body_alloc.
inline constexpr int16_t BODY_ALLOC_OK = 0;
inline constexpr int16_t BODY_ALLOC_NO_MEMORY = 1;
inline constexpr int16_t BODY_ALLOC_TOO_LARGE = 2;

// Allocates the zero-filled vertex, face and screen point arrays of body. The counts
// of body are neither read nor written. A non-zero result has already been shown to
// the user in a message box, and then nothing stays allocated and the three array
// pointers are null.
int16_t body_alloc(Body& body, int32_t vertex_count, int32_t face_count);
// Releases the three arrays (screen points, faces, vertices) and nulls the pointers;
// the counts are left as they are.
void body_free(Body& body);
// Stores the counts of a body whose arrays body_alloc has just given. Counts outside
// 1 to MAX_BODY_VERTICES or MAX_BODY_FACES are a broken invariant (std::logic_error).
void body_set_counts(Body& body, int32_t vertex_count, int32_t face_count);

// Writes body to the next free entry and takes over its arrays; false, with the
// table unchanged, when all MAX_BODIES entries are live.
bool body_table_append(const Body& body);
// Releases entry n (0 <= n < body_count) and closes the gap, keeping the order.
void body_table_remove(int16_t n);
// Releases every live entry, from entry 0 upwards, and empties the table.
void body_table_clear();
