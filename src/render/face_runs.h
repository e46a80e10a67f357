// Drawing the render pipeline's faces in runs of one style: from their corners, or
// from the packed records that the sorted modes write as they list the faces.
#pragma once

#include <cstdint>
#include <vector>

#include "lanes/lanes.h"
#include "raster/face_raster.h"
#include "render/face.h"
#include "render/reference_render.h"
#include "render/render_state.h"
#include "render/view.h"
#include "scene/body_store.h"
#include "ui/ui_state.h"

// The work area and the line style, read once for a run of faces.
struct FaceDrawer {
    i32x4 low, high;  // (left, top) and (right, bottom) in every lane
    int tiny_style;     // screen_tiny_line_style(), or -1 when the work area leaves the screen

    // Inline, so that the loops that hold a drawer know all of it.
    FaceDrawer() {
        const WorkArea& wa = ui_state.work_area;
        low = splat_i32(static_cast<int>(static_cast<uint16_t>(wa.left) | static_cast<uint32_t>(wa.top) << 16));
        high = splat_i32(static_cast<int>(static_cast<uint16_t>(wa.right) | static_cast<uint32_t>(wa.bottom) << 16));
        const bool on_screen = wa.left >= 0 && wa.top >= 0 && wa.right < SCREEN_WIDTH && wa.bottom < SCREEN_HEIGHT;
        tiny_style = on_screen ? screen_tiny_line_style() : -1;
    }

    // False when draw_face draws nothing: a corner outside the work area, or a corner
    // count no sound body has.
    bool inside(const Face& face, i32x4 corners) const {
        if (face.corner_count != 3 && face.corner_count != 4) return false;
        const i32x4 out = or_bits(less_i16(corners, low), greater_i16(corners, high));
        return mask_of_i8(out) == 0;
    }
};

// A record is OUTSIDE_RECORD in its first lane for a face that draw_face leaves out.
inline constexpr int OUTSIDE_RECORD = -1;
// The bits of a record's first x that hold the face's colour (bits 11-14) and, in
// FOUR_CORNERS, whether it has four corners rather than three.
inline constexpr int RECORD_COLOR_SHIFT = 11;
inline constexpr int FOUR_CORNERS = 1 << 10;

// The records of the faces in the depth list, one per entry in render_state.caches.records,
// in the list's order, so that the draw reads them one after the other. They are
// written body by body once each body is projected, at the entries that
// render_state.caches.list_places gives its faces. A record holds the face's corners
// packed as for screen_tiny_face, with the colour and the corner count in the spare bits
// of the first x, or OUTSIDE_RECORD for a face that draw_face leaves out (a corner
// outside the work area). It is read by the draw that follows in the same render, from
// the same screen points, work area and faces. Used only while the work area lies on
// the screen (face_records_usable), so that every corner of a drawn face has x below
// 640 and y below 480 and neither the spare bits nor the marker (its y would be -1)
// can be corners.
class FaceRecords {
public:
    // Makes room for the records of the depth list, and takes the places of its entries
    // when the list is not the one they were taken for.
    FaceRecords(const BodyTable& table, const SortEntry* entries, int32_t count, uint32_t generation);

    // Writes the records of the listed faces of one projected body.
    void write(const Body& body, int16_t body_index);

    // The records in the list's order.
    const FaceRecord* ordered() const { return records_.data(); }

private:
    FaceDrawer drawer_;
    std::vector<FaceRecord>& records_ = render_state.caches.records;
    std::vector<int32_t>& first_ = render_state.caches.first_face;
    std::vector<int32_t>& places_ = render_state.caches.list_places;
};

// True when the faces can be drawn from records: the work area lies on the screen and
// the screen is in copy mode with a line style that screen_tiny_face draws.
bool face_records_usable();

// Draws the depth list from far to near, from its records where records is not null:
// Color fills the faces in their colours, WireFrame in the background.
void draw_depth_list(RenderMode mode, const FaceRecords* records);
// Draws the faces k of body whose visibility[k] (0 or 1 each) is visible, in array
// order, in style Outline or FillFaceColor.
void draw_faces_of_visibility(const Body& body, const uint8_t* visibility, uint8_t visible, FaceStyle style);
// Draws the outline of every face of the body.
void draw_every_outline(const Body& body);
