// Options, the choice of reader and writer, the half turn and the summary of a
// conversion.
#include "convert/convert_cli.h"

#include <string_view>
#include <vector>

#include "convert/body_split.h"
#include "convert/convert_error.h"
#include "convert/native_format.h"
#include "convert/obj_format.h"
#include "convert/output_files.h"
#include "convert/ply_format.h"
#include "convert/stl_format.h"

#ifndef KV_VERSION
// Runs one conversion from command line to exit status. The arguments are checked first, then the
// input is read whole, turned into a scene in the program's space and encoded as one or two output
// files in memory; the disk is written last. So a wrong command line or unusable input ends the
// run before an output file is begun. The summary is made from the scene, the encoded files and
// the counts gathered while splitting the mesh.
#define KV_VERSION "unknown"
#endif

const char* const CONVERT_USAGE_TEXT =
    "Usage: kestrovarinda-convert [--raw] INPUT OUTPUT\n"
    "Converts between Kestrovarinda scene files and the mesh files of other 3D tools.\n"
    "The ending of each file name chooses its format:\n"
    "  .3d   Kestrovarinda scene\n"
    "  .obj  Wavefront OBJ, with its colours in a .mtl file of the same name beside it\n"
    "  .stl  STL: binary written; binary and ASCII read\n"
    "  .ply  PLY: binary little-endian written; ASCII and binary little-endian read\n"
    "Each body becomes an object body_N; faces keep their palette colours. On the way\n"
    "in, large meshes are cut into several bodies and colours go to the nearest of the\n"
    "16 palette colours.\n"
    "Options:\n"
    "  --raw      keep the coordinates as they are; without it (x, y, z) becomes\n"
    "             (x, -y, -z) between the two, so that a y-up tool shows the scene as\n"
    "             this program does\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "Exit status: 0 converted, 1 wrong command line, 2 input not readable or not\n"
    "convertible, 3 output not written.\n";

