// The JSON and the buffer of a glTF asset, and the two files that hold them.
#include "convert/gltf_format.h"

#include <algorithm>
#include <cstring>

#include "convert/palette_match.h"
#include "convert/text_scan.h"
#include "platform/palette.h"

namespace {

// Builds a glTF asset out of a scene, as one binary buffer and the JSON that describes it. Each
// body with a face to write becomes a mesh and a node, with one primitive per palette colour, all
// sharing the body's positions. Asset collects the buffer and the JSON arrays as text while bodies
// are added, and hands out the indices by which they refer to each other. Once all bodies are in,
// json_of joins the arrays, and the two writers differ only in how they carry the buffer.
constexpr int ARRAY_BUFFER = 34962, ELEMENT_ARRAY_BUFFER = 34963;
constexpr int FLOAT = 5126, UNSIGNED_SHORT = 5123;

std::string number(float value) {
    std::string text;
    append_float(text, value);
    return text;
}

void append_u16(std::vector<uint8_t>& out, uint32_t value) {
    // Low byte first, as glTF asks, whatever the byte order of the machine: 0x1234 becomes 34 12.
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void append_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void pad_to_four(std::vector<uint8_t>& out, uint8_t fill) {
    while (out.size() % 4 != 0) out.push_back(fill);
}

// The asset's JSON arrays as they grow, and its one buffer.
struct Asset {
    std::vector<uint8_t> buffer;
    std::string views, accessors, meshes, nodes;
    // Each count is also the index of the next entry, and a count of 0 means that no comma goes
    // before it.
    int view_count = 0, accessor_count = 0, mesh_count = 0;
    int material_of[16];  // the material of each palette colour, -1 before its first use
    // Palette colours in the order of their first use; the place in this list is the material's
    // index.
    std::vector<int> colors_used;

    Asset() { std::fill(std::begin(material_of), std::end(material_of), -1); }

    // A buffer view of the bytes from offset on, and an accessor of it.
    int add_accessor(size_t offset, int target, int component, size_t count, const char* type,
                     const std::string& bounds) {
        // Takes everything from offset to the end, so the data must be the last thing appended and
        // not yet padded. Three indices give a byteLength of 6; the padding below then brings the
        // buffer to a multiple of four, where the next view can start with floats.
        const size_t length = buffer.size() - offset;
        views += std::string(view_count ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                 ",\"byteLength\":" + std::to_string(length) + ",\"target\":" + std::to_string(target) + "}";
        accessors += std::string(accessor_count ? "," : "") + "{\"bufferView\":" + std::to_string(view_count) +
                     ",\"componentType\":" + std::to_string(component) + ",\"count\":" + std::to_string(count) +
                     ",\"type\":\"" + type + "\"" + bounds + "}";
        ++view_count;
        pad_to_four(buffer, 0);
        return accessor_count++;
    }

    int material(uint8_t color) {
        // color indexes an array of 16, so it has to be below 16; add_body passes only 0 to 15.
        if (material_of[color] < 0) {
            material_of[color] = static_cast<int>(colors_used.size());
            colors_used.push_back(color);
        }
        return material_of[color];
    }
};

int add_positions(Asset& asset, const MeshBody& body) {
    // Needs at least one vertex. add_body calls this only after some face has given indices.
    float low[3] = {body.vertices[0].x, body.vertices[0].y, body.vertices[0].z};
    float high[3] = {low[0], low[1], low[2]};
    const size_t offset = asset.buffer.size();
    for (const Vertex& v : body.vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[a]);
            high[a] = std::max(high[a], p[a]);
            uint32_t bits;
            // Copies the bits of the float unchanged, so positions in the buffer are not rounded
            // through text.
            std::memcpy(&bits, &p[a], 4);
            append_u32(asset.buffer, bits);
        }
    }
    // glTF requires these bounds for positions.
    const std::string bounds = ",\"min\":[" + number(low[0]) + "," + number(low[1]) + "," + number(low[2]) +
                               "],\"max\":[" + number(high[0]) + "," + number(high[1]) + "," + number(high[2]) + "]";
    return asset.add_accessor(offset, ARRAY_BUFFER, FLOAT, body.vertices.size(), "VEC3", bounds);
}

// The triangles of the faces of one colour as 16-bit indices; none when there are none.
std::vector<uint8_t> triangle_indices(const MeshBody& body, uint8_t color) {
    std::vector<uint8_t> indices;
    int16_t corners[4];
    for (const Face& face : body.faces) {
        // Only the low four bits choose the palette colour, so a face belongs to exactly one of
        // the 16 passes of add_body.
        if ((face.color & 15) != color) continue;
        const int n = face_outline(body, face, corners);
        // A fan from the first corner: four corners give 0 1 2 and 0 2 3, three give one triangle,
        // and fewer give none.
        for (int k = 1; k + 1 < n; ++k) {
            for (const int16_t corner : {corners[0], corners[k], corners[k + 1]}) {
                append_u16(indices, static_cast<uint32_t>(corner));
            }
        }
    }
    return indices;
}

// The body's mesh and node; nothing for a body without a face to write.
void add_body(Asset& asset, const MeshBody& body, size_t index) {
    std::string primitives;
    int positions = -1;
    for (uint8_t color = 0; color < 16; ++color) {
        const std::vector<uint8_t> indices = triangle_indices(body, color);
        if (indices.empty()) continue;
        // Written at the first colour in use and then shared, so a body without faces leaves
        // nothing in the buffer.
        if (positions < 0) positions = add_positions(asset, body);
        const size_t at = asset.buffer.size();
        asset.buffer.insert(asset.buffer.end(), indices.begin(), indices.end());
        const int accessor =
            asset.add_accessor(at, ELEMENT_ARRAY_BUFFER, UNSIGNED_SHORT, indices.size() / 2, "SCALAR", "");
        primitives += std::string(primitives.empty() ? "" : ",") + "{\"attributes\":{\"POSITION\":" +
                      std::to_string(positions) + "},\"indices\":" + std::to_string(accessor) +
                      ",\"material\":" + std::to_string(asset.material(color)) + ",\"mode\":4}";
    }
    if (primitives.empty()) return;
    // The name keeps the body's place in the scene while mesh_count skips bodies without faces: if
    // body 1 of three has none, body_2 becomes mesh 1.
    const std::string name = "\"body_" + std::to_string(index) + "\"";
    asset.meshes += std::string(asset.mesh_count ? "," : "") + "{\"name\":" + name + ",\"primitives\":[" +
                    primitives + "]}";
    asset.nodes += std::string(asset.mesh_count ? "," : "") + "{\"name\":" + name +
                   ",\"mesh\":" + std::to_string(asset.mesh_count) + "}";
    // Has to stay last, as the mesh and the node both use the old value for their comma and their
    // index.
    ++asset.mesh_count;
}

std::string materials_of(const Asset& asset) {
    std::string text;
    for (const int color : asset.colors_used) {
        const PaletteColor& rgb = palette[color];
        std::string factor;
        // glTF takes the base colour as linear values, so the palette's sRGB bytes are converted.
        // Each number leaves a comma behind it, which the alpha of 1 below completes.
        for (const uint8_t c : {rgb.r, rgb.g, rgb.b}) factor += number(static_cast<float>(srgb_to_linear(c / 255.0))) + ",";
        text += std::string(text.empty() ? "" : ",") + "{\"name\":\"color_" + std::to_string(color) +
                "\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + factor +
                "1],\"metallicFactor\":0,\"roughnessFactor\":1}}";
    }
    return text;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // Control characters are dropped, since JSON does not allow them bare in a string.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out;
}

// The JSON, its buffer given by buffer_uri ("" for a .glb's own chunk).
std::string json_of(const Asset& asset, const std::string& heading, const std::string& buffer_uri) {
    // The heading comes first in the JSON, which keeps the converter's mark near the start of the
    // file, where written_by_converter looks.
    std::string json = "{\"asset\":{\"generator\":\"" + escaped(heading) + "\",\"version\":\"2.0\"},\"scene\":0";
    std::string node_list;
    for (int i = 0; i < asset.mesh_count; ++i) node_list += (i ? "," : "") + std::to_string(i);
    // glTF does not allow empty arrays, so a scene without meshes leaves them all out.
    if (asset.mesh_count == 0) return json + ",\"scenes\":[{}]}";
    json += ",\"scenes\":[{\"nodes\":[" + node_list + "]}],\"nodes\":[" + asset.nodes + "],\"meshes\":[" +
            asset.meshes + "],\"materials\":[" + materials_of(asset) + "],\"accessors\":[" + asset.accessors +
            "],\"bufferViews\":[" + asset.views + "],\"buffers\":[{\"byteLength\":" +
            std::to_string(asset.buffer.size()) + buffer_uri + "}]}";
    return json;
}

Asset asset_of(const MeshScene& scene) {
    Asset asset;
    for (size_t b = 0; b < scene.bodies.size(); ++b) add_body(asset, scene.bodies[b], b);
    return asset;
}

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Packs three bytes into 24 bits and cuts them into four digits. Missing bytes count as
        // zero and their digits become "=": the single byte "M" gives "TQ==".
        const uint32_t n = uint32_t{bytes[i]} << 16 | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += digits[n >> 18];
        text += digits[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return text;
}

}  // namespace

