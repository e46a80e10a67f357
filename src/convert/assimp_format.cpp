// Reading other tools' files through assimp, in a process of its own (this program
// started anew, not a fork, which the emulators of other processors do not all
// survive) so that a fault of the library on a hostile file cannot become one of the
// converter.
#include "convert/assimp_format.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "convert/assimp_wire.h"
#include "convert/convert_error.h"
#include "convert/file_formats.h"
#include "convert/palette_match.h"

namespace {

// Far more than any real file needs, few enough that a hostile file cannot keep the
// child busy for ever.
constexpr unsigned ASSIMP_SECONDS = 120;
// Counts visits made by collect_meshes, so a node reached by two paths counts twice, and a loop
// among the nodes ends as an error.
constexpr size_t MAX_NODE_VISITS = 1000000;
// 2^28 is 268435456 corners, summed over all meshes of the file and checked before each polygon is
// added.
constexpr size_t MAX_CORNERS = size_t{1} << 28;

struct Counts {
    size_t textures = 0, lines_and_points = 0;
    bool linear = false;  // the file's colours are linear (glTF), the palette's sRGB
};

// The palette is matched in sRGB, so linear components are converted first; skipping that would
// match mid-tones to colours that are too dark.
uint8_t nearest(double r, double g, double b, bool linear) {
    if (linear) return nearest_palette_color_unit(linear_to_srgb(r), linear_to_srgb(g), linear_to_srgb(b));
    return nearest_palette_color_unit(r, g, b);
}

// A missing material, or one without a diffuse colour, gives DEFAULT_FACE_COLOR, so a face is
// never refused for want of a colour.
uint8_t material_color(const aiScene& scene, unsigned index, bool linear) {
    if (index >= scene.mNumMaterials || scene.mMaterials[index] == nullptr) return DEFAULT_FACE_COLOR;
    aiColor4D diffuse;
    if (aiGetMaterialColor(scene.mMaterials[index], AI_MATKEY_COLOR_DIFFUSE, &diffuse) != AI_SUCCESS) {
        return DEFAULT_FACE_COLOR;
    }
    return nearest(diffuse.r, diffuse.g, diffuse.b, linear);
}

// Takes the mean in the file's own colour space and converts afterwards: reds of 1, 0.5 and 0
// average to 0.5 before nearest sees them. The caller must have checked that colour set 0 exists,
// that the face has corners and that its indices lie inside the mesh.
uint8_t corner_color(const aiMesh& mesh, const aiFace& face, bool linear) {
    double sum[3] = {0, 0, 0};
    for (unsigned k = 0; k < face.mNumIndices; ++k) {
        const aiColor4D& c = mesh.mColors[0][face.mIndices[k]];
        sum[0] += c.r;
        sum[1] += c.g;
        sum[2] += c.b;
    }
    const double n = face.mNumIndices;
    return nearest(sum[0] / n, sum[1] / n, sum[2] / n, linear);
}

// The first vertex of an earlier mesh of the node with the very same vertices (assimp
// gives each glTF primitive a copy of the vertices they share), or -1.
int64_t shared_vertices(const aiMesh& mesh, const std::vector<std::pair<const aiMesh*, uint32_t>>& earlier) {
    // The counts are compared first, so memcmp never runs past the shorter array. The comparison
    // is of bytes: 0 and -0 count as different, and such meshes keep separate vertices.
    for (const auto& [other, first] : earlier) {
        if (other->mNumVertices == mesh.mNumVertices &&
            std::memcmp(other->mVertices, mesh.mVertices, sizeof(aiVector3D) * mesh.mNumVertices) == 0) {
            return first;
        }
    }
    return -1;
}

// One mesh of a node, its vertices through the node's transform.
void add_mesh(const aiScene& scene, const aiMesh& mesh, const aiMatrix4x4& transform, SourceMesh& out,
              Counts& counts, std::vector<std::pair<const aiMesh*, uint32_t>>& earlier) {
    if (mesh.mVertices == nullptr) return;
    const int64_t shared = shared_vertices(mesh, earlier);
    // The offset from the mesh's own numbering to that of out: with 100 vertices already there and
    // none shared, index 3 of this mesh becomes corner 103.
    const auto first = static_cast<uint32_t>(shared >= 0 ? shared : static_cast<int64_t>(out.vertices.size()));
    if (shared < 0) earlier.emplace_back(&mesh, first);
    // Without a transform the points stay as they are, -0 included.
    const bool moved = !transform.IsIdentity();
    // A mesh with shared vertices adds none here; its faces point at the earlier copy, which went
    // through the same node's transform.
    for (unsigned i = 0; i < mesh.mNumVertices && shared < 0; ++i) {
        const aiVector3D p = moved ? transform * mesh.mVertices[i] : mesh.mVertices[i];
        // Checked after the transform, because finite coordinates can overflow in the
        // multiplication.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            throw ConvertError(ConvertFault::Malformed, "a vertex of mesh '" + std::string(mesh.mName.C_Str()) +
                                                            "' is not at a finite point");
        }
        out.vertices.push_back(Vertex{p.x, p.y, p.z});
    }
    const uint8_t color = material_color(scene, mesh.mMaterialIndex, counts.linear);
    // Vertex colours, where the mesh has them, take the place of the material's colour for each of
    // its faces.
    const bool colored = mesh.HasVertexColors(0);
    std::vector<uint32_t> corners;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices < 3 || face.mIndices == nullptr) {
            ++counts.lines_and_points;
            continue;
        }
        corners.clear();
        for (unsigned k = 0; k < face.mNumIndices; ++k) {
            // This has to come before corner_color, which reads the colour array through the same
            // indices without checking them.
            if (face.mIndices[k] >= mesh.mNumVertices) throw ConvertError(ConvertFault::Malformed, "a face index is outside its mesh");
            corners.push_back(first + face.mIndices[k]);
        }
        if (out.corners.size() + corners.size() > MAX_CORNERS) throw ConvertError(ConvertFault::Malformed, "too many faces");
        add_polygon(out, corners.data(), corners.size(), colored ? corner_color(mesh, face, counts.linear) : color);
    }
}

