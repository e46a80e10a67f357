// Endings, the lists of formats and the usual up axes.
#include "convert/file_formats.h"

#include "convert/assimp_format.h"

// Sorts paths by their ending, and everything else here rests on that one small-letter string.
// ending_of cuts it out, format_of maps it to a reader or writer, and usual_up_axis picks the axis
// from it. Only A to Z are changed, so the result does not depend on the locale.
std::string lower_case(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool is_own_ending(const std::string& ending) {
    return ending == ".obj" || ending == ".stl" || ending == ".ply" || ending == ".3d";
}

std::string ending_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot in a folder name is no ending: "v1.2/mesh" gives "", and so does "mesh." with nothing
    // after its dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) return "";
    return lower_case(path.substr(dot));
}

FileFormat format_of(const std::string& path) {
    const std::string ending = ending_of(path);
    if (ending == ".3d") return FileFormat::Native;
    if (ending == ".obj") return FileFormat::Obj;
    if (ending == ".stl") return FileFormat::Stl;
    if (ending == ".ply") return FileFormat::Ply;
    if (ending == ".gltf") return FileFormat::Gltf;
    if (ending == ".glb") return FileFormat::Glb;
    // Assimp is asked last, so the endings above keep their own formats whatever it can read.
    return assimp_reads(ending) ? FileFormat::Other : FileFormat::Unknown;
}

bool is_writable(FileFormat format) { return format != FileFormat::Other && format != FileFormat::Unknown; }

bool read_through_assimp(FileFormat format) {
    return format == FileFormat::Gltf || format == FileFormat::Glb || format == FileFormat::Other;
}

std::string read_endings() {
    std::string text = ".3d .obj .stl .ply";
    const std::string others = assimp_endings();
    return others.empty() ? text : text + " " + others;
}

std::string written_endings() { return ".3d .obj .stl .ply .glb .gltf"; }

UpAxis usual_up_axis(const std::string& path) {
    const std::string ending = ending_of(path);
    for (const char* z_up : {".stl", ".ply", ".3mf", ".amf", ".off"}) {
        if (ending == z_up) return UpAxis::Z;
    }
    return UpAxis::Y;
}
