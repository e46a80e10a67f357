// Drawing the render pipeline's faces in runs of one style. Most faces take the inline
// path of screen_tiny_face; the others go to the fast rasterisers of face_raster.h.
// Every face is drawn as draw_face draws it, and the painter's order is the caller's.
#include "render/face_runs.h"

#include <cassert>
#include <climits>
#include <cstring>

#include "platform/screen.h"
#include "raster/face_raster.h"
#include "render/known_background.h"
#include "ui/ui_state.h"

namespace {

// Returns a screen point's x and y as the low and high halves of a 32-bit lane.
inline int point_bits(const ScreenPoint* p) {
    int v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Packs the corners of a face as draw_face gathers them, for screen_tiny_face: a
// triangle repeats its first corner, which changes neither the work-area test nor the
// pixels.
[[gnu::always_inline]] inline i32x4 packed_face(const Body& body, const Face& face) {
    int16_t k[4];
    std::memcpy(k, &face.corners, sizeof k);
    const ScreenPoint* p = body.screen_points;
    const int last = face.corner_count == 4 ? k[3] : k[0];
    const int32_t c0 = point_bits(p + k[0]), c1 = point_bits(p + k[1]), c2 = point_bits(p + k[2]);
    return make_i32(c0, c1, c2, point_bits(p + last));
}

// Calls f(k) for every k below n with flags[k] == wanted, where each flag is 0 or 1. A
// mesh's faces come in runs of one flag, so eight of the other flag are passed over at
// once.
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
        ink_bytes_ = splat_i8(static_cast<char>(ink_));
        paint_ = static_cast<uint8_t>(colors.background & 15);
    }

    // Draws one face from its corners. Inlined into the loops over the faces: most
    // faces take the short inline path.
    [[gnu::always_inline]] void draw(const Body& body, const Face& face) {
        const i32x4 corners = packed_face(body, face);
        if (!drawer_.inside(face, corners)) return;
        const uint8_t paint = Style == FillFaceColor ? static_cast<uint8_t>(face.color & 15) : paint_;
        drawn_ = true;
        last_paint_ = paint;
        note_corners(corners);
        if (drawer_.tiny_style < 0) {
            draw_unpacked(body, face, paint);
            return;
        }
        if (!screen_tiny_face<fill>(corners, drawer_.tiny_style, ink_bytes_, paint)) draw_packed(corners, face.corner_count, paint);
    }

    // Draws one face from its record (see FaceRecords), as draw() would.
    [[gnu::always_inline]] void draw_record(i32x4 record) {
        const int first = lane0_i32(record);
        if (first == OUTSIDE_RECORD) return;
        const uint8_t paint = Style == FillFaceColor ? static_cast<uint8_t>((first >> RECORD_COLOR_SHIFT) & 15) : paint_;
        const i32x4 corners = and_bits(record, make_i32(~((15 << RECORD_COLOR_SHIFT) | FOUR_CORNERS), -1, -1, -1));
        drawn_ = true;
        last_paint_ = paint;
        note_corners(corners);
        if (!screen_tiny_face<fill>(corners, drawer_.tiny_style, ink_bytes_, paint)) {
            draw_packed(corners, (first & FOUR_CORNERS) != 0 ? 4 : 3, paint);
        }
    }

    // Leaves the screen's colours as the last face set them and adds the run's corner
    // box to the render's box of faces.
    void finish() const {
        if (!drawn_) return;
        set_colors(last_paint_);
        // The corners' box over the four lanes of x | y << 16.
        const i32x4 low = min_i16_of_lanes(low_), high = max_i16_of_lanes(high_);
        frame_boxes_add_faces(lane_x(low), lane_y(low), lane_x(high), lane_y(high));
    }

private:
    void note_corners(i32x4 corners) {
        low_ = min_i16(low_, corners);
        high_ = max_i16(high_, corners);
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

    // Draws a face where the work area leaves the screen or the line style is one
    // screen_tiny_face does not draw (tiny_style < 0), from its corners.
    [[gnu::noinline]] void draw_unpacked(const Body& body, const Face& face, uint8_t paint) const {
        set_colors(paint);
        if constexpr (fill) screen_fill_face(corners_of(body, face));
        else screen_outline_face(corners_of(body, face));
    }

    // Draws a face inside the work area, which lies on the screen, in copy mode (as
    // tiny_style >= 0 says), that screen_tiny_face did not take.
    [[gnu::noinline]] void draw_packed(i32x4 corners, int n, uint8_t paint) const {
        set_colors(paint);
        if constexpr (fill) screen_fill_packed_face(corners, n);
        else screen_outline_packed_face(corners, n);
    }

    void set_colors(uint8_t paint) const {
        screen_set_color(ink_);
        if constexpr (fill) screen_set_fill_color(paint);
    }

    FaceDrawer drawer_;
    i32x4 low_ = splat_i16(INT16_MAX), high_ = splat_i16(INT16_MIN);  // the drawn corners' bounds
    i32x4 ink_bytes_;  // ink_ in every byte
    uint8_t ink_, paint_;
    uint8_t last_paint_ = 0;
    bool drawn_ = false;
};

// The depth list visits the faces of all bodies in depth order, so without records
// nearly every face and its corners are a cache miss: they are fetched some faces
// ahead, the face first and its corners once the face has arrived. The distances suit
// a memory that takes as long as some thirty faces' drawing to answer. Prefetches
// change no result.
constexpr int32_t FACE_AHEAD = 32;
constexpr int32_t POINTS_AHEAD = 16;

inline void prefetch_face(const Body* bodies, const SortEntry& e) {
    __builtin_prefetch(bodies[e.body_index].faces + e.face_index);
}

// Fetches the first and third corners: the second and fourth lie beside them in a
// generated mesh's rows of vertices.
inline void prefetch_points(const Body* bodies, const SortEntry& e) {
    const Body& body = bodies[e.body_index];
    const Face& face = body.faces[e.face_index];
    __builtin_prefetch(body.screen_points + static_cast<uint16_t>(face.corners[0]));
    __builtin_prefetch(body.screen_points + static_cast<uint16_t>(face.corners[2]));
}

// Writes the record of the face to out. Inlined into the loop over a body's faces.
[[gnu::always_inline]] inline void write_record(const FaceDrawer& drawer, const Body& body, const Face& face, FaceRecord* out) {
    const i32x4 corners = packed_face(body, face);
    const int spare = (face.color & 15) << RECORD_COLOR_SHIFT | (face.corner_count == 4 ? FOUR_CORNERS : 0);
    const i32x4 record = drawer.inside(face, corners) ? or_bits(corners, from_i32(spare))
                                                        : splat_i32(OUTSIDE_RECORD);
    store128_aligned(out, record);
}

// Calls f(k, place) for every face k below n whose place in the list is not -1. The
// listed faces of a mesh come in runs, so eight unlisted ones are passed over at once.
template <class F>
[[gnu::always_inline]] inline void for_each_placed(const int32_t* places, int32_t n, F f) {
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const i32x4 low = load128(places + k);
        const i32x4 high = load128(places + k + 4);
        if (mask_of_f32(as_f32(and_bits(low, high))) == 15) continue;  // all eight -1
        for (int32_t j = k; j < k + 8; ++j) {
            if (places[j] >= 0) f(j, places[j]);
        }
    }
    for (; k < n; ++k) {
        if (places[k] >= 0) f(k, places[k]);
    }
}

