// Options, the choice of reader and writer, the turn between spaces, the fit to the
// view and the summary of a conversion.
#include "convert/convert_cli.h"

#include <cstring>
#include <vector>

#include "convert/assimp_format.h"
#include "convert/body_split.h"
#include "convert/convert_error.h"
#include "convert/file_formats.h"
#include "convert/gltf_format.h"
#include "convert/native_format.h"
#include "convert/obj_format.h"
#include "convert/output_files.h"
#include "convert/ply_format.h"
#include "convert/point_weld.h"
#include "convert/printable.h"
#include "convert/scene_space.h"
#include "convert/simplify.h"
#include "convert/stl_format.h"

#ifndef KV_VERSION
// Turns a command line into one conversion, and its outcome into an exit status. The arguments are
// checked first, then the input is read whole, converted in memory and written last, so a failure
// on the way starts no output. Readers deliver a SourceMesh, which is welded, split into bodies
// and turned into the program's space; a native scene skips all of that. A Conversion carries the
// scene, the output files, the warnings and the counts from step to step, and the summary is drawn
// from it once the files are written.
#define KV_VERSION "unknown"
#endif

const char* const CONVERT_USAGE_TEXT =
    "Usage: kestrovarinda-convert [OPTION...] INPUT OUTPUT\n"
    "Converts between Kestrovarinda scene files and the mesh files of other 3D tools.\n"
    "The ending of each file name chooses its format:\n"
    "  .3d          Kestrovarinda scene\n"
    "  .obj         Wavefront OBJ, with its colours in a .mtl file of the same name\n"
    "  .stl         STL: binary written, closed for printing; binary and ASCII read\n"
    "  .ply         PLY: binary little-endian written; ASCII and binary read\n"
    "  .glb .gltf   glTF 2.0 (a .gltf with its buffer inside), written and read\n"
    "  and, read only, every other format of the assimp library: 3DS, COLLADA (.dae),\n"
    "  FBX, OFF, 3MF, AMF, X3D and more (see the manual page).\n"
    "Each body becomes an object body_N; faces keep their palette colours. On the way\n"
    "in, faces join into bodies by position, an object of the file that fits into one\n"
    "body stays one, larger ones are cut, and colours go to the nearest of the 16\n"
    "palette colours; a model that would not show whole at the program's start-up view\n"
    "(or only as a speck) is centred and scaled to fit it.\n"
    "Options:\n"
    "  --up y|z     the axis that points up in the other tool's file (usually +Y for\n"
    "               OBJ, glTF, COLLADA, 3DS and FBX, +Z for STL, PLY, 3MF, AMF, OFF)\n"
    "  --keep-size  keep the model's size and place: no fit to the view\n"
    "  --simplify   reduce a model too detailed for a scene until it fits\n"
    "  --watertight write OBJ, PLY and glTF closed for printing too\n"
    "  --as-drawn   write STL faces as the program holds them, not closed\n"
    "  --raw        keep the coordinates exactly as they are: no turn, no fit\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "Exit status: 0 converted, 1 wrong command line, 2 input not readable or not\n"
    "convertible, 3 output not written.\n";

