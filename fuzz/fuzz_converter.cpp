// One of the converter's parsers under libFuzzer, chosen when the target is built
// (KV_FUZZ_PARSER: obj, mtl, stl, ply, native or assimp; for assimp the first byte picks
// the file's ending, from ASSIMP_ENDINGS, and the rest is the file, read through the
// converter's executable as the converter reads it). Whatever the bytes, the parser either
// fails with a ConvertError or gives bodies that keep every invariant of the body store;
// and whatever it gives, each format the converter writes reads back, to the same
// bodies for the formats that keep vertex lists.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "convert/assimp_format.h"
#include "convert/body_split.h"
#include "convert/convert_error.h"
#include "convert/mtl_format.h"
#include "convert/native_format.h"
#include "convert/obj_format.h"
#include "convert/ply_format.h"
#include "convert/point_weld.h"
#include "convert/stl_format.h"
#include "fuzz_assimp_endings.h"

#ifndef KV_CONVERT_EXE
#define KV_CONVERT_EXE ""  // the targets of the converter's own parsers start no reader
#endif

namespace {

constexpr std::string_view PARSER = KV_FUZZ_PARSER;

enum class Format { Native, Obj, Stl, Ply };

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_convert_%s: %s\n", KV_FUZZ_PARSER, what.c_str());
    std::abort();
}

// The invariants of the body store, checked here without the converter's own code.
void check_scene(const MeshScene& scene, bool colors_in_palette) {
    if (scene.bodies.size() > MAX_BODIES) fail("more bodies than a scene holds");
    for (size_t b = 0; b < scene.bodies.size(); ++b) {
        const MeshBody& body = scene.bodies[b];
        const size_t vertices = body.vertices.size();
        if (vertices < 1 || vertices > MAX_BODY_VERTICES) fail("vertex count out of range in body " + std::to_string(b));
        if (body.faces.empty() || body.faces.size() > MAX_BODY_FACES) fail("face count out of range");
        for (const Face& face : body.faces) {
            if (face.corner_count != 3 && face.corner_count != 4) fail("corner count other than 3 or 4");
            for (int k = 0; k < face.corner_count; ++k) {
                if (face.corners[k] < 0 || static_cast<size_t>(face.corners[k]) >= vertices) fail("corner outside");
            }
            if (colors_in_palette && face.color > 15) fail("colour outside the palette");
        }
    }
}

// Every library an OBJ file names holds the palette, as the one the converter writes.
MaterialLibrary palette_library(const std::string& name) {
    MaterialLibrary library;
    library.found = true;
    library.path = name;
    const std::string text = write_palette_mtl();
    library.bytes.assign(text.begin(), text.end());
    return library;
}

MeshScene parse(Format format, const std::vector<uint8_t>& bytes) {
    if (format == Format::Native) return read_native(bytes, "fuzz.3d");
    SourceMesh mesh;
    std::vector<std::string> warnings;
    if (format == Format::Obj) {
        mesh = read_obj(bytes, "fuzz.obj", palette_library, warnings);
    } else if (format == Format::Stl) {
        mesh = read_stl(bytes, "fuzz.stl");
    } else {
        mesh = read_ply(bytes, "fuzz.ply");
    }
    SplitReport report;
    return split_into_bodies(mesh, "fuzz", report);
}

std::vector<uint8_t> encode(Format format, const MeshScene& scene) {
    if (format == Format::Native) return write_native(scene);
    if (format == Format::Stl) return write_stl(scene, "fuzz");
    if (format == Format::Ply) return write_ply(scene, "fuzz");
    const ObjText text = write_obj(scene, "fuzz.mtl", "fuzz");
    return std::vector<uint8_t>(text.obj.begin(), text.obj.end());
}

