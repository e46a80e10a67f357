// The scene reader: every body is checked before it enters the table, so that a damaged
// or hostile file can never break the invariants of the body store.
#include "io/scene_reader.h"

#include <unistd.h>

#include <cstddef>
#include <memory>
#include <string>

#include "io/scene_codec.h"
#include "files/safe_file.h"
#include "scene/body_store.h"
#include "ui/dialogs.h"

namespace {

// Records are read in chunks of this many, through a buffer on the stack.
constexpr int32_t CHUNK_RECORDS = 256;

enum class BodyRead { Sound, Refused };

bool read_bytes(FILE* file, uint8_t* buffer, size_t count) {
    return std::fread(buffer, 1, count, file) == count;
}

bool read_i16(FILE* file, int16_t& value) {
    uint8_t bytes[2];
    if (!read_bytes(file, bytes, 2)) return false;
    value = get_i16(bytes);
    return true;
}

bool read_vertices(FILE* file, Body& body, int32_t count) {
    uint8_t buffer[CHUNK_RECORDS * VERTEX_RECORD_BYTES];
    for (int32_t done = 0; done < count;) {
        const int32_t n = count - done < CHUNK_RECORDS ? count - done : CHUNK_RECORDS;
        if (!read_bytes(file, buffer, static_cast<size_t>(n) * VERTEX_RECORD_BYTES)) return false;
        for (int32_t i = 0; i < n; ++i) body.vertices[done + i] = decode_vertex(buffer + i * VERTEX_RECORD_BYTES);
        done += n;
    }
    return true;
}

// A face may name only the vertices of its own body, and only through its first
// corner_count corners: the fourth corner of a triangle is never read, so it is kept as
// the file has it. A colour above 15 is kept too; the drawing uses its low four bits.
bool face_sound(Face face, int32_t vertex_count) {
    if (face.corner_count != 3 && face.corner_count != 4) return false;
    for (int i = 0; i < face.corner_count; ++i) {
        const int16_t corner = face.corners[i];
        if (corner < 0 || corner >= vertex_count) return false;
    }
    return true;
}

bool read_faces(FILE* file, Body& body, int32_t count, int32_t vertex_count) {
    uint8_t buffer[CHUNK_RECORDS * FACE_RECORD_BYTES];
    for (int32_t done = 0; done < count;) {
        const int32_t n = count - done < CHUNK_RECORDS ? count - done : CHUNK_RECORDS;
        if (!read_bytes(file, buffer, static_cast<size_t>(n) * FACE_RECORD_BYTES)) return false;
        for (int32_t i = 0; i < n; ++i) {
            const Face face = decode_face(buffer + i * FACE_RECORD_BYTES);
            if (!face_sound(face, vertex_count)) return false;
            body.faces[done + i] = face;
        }
        done += n;
    }
    return true;
}

// The arrays of the broken body go back to the heap before the message, whose pop-up
// needs heap for the screen under it.
BodyRead broken(Body* body) {
    if (body != nullptr) body_free(*body);
    message_box(BROKEN_FILE_X, BROKEN_FILE_Y, BROKEN_FILE_MESSAGE);
    return BodyRead::Refused;
}

// One body record. Counts that body_alloc refuses end the load with its own message.
BodyRead read_body(FILE* file, Body& body) {
    int16_t vertex_count = 0, face_count = 0;
    if (!read_i16(file, vertex_count) || !read_i16(file, face_count)) return broken(nullptr);
    if (body_alloc(body, vertex_count, face_count) != BODY_ALLOC_OK) return BodyRead::Refused;
    if (!read_vertices(file, body, vertex_count)) return broken(&body);
    if (!read_faces(file, body, face_count, vertex_count)) return broken(&body);
    body_set_counts(body, vertex_count, face_count);
    return BodyRead::Sound;
}

}  // namespace

int16_t load_scene_stream(FILE* file) {
    uint8_t magic[2];
    if (!read_bytes(file, magic, 2) || magic[0] != SCENE_MAGIC_0 || magic[1] != SCENE_MAGIC_1) return 0;
    int16_t count = 0;
    if (!read_i16(file, count) || count < 0) {
        broken(nullptr);
        return 1;
    }
    BodyTable& table = scene_state.table;
    // The table's count is taken once: the file fills the entries after it, and the
    // bodies of the file that find no entry are left unread.
    const int32_t first = table.body_count;
    for (int32_t i = first; i < first + count; ++i) {
        if (i >= MAX_BODIES) {
            message_box(TOO_MANY_BODIES_X, TOO_MANY_BODIES_Y, TOO_MANY_BODIES_MESSAGE);
            break;
        }
        Body body{};
        if (read_body(file, body) != BodyRead::Sound) break;
        body_table_append(body);
    }
    return 1;
}

// The file is closed however the load ends, also when a message's pop-up finds no
// memory and ends the program. Only a regular file is read: a folder, a device or a
// pipe that nobody writes would give no scene, or keep the program waiting for ever.
int16_t load_scene(const char* name) {
    std::string why;
    const int fd = open_regular_for_reading(name, why);
    if (fd < 0) return 0;
    const std::unique_ptr<FILE, int (*)(FILE*)> file(::fdopen(fd, "rb"), std::fclose);
    if (file == nullptr) {
        ::close(fd);
        return 0;
    }
    return load_scene_stream(file.get());
}