namespace {

constexpr const char* PROGRAM = "kestrovarinda-convert";

struct Arguments {
    bool raw = false;
    std::vector<std::string> files;
};

// Only the text is folded to lower case, so ending has to be given in lower case. The folding
// covers A to Z and does not depend on the locale.
bool ends_with_ignoring_case(const std::string& text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    for (size_t i = 0; i < ending.size(); ++i) {
        char c = text[text.size() - ending.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// Keeps the slash, so a file name can be appended directly: "a/b.obj" gives "a/". A path without a
// slash gives an empty string, which leaves the appended name relative to the working directory.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Without a slash rfind returns npos, and adding 1 wraps it to 0, so the whole path is returned.
std::string file_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The material library beside an OBJ file: its name with .mtl for .obj.
std::string library_path_of(const std::string& obj_path) {
    // Cuts four characters without looking at them, so the path must already be known to end in
    // .obj in some mix of cases: "Box.OBJ" gives "Box.mtl".
    return obj_path.substr(0, obj_path.size() - 4) + ".mtl";
}

MaterialLibrary load_library_beside(const std::string& obj_path, const std::string& library) {
    MaterialLibrary found;
    // A relative library name is looked up from the folder of the OBJ file, not from the working
    // directory: "m.mtl" named in "a/b.obj" is read from "a/m.mtl".
    found.path = library[0] == '/' ? library : folder_of(obj_path) + library;
    // A library that cannot be read does not end the conversion here; the flag and the error text
    // go back to the OBJ reader along with the path.
    found.found = read_input_file(found.path, CONVERT_MAX_INPUT_BYTES, found.bytes, found.error);
    return found;
}

MeshScene read_scene(FileFormat format, const std::vector<uint8_t>& bytes, const std::string& path,
                     std::vector<std::string>& warnings, SplitReport& report) {
    // A native scene already consists of bodies, so it skips the splitting and leaves report and
    // warnings as they were.
    if (format == FileFormat::Native) return read_native(bytes, path);
    SourceMesh mesh;
    if (format == FileFormat::Obj) {
        const auto loader = [&path](const std::string& library) { return load_library_beside(path, library); };
        mesh = read_obj(bytes, path, loader, warnings);
    } else if (format == FileFormat::Stl) {
        mesh = read_stl(bytes, path);
    } else {
        mesh = read_ply(bytes, path);
    }
    return split_into_bodies(mesh, path, report);
}

std::string heading_of(const MeshScene& scene) {
    const size_t bodies = scene.bodies.size();
    return "Kestrovarinda scene of " + std::to_string(bodies) + (bodies == 1 ? " body" : " bodies") +
           ", written by " + PROGRAM + " " + KV_VERSION;
}

// The order of the files matters to summary_of: the file the user asked for has to come last, and
// a material library before it.
std::vector<OutputFile> encode_scene(FileFormat format, const MeshScene& scene, const std::string& path) {
    std::vector<OutputFile> files;
    const std::string heading = heading_of(scene);
    if (format == FileFormat::Native) {
        files.push_back({path, write_native(scene)});
    } else if (format == FileFormat::Obj) {
        const std::string library = library_path_of(path);
        const ObjText text = write_obj(scene, file_name_of(library), heading);
        files.push_back({library, std::vector<uint8_t>(text.mtl.begin(), text.mtl.end())});
        files.push_back({path, std::vector<uint8_t>(text.obj.begin(), text.obj.end())});
    } else if (format == FileFormat::Stl) {
        files.push_back({path, write_stl(scene, heading)});
    } else {
        files.push_back({path, write_ply(scene, heading)});
    }
    return files;
}

std::string count_of(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string summary_of(const MeshScene& scene, FileFormat format, const std::vector<OutputFile>& files,
                       const SplitReport& report) {
    const SceneTotals totals = scene_totals(scene);
    // The last file is the requested output. With two files, the first is the material library
    // that encode_scene put before it.
    std::string text = "wrote " + files.back().path;
    if (files.size() > 1) text += " and " + files.front().path;
    text += ": " + count_of(totals.bodies, "body", "bodies") + ", " + count_of(totals.vertices, "vertex", "vertices") +
            ", " + count_of(totals.faces, "face", "faces");
    if (format == FileFormat::Stl) {
        text += " (" + count_of(static_cast<int64_t>(stl_triangle_count(scene)), "triangle", "triangles") + ")";
    }
    // Faces written as triangles or left out concern only the mesh formats, so a native output
    // gets no such notes.
    if (format != FileFormat::Native) {
        const OutlineCounts outlines = count_outlines(scene);
        if (outlines.reduced > 0) {
            text += "; " + count_of(outlines.reduced, "face", "faces") + " with corners on one point written as " +
                    (outlines.reduced == 1 ? "a triangle" : "triangles");
        }
        if (outlines.left_out > 0) {
            text += "; " + count_of(outlines.left_out, "face", "faces") + " without area left out";
        }
    }
    // These were lost on the way in, while the mesh was split; the counts above concern the way
    // out.
    if (report.degenerate_faces > 0) {
        text += "; " + count_of(report.degenerate_faces, "degenerate face", "degenerate faces") + " dropped";
    }
    return text;
}

// Returns the exit status, or -1 to go on with the conversion.
int parse_arguments(int argc, const char* const* argv, FILE* out, FILE* err, Arguments& arguments) {
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" counts as a file name, and format_of then rejects it because it has no known
        // ending.
        if (!options_done && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                options_done = true;
            } else if (arg == "--help" || arg == "-h") {
                // Help returns from inside the loop, before the files are counted, so it needs no
                // file names. An unknown option further left is reported instead.
                std::fputs(CONVERT_USAGE_TEXT, out);
                return CONVERT_OK;
            } else if (arg == "--version" || arg == "-V") {
                std::fprintf(out, "%s %s\n", PROGRAM, KV_VERSION);
                return CONVERT_OK;
            } else if (arg == "--raw") {
                arguments.raw = true;
            } else {
                std::fprintf(err, "%s: unknown option '%s' (try --help)\n", PROGRAM, arg.c_str());
                return CONVERT_USAGE;
            }
        } else {
            arguments.files.push_back(arg);
        }
    }
    if (arguments.files.size() != 2) {
        std::fprintf(err, "%s: give an INPUT and an OUTPUT file (try --help)\n", PROGRAM);
        return CONVERT_USAGE;
    }
    // Both names are checked before anything is read, so a wrong output ending is reported without
    // first converting the input.
    for (const std::string& file : arguments.files) {
        if (format_of(file) != FileFormat::Unknown) continue;
        std::fprintf(err, "%s: %s: the name must end in .3d, .obj, .stl or .ply\n", PROGRAM, file.c_str());
        return CONVERT_USAGE;
    }
    // Lies outside the exit statuses, which start at 0, so the caller can tell "go on" from a
    // finished run by its sign.
    return -1;
}

// The scene and the files can differ in orientation: the scene stays in the program's space for
// the summary, while the files are encoded from a copy that may have been turned.
struct Conversion {
    MeshScene scene;  // in the program's space
    std::vector<OutputFile> files;
    std::vector<std::string> warnings;
    SplitReport report;
};

// Reads the input's bytes and makes the output files, in memory. Throws ConvertError.
Conversion convert_bytes(const Arguments& arguments, const std::vector<uint8_t>& bytes) {
    const std::string& input = arguments.files[0];
    const std::string& output = arguments.files[1];
    const FileFormat from = format_of(input), to = format_of(output);
    Conversion conversion;
    conversion.scene = read_scene(from, bytes, input, conversion.warnings, conversion.report);
    // The half turn is its own inverse, so the same call serves both directions. A point (1, 2, 3)
    // from an OBJ file becomes (1, -2, -3) in the scene, and writing it to STL turns it back to
    // (1, 2, 3). With --raw both turns are skipped.
    if (from != FileFormat::Native && !arguments.raw) half_turn(conversion.scene);
    // A copy, so that the turn for the output leaves the scene kept for the summary as it is.
    MeshScene written = conversion.scene;
    if (to != FileFormat::Native) {
        // The input's name is passed because the coordinates come from there, not from the output.
        // A native output goes without this check.
        require_finite(written, input);
        if (!arguments.raw) half_turn(written);
    }
    conversion.files = encode_scene(to, written, output);
    return conversion;
}

}  // namespace

// Decides by the name alone, without opening the file, so it works equally for an output that does
// not exist yet.
FileFormat format_of(const std::string& path) {
    if (ends_with_ignoring_case(path, ".3d")) return FileFormat::Native;
    if (ends_with_ignoring_case(path, ".obj")) return FileFormat::Obj;
    if (ends_with_ignoring_case(path, ".stl")) return FileFormat::Stl;
    if (ends_with_ignoring_case(path, ".ply")) return FileFormat::Ply;
    return FileFormat::Unknown;
}

// Standard output gets the summary only after the files are written; errors and warnings go to
// err. The file operations are passed in, so a caller can supply its own in place of the system's.
int convert_main_with(int argc, const char* const* argv, FILE* out, FILE* err, const FileOps& ops) {
    Arguments arguments;
    const int status = parse_arguments(argc, argv, out, err, arguments);
    if (status >= 0) return status;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_input_file(arguments.files[0], CONVERT_MAX_INPUT_BYTES, bytes, error)) {
        std::fprintf(err, "%s: %s\n", PROGRAM, error.c_str());
        return CONVERT_BAD_INPUT;
    }
    Conversion conversion;
    try {
        // The assignment takes place only if convert_bytes returns, so warnings gathered before a
        // throw are lost along with the unfinished conversion.
        conversion = convert_bytes(arguments, bytes);
    } catch (const ConvertError& e) {
        // A failed conversion tells only why it failed.
        std::fprintf(err, "%s: %s\n", PROGRAM, e.what());
        return CONVERT_BAD_INPUT;
    }
    for (const std::string& warning : conversion.warnings) std::fprintf(err, "%s: %s\n", PROGRAM, warning.c_str());
    // Everything to be written is already encoded in memory, so a failure from here on comes from
    // the output side and gets its own exit status.
    if (!write_output_files(conversion.files, ops, error)) {
        std::fprintf(err, "%s: %s\n", PROGRAM, error.c_str());
        return CONVERT_WRITE_FAILED;
    }
    const FileFormat to = format_of(arguments.files[1]);
    std::fprintf(out, "%s\n", summary_of(conversion.scene, to, conversion.files, conversion.report).c_str());
    return CONVERT_OK;
}

int convert_main(int argc, const char* const* argv, FILE* out, FILE* err) {
    return convert_main_with(argc, argv, out, err, SYSTEM_FILE_OPS);
}
