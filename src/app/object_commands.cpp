// The Object menu: picks and counts for the five primitives, and REMOVE OBJECT.
#include "app/object_commands.h"

#include "input/cursor.h"
#include "render/known_background.h"
#include "render/render.h"
#include "render/render_state.h"
#include "scene/generators.h"
#include "scene/vector.h"
#include "ui/dialogs.h"
#include "ui/frame.h"
#include "ui/menu.h"

namespace {

// Builds a body from picked points and typed counts, or removes one, then redraws. object_command
// checks the item and new_body asks for the points in turn; each later pick starts from the one
// before, so the distance between two picks becomes a radius, height or edge for the generator.
// The new body is then either appended to scene_state.table or freed by refuse_body. After a
// change to the table, scene_changed runs before render_scene.
Vertex pick(const char* prompt, const Vertex& start, int16_t mode) {
    show_prompt(prompt);
    return *pick_point(&start, mode);
}

int16_t count_from(int16_t x, int16_t y, const char* title, const char* prompt) {
    return read_count(input_line(x, y, title, prompt));
}

Body new_sphere() {
    const Vertex p0 = pick("Enter Center of Sphere !", Vertex{0, 0, 0}, 0);
    const Vertex p1 = pick("Enter Radius of Sphere !", p0, 1);
    const float radius = vec_distance(p0, p1);
    show_idle_status();
    int16_t rings = count_from(300, 180, "Sphere", "Number of longitudinal segments:");
    int16_t around = count_from(310, 190, "Sphere", "Number of latitudinal segments:");
    // One count that is too small replaces both: 2 and 20 become 16 and 16. Text without digits
    // reads as 0 and gets the default too. make_sphere is then given one less than the first
    // count, here 15.
    if (rings < 3 || around < 3) rings = around = 16;
    return make_sphere(p0, radius, static_cast<int16_t>(rings - 1), around);
}

Body new_torus() {
    const Vertex p0 = pick("Enter Center of Anuloid !", Vertex{0, 0, 0}, 0);
    const Vertex p1 = pick("Enter Radius of Torus !", p0, 1);
    const float torus_radius = vec_distance(p0, p1);
    const Vertex p2 = pick("Enter Radius of Tube !", p1, 1);
    float tube_radius = vec_distance(p1, p2);
    // Keeps the tube no thicker than the torus radius: picks of 2 and 3 give a tube of 1, while
    // equal radii stay.
    if (tube_radius > torus_radius) tube_radius = static_cast<float>(torus_radius / 2.0);
    show_idle_status();
    int16_t torus_segments = count_from(300, 180, "Anuloid", "Number of Torus Segments:");
    int16_t tube_segments = count_from(310, 190, "Anuloid", "Number of Tube Segments:");
    // Both counts fall back together, so 3 tube segments with 40 torus segments become 8 and 32.
    if (tube_segments < 4 || torus_segments < 6) {
        tube_segments = 8;
        torus_segments = 32;
    }
    return make_torus(p0, torus_radius, tube_radius, tube_segments, torus_segments);
}

Body new_cylinder() {
    const Vertex p0 = pick("Enter Center of Cylinder !", Vertex{0, 0, 0}, 0);
    const Vertex p1 = pick("Enter Radius of Base !", p0, 1);
    const Vertex p2 = pick("Enter Height of Cylinder !", p1, 1);
    const float radius = vec_distance(p0, p1);
    const float height = vec_distance(p1, p2);
    show_idle_status();
    int16_t segments = count_from(280, 150, "Cylinder", "Number of Segments:");
    if (segments < 3) segments = 16;
    // The generator is given half the picked height, so 3 becomes 1.5.
    return make_cylinder(p0, radius, static_cast<float>(height / 2.0), segments);
}

// Makes a cube or a tetrahedron from a location and an edge length the user points at.
Body new_solid(const char* location_prompt, const char* size_prompt, Body (*make)(const Vertex&, float)) {
    const Vertex p0 = pick(location_prompt, Vertex{0, 0, 0}, 0);
    const Vertex p1 = pick(size_prompt, p0, 1);
    const float size = vec_distance(p0, p1);
    show_idle_status();
    return make(p0, size);
}

Body new_body(ObjectItem item) {
    switch (item) {
        case ObjectItem::Sphere: return new_sphere();
        case ObjectItem::Anuloid: return new_torus();
        case ObjectItem::Cylinder: return new_cylinder();
        case ObjectItem::Cube: return new_solid("Enter Location of Cube !", "Enter Size of Cube !", make_cube);
        // Any item not named above becomes a tetrahedron, so the caller must check the range
        // first.
        default:
            return new_solid("Enter Location of Tetrahedron !", "Enter Size of Tetrahedron !", make_tetrahedron);
    }
}

// Tells the user the table is full, then gives the body back to the heap; it goes
// back too when the message's pop-up finds no memory and ends the program.
void refuse_body(Body& body) {
    // The destructor frees the body on a normal return and also when an exception leaves
    // message_box.
    struct Release {
        Body& body;
        ~Release() { body_free(body); }
    } const release{body};
    message_box(280, 220, TOO_MANY_BODIES_MESSAGE);
}

void redraw_changed_scene() {
    scene_changed();
    render_scene();
}

void remove_object() {
    BodyTable& table = scene_state.table;
    // Bodies count from 0, and text without digits reads as 0. With five bodies, 4 removes the
    // last one, while 5 or -1 clears the table.
    const int16_t n = count_from(280, 150, "Delete object", "which one ? ");
    // A number out of range clears the whole scene.
    if (n < 0 || n >= table.body_count) body_table_clear();
    else body_table_remove(n);
    if (table.body_count == 0) clear_work_area();
    redraw_changed_scene();
}

}  // namespace

int16_t read_count(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Only the low 16 bits are kept, so the digits are summed modulo 2^16.
    uint16_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
    if (negative) value = static_cast<uint16_t>(0u - value);
    // The upper half of the range turns negative: 40000 comes back as -25536, while 65537 has
    // already wrapped to 1.
    return static_cast<int16_t>(value);
}

void object_command(int16_t item) {
    if (item == static_cast<int16_t>(ObjectItem::Remove)) {
        remove_object();
        return;
    }
    if (item < static_cast<int16_t>(ObjectItem::Sphere) || item > static_cast<int16_t>(ObjectItem::Tetrahedron)) return;
    Body body = new_body(static_cast<ObjectItem>(item));
    if (body.vertex_count == 0) return;  // body_alloc has told the user why
    // The body is not in the table yet, so a refusal has to free it. With 98 bodies one more is
    // added, with 99 none.
    if (scene_state.table.body_count >= OBJECT_MENU_BODY_LIMIT) {
        refuse_body(body);
        return;
    }
    body_table_append(body);
    redraw_changed_scene();
}
