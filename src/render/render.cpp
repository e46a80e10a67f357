// The render pipeline: projection, visibility, the cached depth list and the time
// read-out, with the results of the plain pipeline in reference_render.cpp pixel for
// pixel. The arithmetic runs in double with exactness guards (fast_geometry.cpp), the
// list is ordered by a stable radix sort on its float keys (depth_sort.cpp), and the
// faces are drawn by the fast rasterisers of platform/face_raster.h; the painter's
// order, face after face, is the plain one.
#include "render/render.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "gfx/gfx.h"
#include "platform/clock.h"
#include "platform/face_raster.h"
#include "platform/heap.h"
#include "platform/screen.h"
#include "render/depth_sort.h"
#include "render/face.h"
#include "render/fast_geometry.h"
#include "render/view.h"
#include "ui/dialogs.h"
#include "ui/ui_state.h"

namespace {

// A face of the depth list ready to draw, see DrawRecords.
struct alignas(16) FaceRecord {
    int32_t lanes[4];
};
constexpr int OUTSIDE_RECORD = -1;

// Working room kept from one render to the next, so that a frame allocates nothing
// once the largest scene has been drawn. It holds no state: every render overwrites
// what it reads.
struct Scratch {
    std::vector<SortEntry> sort;
    std::vector<uint8_t> visible;
    std::vector<FaceRecord> records;  // per face of the scene, see DrawRecords
    std::vector<int32_t> first_face;  // per body, its first face's place in records
};

// Which faces of the scene the depth list holds, one byte each, and the list they were
// taken from: its rebuild count, array and length (see listed_faces).
struct ListedFaces {
    std::vector<uint8_t> marks;
    uint32_t rebuilds = 0;
    const SortEntry* entries = nullptr;
    int32_t count = -1;
};

Scratch scratch;
ListedFaces list_marks;

// A rectangle of the screen, empty while left > right.
struct DrawnBox {
    int left = 1, top = 1, right = 0, bottom = 0;

    bool empty() const { return left > right || top > bottom; }
    void add(int l, int t, int r, int b) {
        if (empty()) {
            *this = DrawnBox{l, t, r, b};
            return;
        }
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    DrawnBox within(const WorkArea& wa) const {
        DrawnBox c{std::max<int>(left, wa.left), std::max<int>(top, wa.top), std::min<int>(right, wa.right),
                   std::min<int>(bottom, wa.bottom)};
        return c.empty() ? DrawnBox{} : c;
    }
};

// The work area as the last render left it: the background everywhere outside the
// boxes.
// It says so only while the screen's change count is the one it was taken at (nothing
// has been drawn since) and the work area and background are those it was taken with;
// then the next clear need set only the box, which gives the same pixels as setting
// all of the work area. In Movie Maker a frame thereby clears what the frame before it
// drew rather than the whole work area.
struct LeftPicture {
    bool valid = false;
    uint32_t changes = 0;
    WorkArea area{};
    int16_t background = 0;
    DrawnBox boxes[2];  // the faces' and the time's, apart: together they would take in much more