namespace {

constexpr const char* PROGRAM = "kestrovarinda-convert";
// The files this converter writes say so near their start.
constexpr const char* OWN_MARK = "written by kestrovarinda-convert";
// The whole mark has to lie within this many bytes: one that began at byte 500 would be cut off
// and not found.
constexpr size_t OWN_MARK_WITHIN = 512;

struct Arguments {
    bool raw = false, keep_size = false, simplify = false, watertight = false, as_drawn = false;
    // up counts only when this is set; otherwise the ending of each file decides.
    bool has_up = false;
    UpAxis up = UpAxis::Y;
    // Holds exactly two names once parse_arguments has returned -1, the input at 0 and the output
    // at 1. The functions below index it without checking again.
    std::vector<std::string> files;
};

std::string folder_of(const std::string& path) {
    // The slash stays on, so a file name can be appended directly: "parts/a.obj" gives "parts/". A
    // bare name gives "", which leaves the appended name relative to the current folder.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name comes back whole.
std::string file_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The material library beside an OBJ file: its name with .mtl for .obj.
std::string library_path_of(const std::string& obj_path) {
    // Cuts exactly four characters, so the path must already have been recognised as .obj. The
    // case of the ending does not matter: "out/Part.OBJ" gives "out/Part.mtl".
    return obj_path.substr(0, obj_path.size() - 4) + ".mtl";
}

MaterialLibrary load_library_beside(const std::string& obj_path, const std::string& library) {
    MaterialLibrary found;
    // A relative library name counts from the folder of the OBJ file, not from the current one. A
    // library that cannot be read is not thrown as an error here: the result and its message
    // travel back in the MaterialLibrary.
    found.path = library[0] == '/' ? library : folder_of(obj_path) + library;
    found.found = read_input_file(found.path, CONVERT_MAX_INPUT_BYTES, found.bytes, found.error);
    return found;
}

bool written_by_converter(const std::vector<uint8_t>& bytes) {
    const size_t size = std::min(bytes.size(), OWN_MARK_WITHIN);
    // The string is built from a range, not from a C string, so zero bytes in a binary file do not
    // end the search early.
    const std::string start(bytes.begin(), bytes.begin() + static_cast<long>(size));
    return start.find(OWN_MARK) != std::string::npos;
}

// Expects any format but Native, which read_into handles before calling this; whatever has no
// reader of its own falls through to assimp. That reader is given the path instead of the bytes,
// while the others parse what is already in memory.
SourceMesh read_source(FileFormat format, const std::vector<uint8_t>& bytes, const std::string& path,
                       std::vector<std::string>& warnings) {
    if (format == FileFormat::Obj) {
        // Holds path by reference, so the loader must not be kept beyond this call.
        const auto loader = [&path](const std::string& library) { return load_library_beside(path, library); };
        return read_obj(bytes, path, loader, warnings);
    }
    if (format == FileFormat::Stl) return read_stl(bytes, path);
    if (format == FileFormat::Ply) return read_ply(bytes, path);
    return read_with_assimp(path, warnings);
}

std::string count_of(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The bodies of mesh; with --simplify, of a simplified mesh where it is too detailed.
MeshScene split_to_fit(const SourceMesh& mesh, const Arguments& arguments, SplitReport& report,
                       std::vector<std::string>& notes) {
    const std::string& name = arguments.files[0];
    try {
        return split_into_bodies(mesh, name, report);
    } catch (const ConvertError& e) {
        // Only a mesh with too many bodies can be helped by simplifying; every other fault, and
        // this one without --simplify, goes on to the caller.
        if (!arguments.simplify || e.fault() != ConvertFault::TooManyBodies) throw;
    }
    // bodies_needed was filled in by the failed split. The first guess aims a tenth below the
    // limit: a mesh that needs twice MAX_BODIES starts at 0.9 / 2 = 0.45 of its detail, and
    // further attempts take 0.315, 0.2205 and so on, eight in all.
    double keep = 0.9 * MAX_BODIES / static_cast<double>(report.bodies_needed);
    for (int attempt = 0; attempt < 8; ++attempt, keep *= 0.7) {
        // Each attempt starts again from the full mesh, so the losses of earlier attempts do not
        // add up.
        const SourceMesh smaller = simplified(mesh, keep);
        SplitReport smaller_report;
        try {
            MeshScene scene = split_into_bodies(smaller, name, smaller_report);
            notes.push_back("simplified from " + count_of(static_cast<int64_t>(triangle_count(mesh)), "triangle", "triangles") +
                            " to " + std::to_string(triangle_count(smaller)) + " to fit a scene");
            // The caller's report is replaced only on success, so its counts belong to the
            // simplified mesh that was really split.
            report = smaller_report;
            return scene;
        } catch (const ConvertError& e) {
            if (e.fault() != ConvertFault::TooManyBodies) throw;
        }
    }
    fail_file(name, "the mesh cannot be simplified enough to fit a scene of " + std::to_string(MAX_BODIES) + " bodies",
              ConvertFault::TooManyBodies);
}

std::string heading_of(const MeshScene& scene) {
    const size_t bodies = scene.bodies.size();
    // Has to contain OWN_MARK word for word, since written_by_converter looks for it when such a
    // file is read back. One body gives "Kestrovarinda scene of 1 body, " followed by the mark and
    // the version.
    return "Kestrovarinda scene of " + std::to_string(bodies) + (bodies == 1 ? " body" : " bodies") + ", " +
           OWN_MARK + " " + KV_VERSION;
}

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<OutputFile> encode_scene(FileFormat format, const MeshScene& scene, const std::string& path) {
    const std::string heading = heading_of(scene);
    switch (format) {
        case FileFormat::Native: return {{path, write_native(scene)}};
        case FileFormat::Obj: {
            const std::string library = library_path_of(path);
            const ObjText text = write_obj(scene, file_name_of(library), heading);
            // The main file goes last: summary_of names files.back() first and then files.front()
            // as its companion. The OBJ text gets only the library's file name, without the
            // folder, so the pair can be moved together.
            return {{library, bytes_of(text.mtl)}, {path, bytes_of(text.obj)}};
        }
        case FileFormat::Stl: return {{path, write_stl(scene, heading)}};
        case FileFormat::Ply: return {{path, write_ply(scene, heading)}};
        case FileFormat::Glb: return {{path, write_glb(scene, heading)}};
        // Only Gltf arrives here, because parse_arguments has already refused outputs that are not
        // writable.
        default: return {{path, write_gltf(scene, heading)}};
    }
}

struct Conversion {
    // Stays as it was read and fitted; the totals in the summary come from it, not from the closed
    // copy.
    MeshScene scene;    // in the program's space
    // Differs from scene only where make_printable has changed it. The STL triangles and the
    // outlines are counted on this one, since they describe what the file holds.
    MeshScene written;  // as written, before the turn into the other tool's space
    std::vector<OutputFile> files;
    std::vector<std::string> warnings, notes;
    SplitReport report;
    PrintableReport printable;
};

std::string summary_of(const Conversion& conversion, FileFormat format) {
    const SceneTotals totals = scene_totals(conversion.scene);
    const std::vector<OutputFile>& files = conversion.files;
    std::string text = "wrote " + files.back().path;
    // Only an OBJ conversion makes two files, so this adds its material library.
    if (files.size() > 1) text += " and " + files.front().path;
    text += ": " + count_of(totals.bodies, "body", "bodies") + ", " + count_of(totals.vertices, "vertex", "vertices") +
            ", " + count_of(totals.faces, "face", "faces");
    if (format == FileFormat::Stl) {
        text += " (" + count_of(static_cast<int64_t>(stl_triangle_count(conversion.written)), "triangle", "triangles") + ")";
    }
    const PrintableReport& printable = conversion.printable;
    if (printable.welded > 0) text += "; " + count_of(printable.welded, "vertex", "vertices") + " welded";
    if (printable.holes_closed > 0) text += "; " + count_of(printable.holes_closed, "hole", "holes") + " closed";
    if (printable.faces_dropped > 0) text += "; " + count_of(printable.faces_dropped, "face", "faces") + " without area dropped";
    if (format != FileFormat::Native) {
        const OutlineCounts outlines = count_outlines(conversion.written);
        if (outlines.reduced > 0) {
            text += "; " + count_of(outlines.reduced, "face", "faces") + " with corners on one point written as " +
                    (outlines.reduced == 1 ? "a triangle" : "triangles");
        }
        if (outlines.left_out > 0) {
            text += "; " + count_of(outlines.left_out, "face", "faces") + " without area left out";
        }
    }
    if (conversion.report.degenerate_faces > 0) {
        text += "; " + count_of(conversion.report.degenerate_faces, "degenerate face", "degenerate faces") + " dropped";
    }
    return text;
}

// A name whose format the converter cannot take in that place: says so and what it takes.
bool refuse_format(const std::string& file, bool input, FILE* err) {
    const FileFormat format = format_of(file);
    // The two places differ: an input needs only some reader, so a format that assimp alone knows
    // passes, while an output needs a writer of the converter's own.
    if (input ? format != FileFormat::Unknown : is_writable(format)) return false;
    const std::string ending = ending_of(file);
    const std::string what = ending.empty() ? "has no ending to tell its format" : "is in a format (" + ending + ") that is not " + (input ? "read" : "written");
    std::fprintf(err, "%s: %s %s; %s: %s\n", PROGRAM, file.c_str(), what.c_str(), input ? "read are" : "written are",
                 (input ? read_endings() : written_endings()).c_str());
    return true;
}

// Returns the exit status, or -1 to go on; i is moved past an option's value.
int parse_option(int argc, const char* const* argv, int& i, FILE* out, FILE* err, Arguments& arguments) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
        std::fputs(CONVERT_USAGE_TEXT, out);
        return CONVERT_OK;
    }
    if (arg == "--version" || arg == "-V") {
        std::fprintf(out, "%s %s\n", PROGRAM, KV_VERSION);
        return CONVERT_OK;
    }
    // Picks the field that the switch sets; a null pointer means that arg is none of the plain
    // switches and may still be --up or unknown.
    bool* flag = arg == "--raw"          ? &arguments.raw
                 : arg == "--keep-size"  ? &arguments.keep_size
                 : arg == "--simplify"   ? &arguments.simplify
                 : arg == "--watertight" ? &arguments.watertight
                 : arg == "--as-drawn"   ? &arguments.as_drawn
                                         : nullptr;
    if (flag != nullptr) {
        *flag = true;
        return -1;
    }
    if (arg == "--up") {
        // Moving i here also moves the loop in parse_arguments, so the value is not taken for a
        // file name. When --up comes last the value is empty and is refused like any other wrong
        // one.
        const std::string value = i + 1 < argc ? argv[++i] : "";
        if (value != "y" && value != "z") {
            std::fprintf(err, "%s: --up takes y or z (try --help)\n", PROGRAM);
            return CONVERT_USAGE;
        }
        arguments.has_up = true;
        arguments.up = value == "y" ? UpAxis::Y : UpAxis::Z;
        return -1;
    }
    std::fprintf(err, "%s: unknown option '%s' (try --help)\n", PROGRAM, arg.c_str());
    return CONVERT_USAGE;
}

// Returns the exit status, or -1 to go on with the conversion.
int parse_arguments(int argc, const char* const* argv, FILE* out, FILE* err, Arguments& arguments) {
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After the first "--" everything is a file name, which lets names that begin with a dash
        // through. A lone "-" counts as a file name too, as the length test below keeps it from
        // the options.
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            const int status = parse_option(argc, argv, i, out, err, arguments);
            // CONVERT_OK is 0 and also ends the run, after --help or --version, so only the
            // negative value means go on.
            if (status >= 0) return status;
        } else {
            arguments.files.push_back(arg);
        }
    }
    if (arguments.files.size() != 2) {
        std::fprintf(err, "%s: give an INPUT and an OUTPUT file (try --help)\n", PROGRAM);
        return CONVERT_USAGE;
    }
    if (arguments.watertight && arguments.as_drawn) {
        std::fprintf(err, "%s: --watertight and --as-drawn ask for opposite things (try --help)\n", PROGRAM);
        return CONVERT_USAGE;
    }
    // The input is checked first and || stops there, so two wrong names give one message.
    if (refuse_format(arguments.files[0], true, err) || refuse_format(arguments.files[1], false, err)) return CONVERT_USAGE;
    return -1;
}