// Every node with meshes, depth first, each a piece of its own.
SourceMesh collect_meshes(const aiScene& scene, Counts& counts) {
    SourceMesh out;
    // Each entry holds a node with its full transform from the root. The explicit stack keeps
    // deeply nested nodes from using up the call stack.
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> stack;
    if (scene.mRootNode != nullptr) stack.emplace_back(scene.mRootNode, scene.mRootNode->mTransformation);
    size_t visits = 0;
    while (!stack.empty()) {
        if (++visits > MAX_NODE_VISITS) throw ConvertError(ConvertFault::Malformed, "too many nodes");
        const auto [node, transform] = stack.back();
        stack.pop_back();
        start_piece(out);
        // Made anew for each node, since shared vertices are stored already transformed: a mesh
        // used by two nodes needs two sets of points.
        std::vector<std::pair<const aiMesh*, uint32_t>> earlier;
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            const unsigned index = node->mMeshes[m];
            if (index < scene.mNumMeshes && scene.mMeshes[index] != nullptr) {
                add_mesh(scene, *scene.mMeshes[index], transform, out, counts, earlier);
            }
        }
        // Pushed last to first, so that the first child is popped first: children A, B, C go on as
        // C, B, A and come off in file order.
        for (unsigned c = node->mNumChildren; c-- > 0;) {
            const aiNode* child = node->mChildren[c];
            // A child's transform is relative to its parent, so the parent's stands on the left;
            // swapping the two would misplace the meshes.
            if (child != nullptr) stack.emplace_back(child, transform * child->mTransformation);
        }
    }
    return out;
}

std::string plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Adds the textures embedded in the file to the references its materials make, so one embedded
// image used by two materials can count as three.
size_t texture_count(const aiScene& scene) {
    size_t count = scene.mNumTextures;
    for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
        if (scene.mMaterials[m] == nullptr) continue;
        for (int type = aiTextureType_DIFFUSE; type <= aiTextureType_UNKNOWN; ++type) {
            count += scene.mMaterials[m]->GetTextureCount(static_cast<aiTextureType>(type));
        }
    }
    return count;
}

// "left out: 2 textures, 1 light" or nothing when nothing was.
std::string left_out(const aiScene& scene, const Counts& counts) {
    std::vector<std::string> parts;
    if (counts.textures > 0) parts.push_back(plural(counts.textures, "texture", "textures"));
    if (scene.mNumLights > 0) parts.push_back(plural(scene.mNumLights, "light", "lights"));
    if (scene.mNumCameras > 0) parts.push_back(plural(scene.mNumCameras, "camera", "cameras"));
    if (scene.mNumAnimations > 0) parts.push_back(plural(scene.mNumAnimations, "animation", "animations"));
    if (counts.lines_and_points > 0) parts.push_back(plural(counts.lines_and_points, "line or point", "lines and points"));
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text.empty() ? text : "left out " + text + " (the program keeps only faces and their colours)";
}

// The reader's work: the mesh, or the reason there is none.
AssimpResult import_in_child(const std::string& path) {
    AssimpResult result;
    Assimp::Importer importer;
    // The importer owns the scene, which is gone when this function returns; whatever the result
    // needs is therefore copied out before then.
    const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    if (scene == nullptr) {
        result.error = importer.GetErrorString();
        if (result.error.empty()) result.error = "assimp read nothing";
        return result;
    }
    try {
        Counts counts;
        counts.textures = texture_count(*scene);
        const std::string ending = ending_of(path);
        // Must be set before collect_meshes, which passes it on to each colour match.
        counts.linear = ending == ".gltf" || ending == ".glb";
        result.mesh = collect_meshes(*scene, counts);
        result.note = left_out(*scene, counts);
    } catch (const ConvertError& e) {
        result.error = e.what();
    } catch (const std::bad_alloc&) {
        result.error = "not enough memory";
    }
    // A refused file is still a proper result: the child sends the reason through the pipe and
    // exits with 0, which lets the parent tell it from a crash.
    result.ok = result.error.empty();
    return result;
}

