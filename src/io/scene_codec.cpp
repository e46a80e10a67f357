// Little-endian encoding and decoding of the scene file's fields and records.
#include "io/scene_codec.h"

#include <bit>

// Builds and takes apart records with shifts, so the bytes do not depend on the machine's byte
// order or struct padding. The fixed-size functions rely on the caller for enough room; the header
// and body encoders append to a vector, so the header has to go in first.
void put_i16(uint8_t* out, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    out[0] = static_cast<uint8_t>(bits & 0xFFu);
    out[1] = static_cast<uint8_t>(bits >> 8);
}

int16_t get_i16(const uint8_t* in) {
    // The bytes FE FF make 65534, which the signed cast turns into -2.
    return static_cast<int16_t>(static_cast<uint16_t>(in[0] | (in[1] << 8)));
}

void put_f32(uint8_t* out, float value) {
    // The bit pattern is stored unrounded: 1.5 is 0x3FC00000 and becomes 00 00 C0 3F.
    const auto bits = std::bit_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

float get_f32(const uint8_t* in) {
    uint32_t bits = 0;
    // Widened before the shift, as a high byte of 0x80 or more would not fit a signed int.
    for (int i = 0; i < 4; ++i) bits |= uint32_t{in[i]} << (8 * i);
    return std::bit_cast<float>(bits);
}

void encode_vertex(const Vertex& vertex, uint8_t* out) {
    put_f32(out, vertex.x);
    put_f32(out + 4, vertex.y);
    put_f32(out + 8, vertex.z);
}

Vertex decode_vertex(const uint8_t* in) { return Vertex{get_f32(in), get_f32(in + 4), get_f32(in + 8)}; }

void encode_face(Face face, uint8_t* out) {
    out[0] = static_cast<uint8_t>(face.corner_count);
    // A triangle's fourth corner is written too, which keeps the colour at offset 9.
    for (int i = 0; i < 4; ++i) put_i16(out + 1 + 2 * i, face.corners[i]);
    out[9] = face.color;
}

Face decode_face(const uint8_t* in) {
    Face face{};
    face.corner_count = static_cast<int8_t>(in[0]);
    for (int i = 0; i < 4; ++i) face.corners[i] = get_i16(in + 1 + 2 * i);
    face.color = in[9];
    return face;
}

void encode_scene_header(int16_t body_count, std::vector<uint8_t>& out) {
    uint8_t header[SCENE_HEADER_BYTES] = {SCENE_MAGIC_0, SCENE_MAGIC_1, 0, 0};
    put_i16(header + 2, body_count);
    out.insert(out.end(), header, header + SCENE_HEADER_BYTES);
}

void encode_body(const Body& body, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    // Three vertices and one face add 4 + 36 + 10 = 50 bytes. The counts must not be negative, or
    // the cast makes them huge.
    out.resize(start + BODY_HEADER_BYTES + VERTEX_RECORD_BYTES * static_cast<size_t>(body.vertex_count) +
               FACE_RECORD_BYTES * static_cast<size_t>(body.face_count));
    // Taken only after the resize, which may move the buffer.
    uint8_t* p = out.data() + start;
    put_i16(p, body.vertex_count);
    put_i16(p + 2, body.face_count);
    p += BODY_HEADER_BYTES;
    for (int32_t i = 0; i < body.vertex_count; ++i, p += VERTEX_RECORD_BYTES) encode_vertex(body.vertices[i], p);
    for (int32_t i = 0; i < body.face_count; ++i, p += FACE_RECORD_BYTES) encode_face(body.faces[i], p);
}