UpAxis up_of(const Arguments& arguments, const std::string& path) {
    // A given --up holds for both files when neither is a native scene. Without it, OBJ to STL
    // reads with Y up and writes with Z up.
    return arguments.has_up ? arguments.up : usual_up_axis(path);
}

// The scene of the input, in the program's space, fitted to the view where it asks for it.
void read_into(Conversion& conversion, const Arguments& arguments, const std::vector<uint8_t>& bytes) {
    const std::string& input = arguments.files[0];
    const FileFormat from = format_of(input);
    if (from == FileFormat::Native) {
        conversion.scene = read_native(bytes, input);
        return;
    }
    SourceMesh mesh = read_source(from, bytes, input, conversion.warnings);
    // The converter's own files hold the bodies' vertex lists as they were, points that
    // two vertices share included; other tools' files are taken by their points, those
    // a rounding apart joined (with --raw only those exactly on one spot).
    const bool own = written_by_converter(bytes);
    // Has to come before the split, which finds connected parts through shared vertices: faces
    // that merely touch at equal positions would otherwise fall into separate parts.
    if (!own) weld_close_points(mesh, arguments.raw ? 0 : WELD_FRACTION);
    // The glTF writer turns each face into a fan of triangles, so quads come back in pieces and
    // are put together again before the split. Other tools' triangles are left as they are.
    if (own && read_through_assimp(from)) join_split_quads(mesh);
    conversion.scene = split_to_fit(mesh, arguments, conversion.report, conversion.notes);
    // Leaves before both the turn and the fit, so --raw makes --keep-size and --up meaningless for
    // the input.
    if (arguments.raw) return;
    tool_to_program(conversion.scene, up_of(arguments, input));
    // Asked only after the turn, as the view test works in the program's space. An output for
    // another tool keeps its size, and so does a scene coming back from one of the converter's own
    // files.
    const bool fit = format_of(arguments.files[1]) == FileFormat::Native && !arguments.keep_size && !own;
    if (fit && !shows_at_start_view(conversion.scene)) {
        char factor[32];
        std::snprintf(factor, sizeof factor, "%.6g", fit_to_start_view(conversion.scene));
        conversion.notes.push_back(std::string("scaled by ") + factor +
                                   " and centred to show whole at the program's start-up view (--keep-size keeps "
                                   "the model's size)");
    }
}

