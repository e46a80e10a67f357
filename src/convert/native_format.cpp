// Reading and writing scene files for the converter.
#include "convert/native_format.h"

#include "convert/convert_error.h"
#include "io/scene_codec.h"

namespace {

// Turns the bytes of a scene file into a MeshScene and back: a header with the body count, then
// for each body its two counts, its vertex records and its face records. Reading passes one offset
// from body to body and checks that the bytes are there before decoding them, so that damage is
// reported at a byte position. Writing follows the same layout without checks and relies on the
// scene keeping the limits that reading enforces.
std::string body_label(size_t b) { return "body " + std::to_string(b); }

void check_face(const Face& face, size_t vertex_count, size_t offset, const std::string& where,
                const std::string& name) {
    if (face.corner_count != 3 && face.corner_count != 4) {
        fail_at_byte(name, offset, where + " has " + std::to_string(face.corner_count) + " corners, not 3 or 4");
    }
    for (int k = 0; k < face.corner_count; ++k) {
        const int corner = face.corners[k];
        // The sign is tested first, since the cast to size_t would turn a negative corner into a
        // huge number. The corners begin one byte into the record and take two bytes each, so
        // corner 2 of a face at byte 100 is reported at byte 105.
        if (corner < 0 || static_cast<size_t>(corner) >= vertex_count) {
            fail_at_byte(name, offset + 1 + 2 * static_cast<size_t>(k),
                         where + ": corner " + std::to_string(k) + " is vertex " + std::to_string(corner) +
                             ", outside the body's " + std::to_string(vertex_count) + " vertices");
        }
    }
}

// One body record from offset on; returns the offset after it.
size_t read_body(const std::vector<uint8_t>& bytes, size_t offset, size_t b, MeshBody& body,
                 const std::string& name) {
    // The subtraction cannot wrap around, because offset never passes the end: read_native has
    // checked the file header, and each earlier body was checked in full before its end was
    // returned.
    if (bytes.size() - offset < BODY_HEADER_BYTES) fail_at_byte(name, offset, body_label(b) + " is cut off");
    const int32_t vertex_count = get_i16(bytes.data() + offset), face_count = get_i16(bytes.data() + offset + 2);
    if (vertex_count < 1 || vertex_count > MAX_BODY_VERTICES) {
        fail_at_byte(name, offset, body_label(b) + " has " + std::to_string(vertex_count) + " vertices, not 1 to " +
                                       std::to_string(MAX_BODY_VERTICES));
    }
    if (face_count < 1 || face_count > MAX_BODY_FACES) {
        fail_at_byte(name, offset + 2, body_label(b) + " has " + std::to_string(face_count) + " faces, not 1 to " +
                                           std::to_string(MAX_BODY_FACES));
    }
    // Both counts are positive and bounded by now. One comparison with this total covers every
    // record of the body, so the loops below need no length checks, and a file that is cut off
    // fails before the vectors grow.
    const size_t need = VERTEX_RECORD_BYTES * static_cast<size_t>(vertex_count) +
                        FACE_RECORD_BYTES * static_cast<size_t>(face_count);
    offset += BODY_HEADER_BYTES;
    if (bytes.size() - offset < need) {
        fail_at_byte(name, bytes.size(), body_label(b) + " is cut off: its records need " + std::to_string(need) +
                                             " bytes, " + std::to_string(bytes.size() - offset) + " are left");
    }
    body.vertices.resize(static_cast<size_t>(vertex_count));
    for (Vertex& v : body.vertices) {
        v = decode_vertex(bytes.data() + offset);
        offset += VERTEX_RECORD_BYTES;
    }
    body.faces.resize(static_cast<size_t>(face_count));
    for (size_t f = 0; f < body.faces.size(); ++f) {
        body.faces[f] = decode_face(bytes.data() + offset);
        // Runs before offset moves on, so that a failure points into this face's own record.
        check_face(body.faces[f], body.vertices.size(), offset, body_label(b) + ", face " + std::to_string(f), name);
        offset += FACE_RECORD_BYTES;
    }
    return offset;
}

}  // namespace

MeshScene read_native(const std::vector<uint8_t>& bytes, const std::string& name) {
    // The size is tested first, so that the two magic bytes are read only when they exist.
    if (bytes.size() < 2 || bytes[0] != SCENE_MAGIC_0 || bytes[1] != SCENE_MAGIC_1) {
        fail_at_byte(name, 0, "not a scene file: it does not begin with \"3D\"");
    }
    if (bytes.size() < SCENE_HEADER_BYTES) fail_at_byte(name, 2, "the body count is cut off");
    const int body_count = get_i16(bytes.data() + 2);
    if (body_count < 0) fail_at_byte(name, 2, "a negative body count, " + std::to_string(body_count));
    if (body_count > MAX_BODIES) {
        // Thrown directly because fail_at_byte reports Malformed, while callers must be able to
        // tell an oversized scene from damage.
        throw ConvertError(ConvertFault::TooManyBodies,
                           name + ": byte 2: " + std::to_string(body_count) + " bodies, and a scene holds " +
                               std::to_string(MAX_BODIES));
    }
    MeshScene scene;
    // A body count of 0 is accepted and gives an empty scene.
    scene.bodies.resize(static_cast<size_t>(body_count));
    size_t offset = SCENE_HEADER_BYTES;
    for (size_t b = 0; b < scene.bodies.size(); ++b) offset = read_body(bytes, offset, b, scene.bodies[b], name);
    return scene;
}

std::vector<uint8_t> write_native(const MeshScene& scene) {
    std::vector<uint8_t> bytes;
    // The counts are stored in 16 bits here and in the body headers below, so a larger one would
    // not survive the cast.
    encode_scene_header(static_cast<int16_t>(scene.bodies.size()), bytes);
    for (const MeshBody& body : scene.bodies) {
        const size_t start = bytes.size();
        bytes.resize(start + BODY_HEADER_BYTES + VERTEX_RECORD_BYTES * body.vertices.size() +
                     FACE_RECORD_BYTES * body.faces.size());
        // Taken after the resize, which may move the buffer; a pointer from before it could
        // dangle.
        uint8_t* p = bytes.data() + start;
        put_i16(p, static_cast<int16_t>(body.vertices.size()));
        put_i16(p + 2, static_cast<int16_t>(body.faces.size()));
        p += BODY_HEADER_BYTES;
        for (const Vertex& v : body.vertices) {
            encode_vertex(v, p);
            p += VERTEX_RECORD_BYTES;
        }
        for (const Face& f : body.faces) {
            encode_face(f, p);
            p += FACE_RECORD_BYTES;
        }
    }
    return bytes;
}