// One write may take only part of the bytes, so the loop goes on from where the last one stopped;
// a call interrupted by a signal is repeated.
bool write_all(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The one string shared by set_assimp_reader_program and reader_path. As a local static it is
// built on first use, whatever the order in which other static objects start.
std::string& reader_program() {
    static std::string program;
    return program;
}

// The program to start as the reader: the one set, or this program itself.
std::string reader_path() {
    if (!reader_program().empty()) return reader_program();
    char path[4096];
    // readlink adds no terminating null, so the string is built from the returned length. A
    // failure gives an empty path, which read_with_assimp reports as ENOENT.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// Ends when the last write end of the pipe is closed. A read error also ends it, with the bytes so
// far; decode_assimp_result then refuses a result cut short.
std::vector<uint8_t> read_all(int fd) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// For a status other than a plain exit with 0. SIGALRM comes from the alarm set in
// assimp_reader_main, so it is reported as a time limit and not as a crash.
std::string why_child_ended(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        return sig == SIGALRM ? "assimp took too long over it" : "assimp failed on it (" + std::string(strsignal(sig)) + ")";
    }
    return "assimp failed on it (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

}  // namespace

// Formats the converter reads itself are refused here even if assimp knows them, so the two
// readers do not compete for an ending.
bool assimp_reads(const std::string& ending) {
    const std::string low = lower_case(ending);
    if (low.size() < 2 || low[0] != '.' || is_own_ending(low)) return false;
    Assimp::Importer importer;
    return importer.IsExtensionSupported(low);
}

std::string assimp_endings() {
    Assimp::Importer importer;
    aiString list;
    importer.GetExtensionList(list);
    std::string text, endings = list.C_Str();  // "*.3ds;*.dae;..."
    size_t at = 0;
    // Cuts the list at its semicolons and drops each leading star: "*.3ds;*.dae" becomes ".3ds
    // .dae". The last entry has no semicolon and ends with the text.
    while (at < endings.size()) {
        size_t end = endings.find(';', at);
        if (end == std::string::npos) end = endings.size();
        std::string ending = lower_case(endings.substr(at, end - at));
        if (ending.rfind("*", 0) == 0) ending.erase(0, 1);
        if (!ending.empty() && !is_own_ending(ending)) text += (text.empty() ? "" : " ") + ending;
        at = end + 1;
    }
    return text;
}

int assimp_reader_main(const char* path) {
    // Set before any work on the file; the unhandled signal ends the process even if the library
    // is stuck in a loop.
    alarm(ASSIMP_SECONDS);
    // The result goes to standard output as it was given; what assimp itself prints
    // (its failed assertions) goes nowhere.
    const int out = dup(STDOUT_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    if (out < 0 || quiet < 0) return 1;
    // The pipe was duplicated to out beforehand, because this call closes the old standard output.
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    close(quiet);
    // The status says whether the result was delivered, not whether the file could be read.
    return write_all(out, encode_assimp_result(import_in_child(path))) ? 0 : 1;
}

void set_assimp_reader_program(const std::string& program) { reader_program() = program; }

SourceMesh read_with_assimp(const std::string& path, std::vector<std::string>& warnings) {
    int fds[2];
    if (pipe(fds) != 0) fail_file(path, "cannot start assimp: " + std::string(std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in the order added: the write end becomes standard output first,
    // and then both original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const std::string program = reader_path();
    // argv needs writable characters, hence the copies; they and program must live until
    // posix_spawn has returned.
    std::string option = ASSIMP_READER_OPTION, file = path;
    char* const argv[] = {const_cast<char*>(program.c_str()), option.data(), file.data(), nullptr};
    pid_t child = -1;
    // posix_spawn returns its error number instead of setting errno, so spawned goes to strerror
    // directly.
    const int spawned = program.empty() ? ENOENT : posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Must precede read_all: while this process holds a write end, the pipe never reports its end.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        fail_file(path, "cannot start assimp: " + std::string(std::strerror(spawned)));
    }
    // Read before waiting: a pipe holds a limited amount, so a child with a large mesh would block
    // in write while this process waited for its exit.
    const std::vector<uint8_t> bytes = read_all(fds[0]);
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Looked at before the bytes, so that a crash or timeout is named as such and not as an
    // unsound mesh.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail_file(path, "cannot be read: " + why_child_ended(status));
    AssimpResult result;
    if (!decode_assimp_result(bytes, result)) fail_file(path, "cannot be read: assimp gave back no sound mesh");
    if (!result.ok) fail_file(path, "assimp cannot read it: " + result.error);
    if (!result.note.empty()) warnings.push_back(path + ": " + result.note);
    // A member of a local is not moved on return by itself; without std::move the whole mesh would
    // be copied.
    return std::move(result.mesh);
}