// Reads the input's bytes and makes the output files, in memory. Throws ConvertError.
Conversion convert_bytes(const Arguments& arguments, const std::vector<uint8_t>& bytes) {
    const std::string& output = arguments.files[1];
    const FileFormat to = format_of(output);
    Conversion conversion;
    read_into(conversion, arguments, bytes);
    // A copy, so that closing the mesh below leaves the scene as the summary reports it.
    conversion.written = conversion.scene;
    MeshScene turned;
    if (to != FileFormat::Native) {
        // Runs before anything is closed or turned and names the input, since that is where the
        // numbers came from.
        require_finite(conversion.written, arguments.files[0]);
        // STL is closed unless --as-drawn is given, the other mesh formats only with --watertight.
        // --raw does not change this.
        const bool closed = to == FileFormat::Stl ? !arguments.as_drawn : arguments.watertight;
        if (closed) conversion.printable = make_printable(conversion.written);
        // The turn is made on a further copy, which keeps written in the program's space for the
        // counts of the summary.
        turned = conversion.written;
        if (!arguments.raw) program_to_tool(turned, up_of(arguments, output));
    }
    conversion.files = encode_scene(to, to == FileFormat::Native ? conversion.written : turned, output);
    return conversion;
}

}  // namespace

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
    // Declared outside the try block because the warnings, files and counts are needed after it.
    Conversion conversion;
    try {
        conversion = convert_bytes(arguments, bytes);
    } catch (const ConvertError& e) {
        // A failed conversion tells only why it failed.
        std::fprintf(err, "%s: %s\n", PROGRAM, e.what());
        return CONVERT_BAD_INPUT;
    }
    // Warnings come out once the conversion has succeeded, but before writing, so they appear even
    // when the output then fails.
    for (const std::string& warning : conversion.warnings) std::fprintf(err, "%s: %s\n", PROGRAM, warning.c_str());
    if (!write_output_files(conversion.files, ops, error)) {
        std::fprintf(err, "%s: %s\n", PROGRAM, error.c_str());
        return CONVERT_WRITE_FAILED;
    }
    // Notes and summary wait for the write to succeed, so "wrote" is not claimed for a file that
    // failed.
    for (const std::string& note : conversion.notes) std::fprintf(out, "%s\n", note.c_str());
    std::fprintf(out, "%s\n", summary_of(conversion, format_of(arguments.files[1])).c_str());
    return CONVERT_OK;
}

int convert_main(int argc, const char* const* argv, FILE* out, FILE* err) {
    return convert_main_with(argc, argv, out, err, SYSTEM_FILE_OPS);
}
