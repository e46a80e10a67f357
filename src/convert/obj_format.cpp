// Reading and writing Wavefront OBJ files.
#include "convert/obj_format.h"

#include <map>
#include <set>

#include "convert/convert_error.h"
#include "convert/mtl_format.h"
#include "convert/text_scan.h"

namespace {

// Statements of the OBJ format that hold nothing this program keeps.
const std::set<std::string_view> PASSED_OVER = {
    "vt", "vn", "vp", "l", "p", "s", "mg", "cstype", "deg", "bmat", "step", "curv", "curv2", "surf", "parm",
    "trim", "hole", "scrv", "sp", "end", "con", "bevel", "c_interp", "d_interp", "lod", "shadow_obj",
    "trace_obj", "ctech", "stech", "maplib", "usemap", "call", "csh", "res"};

// Reads a file in one pass and settles what may refer forward afterwards. Each line goes through
// statement(), which fills mesh_ and notes the material of each polygon; vertex indices ahead of
// their vertices and material colours are resolved only after the last line. An object serves for
// one read, since read() moves mesh_ out.
class ObjReader {
public:
    ObjReader(const std::vector<uint8_t>& bytes, const std::string& name, const LibraryLoader& load,
              std::vector<std::string>& warnings)
        : lines_(bytes.data(), bytes.size(), name), load_(load), warnings_(warnings) {
        lines_.join_continued_lines();
    }

    SourceMesh read();

private:
    void statement();
    void vertex();
    void face();
    uint32_t corner(std::string_view word);
    void use_material();
    void library();
    // Names the line being read, so it suits only warnings raised during the pass; apply_colors
    // builds its own from material_lines_.
    void warn(const std::string& what) {
        warnings_.push_back(lines_.name() + ":" + std::to_string(lines_.line_number()) + ": warning: " + what);
    }
    void check_late_references();
    void apply_colors();

    TextLines lines_;
    // Held by reference, like warnings_, so both must outlive the reader.
    const LibraryLoader& load_;
    std::vector<std::string>& warnings_;
    std::vector<std::string_view> words_;
    SourceMesh mesh_;
    std::vector<uint32_t> corners_;
    // A positive index beyond the vertices read so far, with its line: checked at the end.
    std::vector<std::pair<size_t, int64_t>> late_references_;
    // The material of each polygon, by number; materials_ holds the names.
    std::vector<uint32_t> polygon_material_;
    std::map<std::string, uint32_t> material_numbers_;
    std::vector<std::string> materials_;
    // The line of the first usemtl for each entry of materials_, kept for warnings given after the
    // pass.
    std::vector<size_t> material_lines_;
    // Faces before the first usemtl keep this value, and with it the default colour, without a
    // warning.
    uint32_t current_material_ = NO_MATERIAL;
    MaterialColors materials_found_;
    bool library_missing_ = false;
    std::set<std::string> unknown_statements_;
    static constexpr uint32_t NO_MATERIAL = UINT32_MAX;
};

SourceMesh ObjReader::read() {
    while (lines_.next()) {
        split_words(lines_.line(), words_);
        if (!words_.empty() && words_[0][0] != '#') statement();
    }
    // Both steps need the whole file: vertices may follow the faces that use them, and an mtllib
    // may follow its usemtl.
    check_late_references();
    apply_colors();
    return std::move(mesh_);
}

// Separates an unknown but plausible statement, which only earns a warning, from data that is not
// OBJ text, which fails. The letters are compared as plain ASCII, so the locale has no say.
// keyword must not be empty, as its first character is read at once.
bool is_word(std::string_view keyword) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(keyword[0])) return false;
    for (char c : keyword) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

void ObjReader::statement() {
    const std::string_view keyword = words_[0];
    if (keyword == "v") {
        vertex();
    } else if (keyword == "f" || keyword == "fo") {
        face();
    } else if (keyword == "o" || keyword == "g") {
        // Only the piece changes here; the current material carries on into the new object or
        // group.
        start_piece(mesh_);
    } else if (keyword == "usemtl") {
        use_material();
    } else if (keyword == "mtllib") {
        library();
    } else if (PASSED_OVER.count(keyword) == 0) {
        if (!is_word(keyword)) lines_.fail(quoted(keyword) + " is not an OBJ statement");
        // insert reports true only for a new keyword, so each unknown statement is warned about
        // once, at its first line.
        if (unknown_statements_.insert(std::string(keyword)).second) {
            warn("unknown statement " + quoted(keyword) + " passed over");
        }
    }
}

