// The byte layout of the scene file's records: little-endian fields, no padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/body_store.h"

inline constexpr uint8_t SCENE_MAGIC_0 = '3';
inline constexpr uint8_t SCENE_MAGIC_1 = 'D';
inline constexpr size_t SCENE_HEADER_BYTES = 4;  // the magic and the body count
inline constexpr size_t BODY_HEADER_BYTES = 4;   // the vertex count and the face count
inline constexpr size_t VERTEX_RECORD_BYTES = 12;
inline constexpr size_t FACE_RECORD_BYTES = 10;

void put_i16(uint8_t* out, int16_t value);
int16_t get_i16(const uint8_t* in);
void put_f32(uint8_t* out, float value);
float get_f32(const uint8_t* in);

void encode_vertex(const Vertex& vertex, uint8_t* out);
Vertex decode_vertex(const uint8_t* in);
// The face is taken by value: its 16-bit fields are packed and may not be aligned.
void encode_face(Face face, uint8_t* out);
Face decode_face(const uint8_t* in);

// The magic followed by the body count.
void encode_scene_header(int16_t body_count, std::vector<uint8_t>& out);
// Appends one body record: the two counts, the vertices, then the faces.
void encode_body(const Body& body, std::vector<uint8_t>& out);
