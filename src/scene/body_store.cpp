// The table of bodies and the allocation of each body's three arrays.
#include "scene/body_store.h"

#include <stdexcept>

#include "platform/heap.h"
#include "ui/dialogs.h"

SceneState scene_state;

void reset_scene_state() { scene_state = SceneState{}; }

namespace {

// The size test is made on 64-bit products, so that no count can wrap past it. A
// negative count passes it and then fails as an allocation.
bool too_large(int32_t vertex_count, int32_t face_count) {
    return int64_t{vertex_count} * int64_t{sizeof(Vertex)} > MAX_ARRAY_BYTES ||
           int64_t{face_count} * int64_t{sizeof(Face)} > MAX_ARRAY_BYTES;
}

// A zero-filled array of count elements; nullptr for a count of zero or below, as for
// one the heap cannot give.
template <typename T>
T* alloc_array(int32_t count) {
    if (count <= 0) return nullptr;
    return static_cast<T*>(heap_alloc(static_cast<size_t>(count) * sizeof(T)));
}

// Gives back the arrays that body_alloc obtained before one was refused, the vertices
// before the faces.
struct PartialBody {
    Body& body;
    ~PartialBody() {
        heap_free(body.vertices);
        heap_free(body.faces);
        body.vertices = nullptr;
        body.faces = nullptr;
        body.screen_points = nullptr;
    }
};

// The message comes first; then the arrays already obtained are released. They are
// released too when the message's pop-up finds no memory and ends the program.
int16_t no_memory(Body& body) {
    const PartialBody partial{body};
    message_box(280, 210, "Not enough memory !");
    return BODY_ALLOC_NO_MEMORY;
}

bool counts_valid(int32_t vertex_count, int32_t face_count) {
    return vertex_count >= 1 && vertex_count <= MAX_BODY_VERTICES && face_count >= 1 &&
           face_count <= MAX_BODY_FACES;
}

}  // namespace

int16_t body_alloc(Body& body, int32_t vertex_count, int32_t face_count) {
    body.vertices = nullptr;
    body.faces = nullptr;
    body.screen_points = nullptr;
    if (too_large(vertex_count, face_count)) {
        message_box(260, 210, "The object is too Large !");
        return BODY_ALLOC_TOO_LARGE;
    }
    body.vertices = alloc_array<Vertex>(vertex_count);
    if (body.vertices == nullptr) return no_memory(body);
    body.faces = alloc_array<Face>(face_count);
    if (body.faces == nullptr) return no_memory(body);
    body.screen_points = alloc_array<ScreenPoint>(vertex_count);
    if (body.screen_points == nullptr) return no_memory(body);
    return BODY_ALLOC_OK;
}

void body_free(Body& body) {
    heap_free(body.screen_points);
    heap_free(body.faces);
    heap_free(body.vertices);
    body.screen_points = nullptr;
    body.faces = nullptr;
    body.vertices = nullptr;
}

void body_set_counts(Body& body, int32_t vertex_count, int32_t face_count) {
    if (!counts_valid(vertex_count, face_count)) {
        throw std::logic_error("body_set_counts: counts outside the limits of body_alloc");
    }
    body.vertex_count = static_cast<int16_t>(vertex_count);
    body.face_count = static_cast<int16_t>(face_count);
}

bool body_table_append(const Body& body) {
    if (!counts_valid(body.vertex_count, body.face_count)) {
        throw std::logic_error("body_table_append: a body with counts outside the limits of body_alloc");
    }
    BodyTable& table = scene_state.table;
    if (table.body_count >= MAX_BODIES) return false;
    table.bodies[table.body_count] = body;
    ++table.body_count;
    return true;
}

void body_table_remove(int16_t n) {
    BodyTable& table = scene_state.table;
    if (n < 0 || n >= table.body_count) {
        throw std::logic_error("body_table_remove: no live body with that number");
    }
    body_free(table.bodies[n]);
    --table.body_count;
    for (int16_t i = n; i < table.body_count; ++i) table.bodies[i] = table.bodies[i + 1];
    // The entry just vacated would otherwise still name the arrays of the last body.
    table.bodies[table.body_count] = Body{};
}

void body_table_clear() {
    BodyTable& table = scene_state.table;
    for (int16_t i = 0; i < table.body_count; ++i) body_free(table.bodies[i]);
    table.body_count = 0;
}