// "v x y z", with an optional w or, as some tools write, a colour after them.
void ObjReader::vertex() {
    // With the keyword, 4 to 8 words allow three to seven numbers. Those after the third are
    // dropped below, but a malformed one still fails.
    if (words_.size() < 4 || words_.size() > 8) lines_.fail("a vertex needs three coordinates");
    float xyz[3];
    for (size_t i = 1; i < words_.size(); ++i) {
        float value = 0;
        if (!parse_float(words_[i], value)) lines_.fail(bad_number(words_[i]));
        if (i <= 3) xyz[i - 1] = value;
    }
    // Keeps every position in the vertex list within the 32 bits of a corner index.
    if (mesh_.vertices.size() >= UINT32_MAX) lines_.fail("too many vertices");
    mesh_.vertices.push_back(Vertex{xyz[0], xyz[1], xyz[2]});
}

// "v", "v/vt", "v//vn" or "v/vt/vn": the vertex index counts from 1, or back from the
// last vertex read when negative.
uint32_t ObjReader::corner(std::string_view word) {
    const size_t slash = word.find('/');
    const std::string_view index_text = word.substr(0, slash);
    // Checks the texture and normal parts without keeping them. In "7//3" the first part is empty
    // and allowed, the second is 3. A word without a slash skips the loop, and index_text is then
    // the whole word.
    for (size_t at = slash; at != std::string_view::npos;) {
        const size_t next = word.find('/', at + 1);
        const std::string_view part = word.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
        int64_t ignored = 0;
        if (!part.empty() && !parse_integer(part, ignored)) lines_.fail("malformed index " + quoted(word));
        at = next;
    }
    int64_t index = 0;
    if (!parse_integer(index_text, index)) lines_.fail("malformed index " + quoted(word));
    const auto count = static_cast<int64_t>(mesh_.vertices.size());
    if (index == 0) lines_.fail("vertex index 0: OBJ counts vertices from 1");
    if (index < 0) {
        // Compared as count + index, since the negation of INT64_MIN does not exist.
        if (count + index < 0) {
            lines_.fail("vertex index " + std::to_string(index) + " reaches before the first vertex (" +
                        std::to_string(count) + " read so far)");
        }
        // With 8 vertices read, -1 gives 7 and -8 gives 0, while -9 has failed above. The result
        // is fixed now, so vertices read later do not shift it.
        return static_cast<uint32_t>(count + index);
    }
    // May point to a vertex further down the file, so it is noted rather than refused. The limit
    // below makes sure that index - 1 fits the cast.
    if (index > count) {
        if (index > int64_t{UINT32_MAX}) lines_.fail("vertex index " + std::to_string(index) + " out of range");
        late_references_.emplace_back(lines_.line_number(), index);
    }
    return static_cast<uint32_t>(index - 1);
}

void ObjReader::face() {
    if (words_.size() < 4) lines_.fail("a face needs at least three corners");
    corners_.clear();
    for (size_t i = 1; i < words_.size(); ++i) corners_.push_back(corner(words_[i]));
    // Every add_polygon here needs the push after it: polygon_material_ runs parallel to
    // mesh_.polygons, and apply_colors reads both by the same number. The colour given is
    // provisional.
    add_polygon(mesh_, corners_.data(), corners_.size(), DEFAULT_FACE_COLOR);
    polygon_material_.push_back(current_material_);
}

void ObjReader::use_material() {
    const std::string material(rest_after_word(lines_.line()));
    if (material.empty()) lines_.fail("usemtl without a name");
    // The number offered is the place the name takes in materials_ if it is new. Using red, blue
    // and red again gives 0, 1 and 0.
    const auto [slot, added] = material_numbers_.try_emplace(material, static_cast<uint32_t>(materials_.size()));
    if (added) {
        materials_.push_back(material);
        material_lines_.push_back(lines_.line_number());
    }
    current_material_ = slot->second;
}

// The library's name is the rest of the line, so that names with blanks work as the
// tools that write them mean them.
void ObjReader::library() {
    const std::string library(rest_after_word(lines_.line()));
    if (library.empty()) lines_.fail("mtllib without a file name");
    const MaterialLibrary found = load_(library);
    if (!found.found) {
        // Not a failure: reading goes on, and apply_colors then stays quiet about undefined
        // materials, as the missing library might have held them.
        library_missing_ = true;
        warn("material library " + quoted(library) + " not read (" + found.error + "): its faces get colour " +
             std::to_string(DEFAULT_FACE_COLOR));
        return;
    }
    // Messages about the library's content carry its own path, not the OBJ file's name.
    read_mtl(found.bytes, found.path, materials_found_);
}