template <int Style>
void draw_list_in(const FaceRecords* records) {
    const RenderState& rs = render_state;
    FaceRun<Style> run;
    const Body* bodies = scene_state.table.bodies;
    const SortEntry* entries = rs.sort_entries;
    const int32_t count = rs.sort_count;
    if (records != nullptr) {
        const FaceRecord* ordered = records->ordered();
        for (int32_t i = 0; i < count; ++i) run.draw_record(load128_aligned(ordered + i));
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

template <int Style, uint8_t Visible>
void draw_flagged_in(const Body& body, const uint8_t* visibility) {
    FaceRun<Style> run;
    for_each_flagged(visibility, body.face_count, Visible, [&](int32_t k) { run.draw(body, body.faces[k]); });
    run.finish();
}

}  // namespace

FaceRecords::FaceRecords(const BodyTable& table, const SortEntry* entries, int32_t count, uint32_t generation) {
    first_.resize(static_cast<size_t>(table.body_count));
    int32_t total = 0;
    for (int16_t j = 0; j < table.body_count; ++j) {
        first_[static_cast<size_t>(j)] = total;
        total += table.bodies[j].face_count;
    }
    if (records_.size() < static_cast<size_t>(count)) records_.resize(static_cast<size_t>(count));
    RenderCaches& caches = render_state.caches;
    if (caches.places_generation == static_cast<int64_t>(generation)) return;
    places_.assign(static_cast<size_t>(total), -1);
    for (int32_t i = 0; i < count; ++i) {
        const size_t face = static_cast<size_t>(first_[static_cast<size_t>(entries[i].body_index)] + entries[i].face_index);
        assert(face < places_.size());  // the list is the scene's
        places_[face] = i;
    }
    caches.places_generation = generation;
}

void FaceRecords::write(const Body& body, int16_t body_index) {
    FaceRecord* out = records_.data();
    const int32_t* places = places_.data() + first_[static_cast<size_t>(body_index)];
    const int32_t n = body.face_count;
    for_each_placed(places, n, [&](int32_t k, int32_t place) {
        // The entries lie scattered over the list: each is fetched sixteen faces ahead.
        if (k + 16 < n && places[k + 16] >= 0) __builtin_prefetch(out + places[k + 16], 1);
        write_record(drawer_, body, body.faces[k], out + place);
    });
}

bool face_records_usable() { return FaceDrawer().tiny_style >= 0; }

void draw_depth_list(RenderMode mode, const FaceRecords* records) {
    if (mode == RenderMode::Color) draw_list_in<FillFaceColor>(records);
    else draw_list_in<FillBackground>(records);
}

void draw_faces_of_visibility(const Body& body, const uint8_t* visibility, uint8_t visible, FaceStyle style) {
    // Each pair of flag and style has a loop of its own, with both as constants: a
    // flag read at run time made the frame of Color Convex a twelfth slower.
    if (style == FillFaceColor && visible != 0) draw_flagged_in<FillFaceColor, 1>(body, visibility);
    else if (style == FillFaceColor) draw_flagged_in<FillFaceColor, 0>(body, visibility);
    else if (visible != 0) draw_flagged_in<Outline, 1>(body, visibility);
    else draw_flagged_in<Outline, 0>(body, visibility);
}

void draw_every_outline(const Body& body) {
    FaceRun<Outline> run;
    for (int16_t k = 0; k < body.face_count; ++k) run.draw(body, body.faces[k]);
    run.finish();
}