    bool holds() const {
        const WorkArea& wa = ui_state.work_area;
        return valid && changes == screen.changes && area.left == wa.left && area.top == wa.top &&
               area.right == wa.right && area.bottom == wa.bottom && background == ui_state.colors.background;
    }
};

LeftPicture left_picture;

// What holds() promises, checked in debug builds (the sanitizer run of the tests goes
// through every command): outside the boxes the work area is the background. A drawing
// that leaves the change count alone shows here.
[[maybe_unused]] bool background_outside_boxes(const LeftPicture& l) {
    const WorkArea& wa = l.area;
    const auto in = [](const DrawnBox& b, int x, int y) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; };
    for (int y = std::max<int>(wa.top, 0); y <= std::min<int>(wa.bottom, SCREEN_HEIGHT - 1); ++y) {
        for (int x = std::max<int>(wa.left, 0); x <= std::min<int>(wa.right, SCREEN_WIDTH - 1); ++x) {
            if (screen.pixels[y][x] != (l.background & 15) && !in(l.boxes[0], x, y) && !in(l.boxes[1], x, y)) return false;
        }
    }
    return true;
}

// What the render under way has drawn since it cleared the work area. Every face it
// draws has all its corners in the work area (FaceDrawer::inside) and all its pixels,
// filled or outlined, within the box of its corners.
struct FrameDrawing {
    bool cleared = false;
    DrawnBox faces, time;
};

FrameDrawing frame_drawing;

// A screen point's x and y as the low and high halves of a 32-bit lane.
inline int point_bits(const ScreenPoint* p) {
    int v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The corners of a face as draw_face gathers them, packed for screen_tiny_face: a
// triangle repeats its first corner, which changes neither the work-area test nor the
// pixels.
[[gnu::always_inline]] inline __m128i packed_face(const Body& body, const Face& face) {
    int16_t k[4];
    std::memcpy(k, &face.corners, sizeof k);
    const ScreenPoint* p = body.screen_points;
    const int last = face.corner_count == 4 ? k[3] : k[0];
    return _mm_set_epi32(point_bits(p + last), point_bits(p + k[2]), point_bits(p + k[1]), point_bits(p + k[0]));
}

// The work area and the line style, read once for a run of faces.
struct FaceDrawer {
    __m128i low, high;  // (left, top) and (right, bottom) in every lane
    int tiny_style;     // screen_tiny_line_style(), or -1 when the work area leaves the screen

    FaceDrawer() {
        const WorkArea& wa = ui_state.work_area;
        low = _mm_set1_epi32(static_cast<int>(static_cast<uint16_t>(wa.left) | static_cast<uint32_t>(wa.top) << 16));
        high = _mm_set1_epi32(static_cast<int>(static_cast<uint16_t>(wa.right) | static_cast<uint32_t>(wa.bottom) << 16));
        const bool on_screen = wa.left >= 0 && wa.top >= 0 && wa.right < SCREEN_WIDTH && wa.bottom < SCREEN_HEIGHT;
        tiny_style = on_screen ? screen_tiny_line_style() : -1;
    }

    // False when draw_face draws nothing: a corner outside the work area, or a corner
    // count no sound body has.
    bool inside(const Face& face, __m128i corners) const {
        if (face.corner_count != 3 && face.corner_count != 4) return false;
        const __m128i out = _mm_or_si128(_mm_cmplt_epi16(corners, low), _mm_cmpgt_epi16(corners, high));
        return _mm_movemask_epi8(out) == 0;
    }
};

// A run of draw_face calls in one style. gfx_fill_poly and gfx_draw_poly set the
// screen's colour (and fill colour) before each face; the inline path takes them as
// arguments instead, and finish() leaves the screen's colours as the last drawn face
// left them. The other paths read the screen's colours, so they are set first.
template <int Style>
class FaceRun {
public:
    static constexpr bool fill = Style != Outline;

    FaceRun() {
        const ColorScheme& colors = ui_state.colors;
        ink_ = static_cast<uint8_t>((Style == FillFaceColor ? 4 : colors.line) & 15);
        ink_bytes_ = _mm_set1_epi8(static_cast<char>(ink_));
        paint_ = static_cast<uint8_t>(colors.background & 15);
    }

    // Inlined into the loops over the faces: most faces take the short inline path.
    [[gnu::always_inline]] void draw(const Body& body, const Face& face) {
        const __m128i corners = packed_face(body, face);
        if (!drawer_.inside(face, corners)) return;
        const uint8_t paint = Style == FillFaceColor ? static_cast<uint8_t>(face.color & 15) : paint_;
        drawn_ = true;
        last_paint_ = paint;
        note_corners(corners);
        if (drawer_.tiny_style < 0) {
            draw_general(body, face, paint);
            return;
        }
        if (!screen_tiny_face<fill>(corners, drawer_.tiny_style, ink_bytes_, paint)) draw_larger(corners, face.corner_count, paint);
    }

    // draw() with the face's record (see DrawRecords) in place of its corners.
    [[gnu::always_inline]] void draw_record(const Face& face, __m128i record) {
        if (_mm_cvtsi128_si32(record) == OUTSIDE_RECORD) return;
        const uint8_t paint = Style == FillFaceColor ? static_cast<uint8_t>(_mm_extract_epi16(record, 0) >> 11) : paint_;
        const __m128i corners = _mm_and_si128(record, _mm_set_epi32(-1, -1, -1, 0xFFFF07FF));
        drawn_ = true;
        last_paint_ = paint;
        note_corners(corners);
        if (!screen_tiny_face<fill>(corners, drawer_.tiny_style, ink_bytes_, paint)) draw_larger(corners, face.corner_count, paint);
    }

    void finish() const {
        if (!drawn_) return;
        set_colors(last_paint_);
        // The corners' box over the four lanes of x | y << 16.
        const __m128i low = lanes_min_epi16(low_), high = lanes_max_epi16(high_);
        frame_drawing.faces.add(lane_x(low), lane_y(low), lane_x(high), lane_y(high));
    }

private:
    void note_corners(__m128i corners) {
        low_ = _mm_min_epi16(low_, corners);
        high_ = _mm_max_epi16(high_, corners);
    }

    static FaceCorners corners_of(const Body& body, const Face& face) {
        FaceCorners c{face.corner_count, {}, {}};
        for (int i = 0; i < c.n; ++i) {
            const ScreenPoint s = body.screen_points[face.corners[i]];
            c.x[i] = s.x;
            c.y[i] = s.y;
        }
        return c;
    }

    [[gnu::noinline]] void draw_general(const Body& body, const Face& face, uint8_t paint) const {
        set_colors(paint);
        if constexpr (fill) screen_fill_face(corners_of(body, face));
        else screen_outline_face(corners_of(body, face));
    }

    // A face inside the work area, which lies on the screen, in copy mode (as
    // tiny_style >= 0 says), that screen_tiny_face did not take.
    [[gnu::noinline]] void draw_larger(__m128i corners, int n, uint8_t paint) const {
        set_colors(paint);
        if constexpr (fill) screen_fill_face_past_tiny(corners, n);
        else screen_outline_face_past_tiny(corners, n);
    }

    void set_colors(uint8_t paint) const {
        screen_set_color(ink_);
        if constexpr (fill) screen_set_fill_color(paint);
    }

    FaceDrawer drawer_;
    __m128i low_ = _mm_set1_epi16(INT16_MAX), high_ = _mm_set1_epi16(INT16_MIN);  // the drawn corners' bounds
    __m128i ink_bytes_;  // ink_ in every byte
    uint8_t ink_, paint_;
    uint8_t last_paint_ = 0;
    bool drawn_ = false;
};

// f(k) for every k below n with flags[k] == wanted, where each flag is 0 or 1. A mesh's
// faces come in runs of one flag, so eight of the other flag are passed over at once.
template <class F>
[[gnu::always_inline]] inline void for_each_flagged(const uint8_t* flags, int32_t n, uint8_t wanted, F f) {
    const uint64_t none = wanted != 0 ? 0 : 0x0101010101010101ull;  // eight of the other flag
    const auto eight_passed_over = [&](int32_t k) {
        uint64_t eight;
        std::memcpy(&eight, flags + k, sizeof eight);
        return eight == none;
    };
    for (int32_t k = 0; k < n;) {
        if (k + 8 <= n && eight_passed_over(k)) {
            k += 8;
            continue;
        }
        if (flags[k] == wanted) f(k);
        ++k;
    }
}

// The records of the faces in the depth list, written as the list is built, or for a
// kept list as each body is projected: the
// corners packed as for screen_tiny_face, with the colour in bits 11-14 of the first x,
// or OUTSIDE_RECORD for a face draw_face leaves out (a corner outside the work area).
// A record is read by the draw that follows in the same render, from the same screen
// points, work area and faces. Used only while the work area lies on the screen, so
// that every corner of a drawn face has x below 640 and y below 480 and the colour bits
// and the marker (its y would be -1) cannot be corners.
class DrawRecords {
public:
    explicit DrawRecords(const BodyTable& table) {
        first.resize(static_cast<size_t>(table.body_count));
        int32_t total = 0;
        for (int16_t j = 0; j < table.body_count; ++j) {
            first[static_cast<size_t>(j)] = total;
            total += table.bodies[j].face_count;
        }
        if (records.size() < static_cast<size_t>(total)) records.resize(static_cast<size_t>(total));
    }

    // The records of the listed faces of one body, its n entries from listed on.
    void write(const Body& body, int16_t body_index, const SortEntry* listed, int32_t n) {
        FaceRecord* out = records.data() + first[static_cast<size_t>(body_index)];
        for (int32_t i = 0; i < n; ++i) write_one(body, listed[i].face_index, out);
    }

    // The same for the faces of one body that listed_faces marks.
    void write_marked(const Body& body, int16_t body_index, const uint8_t* marks) {
        const int32_t from = first[static_cast<size_t>(body_index)];
        FaceRecord* out = records.data() + from;
        for_each_flagged(marks + from, body.face_count, 1, [&](int32_t k) { write_one(body, static_cast<int16_t>(k), out); });
    }

    // Per face of the scene, 1 where one of the count entries holds it.
    void mark(const SortEntry* entries, int32_t count, std::vector<uint8_t>& marks) const {
        marks.assign(records.size(), 0);
        for (int32_t i = 0; i < count; ++i) {
            assert(static_cast<size_t>(place(entries[i])) < marks.size());  // the list is the scene's
            marks[static_cast<size_t>(place(entries[i]))] = 1;
        }
    }

    const FaceRecord* address(const SortEntry& e) const { return &records[static_cast<size_t>(place(e))]; }
    __m128i of(const SortEntry& e) const { return _mm_load_si128(reinterpret_cast<const __m128i*>(address(e))); }

private:
    int32_t place(const SortEntry& e) const { return first[static_cast<size_t>(e.body_index)] + e.face_index; }

    void write_one(const Body& body, int16_t k, FaceRecord* out) const {
        const Face& face = body.faces[k];
        const __m128i corners = packed_face(body, face);
        const __m128i record = drawer.inside(face, corners)
                                   ? _mm_or_si128(corners, _mm_cvtsi32_si128((face.color & 15) << 11))
                                   : _mm_set1_epi32(OUTSIDE_RECORD);
        _mm_store_si128(reinterpret_cast<__m128i*>(&out[k]), record);
    }

    FaceDrawer drawer;
    std::vector<FaceRecord>& records = scratch.records;
    std::vector<int32_t>& first = scratch.first_face;
};

// Room for a depth list of total entries. When the held array has that size already
// it is kept: freeing it and taking a block of the same size would change nothing but
// its address, as the budget is the same before and after and the request cannot
// exceed it. Otherwise the old array is freed and a new one taken, as the definition
// says; nullptr when the heap cannot hold it.
SortEntry* depth_list_room(int64_t total) {
    RenderState& rs = render_state;
    const size_t bytes = static_cast<size_t>(total) * sizeof(SortEntry);
    if (rs.sort_entries != nullptr && bytes != 0 && heap_block_size(rs.sort_entries) == bytes) return rs.sort_entries;
    heap_free(rs.sort_entries);
    rs.sort_entries = static_cast<SortEntry*>(heap_alloc(bytes));
    return rs.sort_entries;
}

void project_all() {
    BodyTable& table = scene_state.table;
    for (int16_t j = 0; j < table.body_count; ++j) project_body_fast(table.bodies[j]);
}

// Rebuilds the list of visible faces from far to near; false when the heap cannot
// hold it. With projecting, each body is also projected just before its faces are
// listed, while its vertices are at hand (the listing does not read screen points, so
// this gives the same points and list as projecting every body first).
bool rebuild_depth_list(bool projecting, DrawRecords* records) {
    BodyTable& table = scene_state.table;
    int64_t total = 0;
    for (int16_t j = 0; j < table.body_count; ++j) total += table.bodies[j].face_count;
    RenderState& rs = render_state;
    rs.sort_count = 0;
    SortEntry* entries = depth_list_room(total);
    if (entries == nullptr) {
        if (projecting) project_all();
        return false;
    }
    int32_t count = 0;
    for (int16_t j = 0; j < table.body_count; ++j) {
        if (projecting) project_body_fast(table.bodies[j]);
        const int32_t listed = append_visible_faces(table.bodies[j], j, entries + count);
        if (records != nullptr) records->write(table.bodies[j], j, entries + count, listed);
        count += listed;
    }
    sort_far_to_near(entries, count, scratch.sort);
    list_marks.count = -1;  // the marks are of the list before
    rs.sort_count = count;
    ++rs.sort_rebuilds;
    return true;
}

// The faces of body whose visibility (0 or 1 each) is visible, in array order.
template <int Style>
void draw_faces(const Body& body, const uint8_t* visibility, uint8_t visible) {
    FaceRun<Style> run;
    for_each_flagged(visibility, body.face_count, visible, [&](int32_t k) { run.draw(body, body.faces[k]); });
    run.finish();
}

void draw_all_faces(const Body& body) {
    FaceRun<Outline> run;
    for (int16_t k = 0; k < body.face_count; ++k) run.draw(body, body.faces[k]);
    run.finish();
}

// The depth list visits the faces of all bodies in depth order, so nearly every face
// and its corners are a cache miss: they are fetched some faces ahead, the face first
// and its corners once the face has arrived. The distances suit a memory that takes
// as long as some thirty faces' drawing to answer. Prefetches change no result.
constexpr int32_t FACE_AHEAD = 32;
constexpr int32_t POINTS_AHEAD = 16;
constexpr int32_t RECORD_AHEAD = 32;

inline void prefetch_face(const Body* bodies, const SortEntry& e) {
    __builtin_prefetch(bodies[e.body_index].faces + e.face_index);
}

// The first and third corners: the second and fourth lie beside them in a generated
// mesh's rows of vertices.
inline void prefetch_points(const Body* bodies, const SortEntry& e) {
    const Body& body = bodies[e.body_index];
    const Face& face = body.faces[e.face_index];
    __builtin_prefetch(body.screen_points + static_cast<uint16_t>(face.corners[0]));
    __builtin_prefetch(body.screen_points + static_cast<uint16_t>(face.corners[2]));
}

template <int Style>
void draw_depth_list(const DrawRecords* records) {
    const RenderState& rs = render_state;
    FaceRun<Style> run;
    const Body* bodies = scene_state.table.bodies;
    const SortEntry* entries = rs.sort_entries;
    const int32_t count = rs.sort_count;
    if (records != nullptr) {
        for (int32_t i = 0; i < count; ++i) {
            if (i + RECORD_AHEAD < count) __builtin_prefetch(records->address(entries[i + RECORD_AHEAD]));
            const SortEntry& e = entries[i];
            run.draw_record(bodies[e.body_index].faces[e.face_index], records->of(e));
        }
    } else {
        for (int32_t i = 0; i < count; ++i) {
            if (i + FACE_AHEAD < count) prefetch_face(bodies, entries[i + FACE_AHEAD]);
            if (i + POINTS_AHEAD < count) prefetch_points(bodies, entries[i + POINTS_AHEAD]);
            const SortEntry& e = entries[i];
            const Body& body = bodies[e.body_index];
            run.draw(body, body.faces[e.face_index]);
        }
    }
    run.finish();
}

}  // namespace

// gfx_bar over the work area in the background, with the faster bar of the same pixels,
// and only over what the last render drew when the rest is known to be background.
void clear_work_area() {
    const WorkArea& wa = ui_state.work_area;
    screen_set_fill_color(ui_state.colors.background);
    if (!left_picture.holds()) {
        screen_bar_fast(wa.left, wa.top, wa.right, wa.bottom);
    } else {
        assert(background_outside_boxes(left_picture));
        for (const DrawnBox& b : left_picture.boxes) {
            if (!b.empty()) screen_bar_fast(b.left, b.top, b.right, b.bottom);
        }
    }
    left_picture = LeftPicture{true, screen.changes, wa, ui_state.colors.background, {}};
    frame_drawing = FrameDrawing{true, {}, {}};
}

void draw_render_time(uint32_t ticks) {
    const WorkArea& wa = ui_state.work_area;
    char text[24];
    *std::to_chars(text, text + sizeof text - 1, static_cast<unsigned long long>(ticks) * 55ull).ptr = '\0';
    gfx_text_style(GFX_FONT_BITMAP, ui_state.colors.line);
    const auto draw = [](int x, int y, const char* t) {
        gfx_text(static_cast<int16_t>(x), static_cast<int16_t>(y), t);
        frame_drawing.time.add(x, y, x + gfx_text_width(t) - 1, y + gfx_text_height(t) - 1);
    };
    draw(wa.right - 80, wa.bottom - 30, text);
    draw(wa.right - 35, wa.bottom - 30, "ms");
}

namespace {

// Per face of the scene, 1 where the depth list holds it, taken once for each list:
// a rebuild here drops the marks, and a list that another pipeline rebuilt is told by
// its rebuild count, array and length.
const uint8_t* listed_faces(const DrawRecords& records) {
    const RenderState& rs = render_state;
    ListedFaces& l = list_marks;
    if (l.rebuilds != rs.sort_rebuilds || l.entries != rs.sort_entries || l.count != rs.sort_count) {
        records.mark(rs.sort_entries, rs.sort_count, l.marks);
        l = ListedFaces{std::move(l.marks), rs.sort_rebuilds, rs.sort_entries, rs.sort_count};
    }
    return l.marks.data();
}

// The sorted pipeline; with projecting, it also projects the bodies: body by body as it
// lists their faces or writes their records, or every body first.
void sorted_pipeline(bool projecting) {
    RenderState& rs = render_state;
    // The list is drawn from records where the inline face path can draw them: a
    // rebuilt list's are written as it is built, a kept list's as each body is
    // projected.
    std::optional<DrawRecords> records;
    const bool recorded = FaceDrawer().tiny_style >= 0;
    if (rs.view.resort != 0) {
        if (recorded) records.emplace(scene_state.table);
        if (!rebuild_depth_list(projecting, records ? &*records : nullptr)) {
            message_box(300, 200, NO_SORT_SPACE_MESSAGE);
            return;
        }
    } else if (projecting && recorded) {
        records.emplace(scene_state.table);
        const uint8_t* marks = listed_faces(*records);
        BodyTable& table = scene_state.table;
        for (int16_t j = 0; j < table.body_count; ++j) {
            project_body_fast(table.bodies[j]);
            records->write_marked(table.bodies[j], j, marks);
        }
    } else if (projecting) {
        project_all();
    }
    rs.view.resort = 0;
    clear_work_area();
    const DrawRecords* r = records ? &*records : nullptr;
    if (rs.view.mode == RenderMode::Color) draw_depth_list<FillFaceColor>(r);
    else draw_depth_list<FillBackground>(r);
}

}  // namespace

void render_sorted() { sorted_pipeline(false); }

// face_visible is a function of the vertices alone, which no pass changes, so one
// evaluation per face serves both passes of DotLinesConvex.
void render_convex(const Body& body) {
    const RenderMode mode = render_state.view.mode;
    if (mode == RenderMode::AllLinesVisible) {
        draw_all_faces(body);
        return;
    }
    if (mode != RenderMode::DotLinesConvex && mode != RenderMode::WireFrameConvex && mode != RenderMode::ColorConvex) {
        return;
    }
    if (scratch.visible.size() < static_cast<size_t>(body.face_count)) scratch.visible.resize(body.face_count);
    uint8_t* visible = scratch.visible.data();
    faces_visible_fast(body, visible);
    if (mode == RenderMode::DotLinesConvex) {
        gfx_set_line_style(GFX_USER_LINE, 0x7070, 0, 7);
        draw_faces<Outline>(body, visible, 0);
        gfx_set_line_style(GFX_SOLID_LINE, 0, 0, 15);
    }
    if (mode == RenderMode::ColorConvex) draw_faces<FillFaceColor>(body, visible, 1);
    else draw_faces<Outline>(body, visible, 1);
}

void render_scene() {
    BodyTable& table = scene_state.table;
    if (table.body_count == 0) {
        message_box(300, 200, NO_OBJECT_MESSAGE);
        return;
    }
    // Projection writes only the body's own screen points and reads nothing the other
    // steps write. So each body is projected just before its own faces are looked at,
    // while its vertices are still in the cache: in the per-body modes right before it
    // is drawn, in the sorted modes as its faces are listed (the list is drawn only when
    // every body is done). The points, list and pictures are those of projecting every
    // body first.
    const uint32_t t0 = clock_ticks();
    frame_drawing = FrameDrawing{};
    const RenderMode mode = render_state.view.mode;
    if (mode == RenderMode::Color || mode == RenderMode::WireFrame) {
        sorted_pipeline(true);
    } else {
        clear_work_area();
        for (int16_t j = 0; j < table.body_count; ++j) {
            project_body_fast(table.bodies[j]);
            render_convex(table.bodies[j]);
        }
    }
    draw_render_time(clock_ticks() - t0);
    // Only a render that cleared the work area knows all that is in it; the part of
    // its drawing outside the work area (the time, in a small one) is not the clear's.
    if (frame_drawing.cleared) {
        const WorkArea& wa = ui_state.work_area;
        left_picture.changes = screen.changes;
        left_picture.boxes[0] = frame_drawing.faces.within(wa);
        left_picture.boxes[1] = frame_drawing.time.within(wa);
    }
}