void ObjReader::check_late_references() {
    const auto count = static_cast<int64_t>(mesh_.vertices.size());
    for (const auto& [line, index] : late_references_) {
        // Compared with the final count: an index of 9 noted when 8 vertices were read passes if a
        // ninth came later. Entries are in reading order, so the earliest bad reference is the one
        // reported.
        if (index > count) {
            fail_at_line(lines_.name(), line,
                         "vertex index " + std::to_string(index) + " beyond the file's " + std::to_string(count) +
                             " vertices");
        }
    }
}

// A material no library defines is worth a warning only when every library was read.
void ObjReader::apply_colors() {
    // Starts with the default, so every material that gets no colour below needs only its warning.
    std::vector<uint8_t> material_colors(materials_.size(), DEFAULT_FACE_COLOR);
    for (size_t m = 0; m < materials_.size(); ++m) {
        const auto found = materials_found_.colors.find(materials_[m]);
        if (found != materials_found_.colors.end()) {
            material_colors[m] = found->second;
            continue;
        }
        // A defined material without a colour is warned about even if some library is missing; an
        // undefined one only if none is.
        const bool defined = materials_found_.defined.count(materials_[m]) > 0;
        if (!defined && library_missing_) continue;
        const char* why = defined ? " has no diffuse colour" : " is in no material library";
        warnings_.push_back(lines_.name() + ":" + std::to_string(material_lines_[m]) + ": warning: material " +
                            quoted(materials_[m]) + why + ": its faces get colour " +
                            std::to_string(DEFAULT_FACE_COLOR));
    }
    for (size_t p = 0; p < mesh_.polygons.size(); ++p) {
        if (polygon_material_[p] != NO_MATERIAL) mesh_.polygons[p].color = material_colors[polygon_material_[p]];
    }
}

}  // namespace

SourceMesh read_obj(const std::vector<uint8_t>& bytes, const std::string& name, const LibraryLoader& load_library,
                    std::vector<std::string>& warnings) {
    ObjReader reader(bytes, name, load_library, warnings);
    return reader.read();
}

ObjText write_obj(const MeshScene& scene, const std::string& mtl_name, const std::string& heading) {
    ObjText text;
    text.mtl = write_palette_mtl();
    text.obj = "# " + heading + "\nmtllib " + mtl_name + "\n";
    // OBJ numbers vertices from 1 through the whole file, not per object, so this holds the number
    // of the current body's first vertex.
    size_t first_vertex = 1;
    for (size_t b = 0; b < scene.bodies.size(); ++b) {
        const MeshBody& body = scene.bodies[b];
        text.obj += "\no body_" + std::to_string(b) + "\n";
        for (const Vertex& v : body.vertices) {
            text.obj += "v ";
            append_float(text.obj, v.x);
            text.obj += ' ';
            append_float(text.obj, v.y);
            text.obj += ' ';
            append_float(text.obj, v.z);
            text.obj += '\n';
        }
        // No colour yet, so the first face written in each body is preceded by a usemtl, even if
        // the body before ended on the same colour.
        int current = -1;
        for (const Face& face : body.faces) {
            int16_t corners[4];
            const int count = face_outline(body, face, corners);
            // Passed over before current changes, so a face without area leaves no usemtl behind.
            if (count == 0) continue;
            // Keeps the name within c0 to c15: a face colour of 23 is written as c7.
            const int color = face.color & 15;
            if (color != current) text.obj += "usemtl " + palette_material_name(static_cast<uint8_t>(color)) + "\n";
            current = color;
            text.obj += 'f';
            for (int k = 0; k < count; ++k) {
                text.obj += ' ';
                // After a first body of 8 vertices first_vertex is 9, so corner 0 of the second
                // body is written as 9 and corner 7 as 16.
                text.obj += std::to_string(first_vertex + static_cast<size_t>(corners[k]));
            }
            text.obj += '\n';
        }
        // Adds all the body's vertices, including those no written face uses, because each of them
        // got a v line above.
        first_vertex += body.vertices.size();
    }
    return text;
}