bool same_scene(const MeshScene& a, const MeshScene& b) {
    if (a.bodies.size() != b.bodies.size()) return false;
    for (size_t i = 0; i < a.bodies.size(); ++i) {
        const MeshBody &x = a.bodies[i], &y = b.bodies[i];
        if (x.vertices.size() != y.vertices.size() || x.faces.size() != y.faces.size()) return false;
        if (std::memcmp(x.vertices.data(), y.vertices.data(), x.vertices.size() * sizeof(Vertex)) != 0) return false;
        for (size_t f = 0; f < x.faces.size(); ++f) {
            const Face &p = x.faces[f], &q = y.faces[f];
            if (p.corner_count != q.corner_count || (p.color & 15) != (q.color & 15)) return false;
            for (int k = 0; k < p.corner_count; ++k) {
                if (p.corners[k] != q.corners[k]) return false;
            }
        }
    }
    return true;
}

bool finite(const MeshScene& scene) {
    try {
        require_finite(scene, "fuzz");
        return true;
    } catch (const ConvertError&) {
        return false;
    }
}

// Every format reads back what it wrote. Only a scene whose every face has no area
// may come back empty; a scene read from another tool's file, none of whose faces
// loses a corner on the way out, comes back the same from OBJ, PLY and scene files.
void check_written(const MeshScene& scene, bool from_other_tool) {
    const OutlineCounts outlines = count_outlines(scene);
    const int64_t faces = scene_totals(scene).faces;
    for (const Format format : {Format::Native, Format::Obj, Format::Stl, Format::Ply}) {
        if (format != Format::Native && !finite(scene)) continue;
        MeshScene again;
        try {
            again = parse(format, encode(format, scene));
        } catch (const ConvertError& e) {
            const bool empty = format != Format::Native && outlines.left_out == faces;
            if (!empty || e.fault() != ConvertFault::NoFaces) fail(std::string("a written file is refused: ") + e.what());
            continue;
        }
        check_scene(again, format != Format::Native);
        const bool exact = format != Format::Stl && (format == Format::Native || outlines.reduced + outlines.left_out == 0);
        if (from_other_tool && exact && !same_scene(scene, again)) fail("a written file reads back different bodies");
    }
}

void check_mtl(const std::vector<uint8_t>& bytes) {
    MaterialColors materials;
    try {
        read_mtl(bytes, "fuzz.mtl", materials);
    } catch (const ConvertError&) {
        return;
    }
    for (const auto& [name, color] : materials.colors) {
        if (color > 15 || materials.defined.count(name) == 0) fail("a material colour outside the palette");
    }
}

}  // namespace

// The bytes after the first as a file with the ending the first picks, through assimp.
MeshScene parse_through_assimp(const uint8_t* data, size_t size) {
    if (size == 0) throw ConvertError(ConvertFault::Malformed, "empty");
    const std::string path = "/tmp/fuzz_convert_assimp_" + std::to_string(getpid()) +
                             ASSIMP_ENDINGS[data[0] % std::size(ASSIMP_ENDINGS)];
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data + 1, 1, size - 1, file) != size - 1 || std::fclose(file) != 0) {
        fail("cannot write " + path);
    }
    std::vector<std::string> warnings;
    SourceMesh mesh;
    static const bool reader_set = (set_assimp_reader_program(KV_CONVERT_EXE), true);
    (void)reader_set;
    try {
        mesh = read_with_assimp(path, warnings);
    } catch (const ConvertError&) {
        std::remove(path.c_str());
        throw;
    }
    std::remove(path.c_str());
    weld_close_points(mesh);
    SplitReport report;
    return split_into_bodies(mesh, "fuzz", report);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (PARSER == "assimp") {
        MeshScene scene;
        try {
            scene = parse_through_assimp(data, size);
        } catch (const ConvertError&) {
            return 0;
        }
        check_scene(scene, true);
        check_written(scene, false);
        return 0;
    }
    const std::vector<uint8_t> bytes(data, data + size);
    if (PARSER == "mtl") {
        check_mtl(bytes);
        return 0;
    }
    const Format format = PARSER == "obj"   ? Format::Obj
                          : PARSER == "stl" ? Format::Stl
                          : PARSER == "ply" ? Format::Ply
                                            : Format::Native;
    MeshScene scene;
    try {
        scene = parse(format, bytes);
    } catch (const ConvertError&) {
        return 0;
    }
    check_scene(scene, format != Format::Native);
    check_written(scene, format != Format::Native);
    return 0;
}