std::vector<uint8_t> write_glb(const MeshScene& scene, const std::string& heading) {
    const Asset asset = asset_of(scene);
    std::vector<uint8_t> json;
    const std::string text = json_of(asset, heading, "");
    json.assign(text.begin(), text.end());
    // Chunks have to end on a multiple of four, and spaces are harmless after JSON. The buffer
    // needs no such step, as add_accessor has padded it.
    pad_to_four(json, ' ');
    std::vector<uint8_t> out;
    const size_t bin = asset.buffer.empty() ? 0 : 8 + asset.buffer.size();
    append_u32(out, 0x46546C67);  // "glTF"
    append_u32(out, 2);
    // The file's header, the JSON chunk's header and text, then the binary chunk with its own 8:
    // 100 bytes of JSON and a buffer of 48 give 12 + 8 + 100 + 56 = 176.
    append_u32(out, static_cast<uint32_t>(12 + 8 + json.size() + bin));
    append_u32(out, static_cast<uint32_t>(json.size()));
    append_u32(out, 0x4E4F534A);  // "JSON"
    out.insert(out.end(), json.begin(), json.end());
    if (bin > 0) {
        append_u32(out, static_cast<uint32_t>(asset.buffer.size()));
        append_u32(out, 0x004E4942);  // "BIN"
        out.insert(out.end(), asset.buffer.begin(), asset.buffer.end());
    }
    return out;
}

std::vector<uint8_t> write_gltf(const MeshScene& scene, const std::string& heading) {
    const Asset asset = asset_of(scene);
    const std::string uri = ",\"uri\":\"data:application/octet-stream;base64," + base64(asset.buffer) + "\"";
    const std::string text = json_of(asset, heading, uri) + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}
