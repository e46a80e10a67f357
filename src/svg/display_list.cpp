// The display list of the picture now: appending, and dropping what is no longer seen.
#include "svg/display_list.h"

#include <algorithm>
#include <cstring>

#include "platform/font.h"
#include "platform/screen.h"

namespace {

// A rectangle saved by the program and not yet put back: the older ops inside it must stay.
struct LiveSave {
    const void* buffer;
    int16_t box[4];
    uint32_t seq;  // the first op drawn after the save
};

constexpr size_t MAX_LIVE_SAVES = 64;
// Ops taken out of the list keep their storage here for the next ones, so that the few
// ops of a frame (the frame itself, the time) allocate nothing.
constexpr size_t MAX_SPARE_OPS = 64;

struct DisplayState {
    std::vector<DrawOp> ops;
    std::vector<LiveSave> saves;
    std::vector<DrawOp> spare;
    size_t image_bytes = 0;
    uint32_t next_seq = 1;
    bool suspended = false;
    std::vector<DrawOp>* capture = nullptr;
};

DisplayState& state() {
    static DisplayState s;
    return s;
}

int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

void set_box(int16_t box[4], int left, int top, int right, int bottom) {
    box[0] = clamp16(std::min(left, right));
    box[1] = clamp16(std::min(top, bottom));
    box[2] = clamp16(std::max(left, right));
    box[3] = clamp16(std::max(top, bottom));
}

bool inside(const int16_t a[4], const int16_t b[4]) {
    return a[0] >= b[0] && a[1] >= b[1] && a[2] <= b[2] && a[3] <= b[3];
}

bool overlaps(const int16_t a[4], const int16_t b[4]) {
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

DrawOp new_op(DrawKind kind) {
    DisplayState& s = state();
    DrawOp op{};
    if (!s.spare.empty()) {
        op = std::move(s.spare.back());
        s.spare.pop_back();
        op.points.clear();
        op.text.clear();
        op.image.clear();
    }
    op.kind = kind;
    op.seq = 0;
    op.color = screen.color;
    op.fill = screen.fill_color;
    op.write_mode = static_cast<uint8_t>(screen.write_mode);
    op.font = static_cast<uint8_t>(screen.font);
    op.pattern = screen.line_pattern;
    return op;
}

// An op that a rectangle saved after it holds may show again when the rectangle is
// put back, so nothing drawn later may take it away.
bool held_by_save(const DrawOp& op) {
    for (const LiveSave& save : state().saves) {
        if (op.seq < save.seq && overlaps(op.box, save.box)) return true;
    }
    return false;
}

// Takes ops[from..] out of the list, their storage to the spares.
void retire(size_t from) {
    DisplayState& s = state();
    for (size_t i = from; i < s.ops.size(); ++i) {
        s.image_bytes -= s.ops[i].image.size();
        if (s.spare.size() < MAX_SPARE_OPS) s.spare.push_back(std::move(s.ops[i]));
    }
    s.ops.erase(s.ops.begin() + static_cast<long>(from), s.ops.end());
}

// Drops the ops from after on that lie wholly inside box and no saved rectangle holds,
// keeping the order of the others.
void drop_covered(const int16_t box[4], uint32_t after, size_t from = 0) {
    auto& ops = state().ops;
    size_t kept = from;
    for (size_t i = from; i < ops.size(); ++i) {
        if (ops[i].seq < after || !inside(ops[i].box, box) || held_by_save(ops[i])) {
            if (kept != i) std::swap(ops[kept], ops[i]);
            ++kept;
        }
    }
    retire(kept);
}

// The whole screen as one image op, in place of everything.
void collapse() {
    DisplayState& s = state();
    DrawOp op = new_op(DrawKind::Image);
    op.write_mode = PUT_COPY;
    op.points = {0, 0};
    set_box(op.box, 0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    op.image.resize(4 + SCREEN_WIDTH / 2 * SCREEN_HEIGHT);
    screen_get_image(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, op.image.data(), op.image.size());
    op.seq = s.next_seq++;
    s.ops.clear();
    s.saves.clear();
    s.image_bytes = op.image.size();
    s.ops.push_back(std::move(op));
}

bool same_xor(const DrawOp& a, const DrawOp& b) {
    const bool xor_a = a.kind == DrawKind::Image ? a.write_mode == PUT_XOR : a.write_mode == WRITE_XOR;
    return xor_a && a.kind == b.kind && a.write_mode == b.write_mode && a.color == b.color &&
           a.pattern == b.pattern && a.points == b.points && a.image == b.image;
}

bool is_xor(const DrawOp& op) {
    if (op.kind == DrawKind::Image) return op.write_mode == PUT_XOR;
    return op.kind != DrawKind::Text && op.kind != DrawKind::Pixel && op.kind != DrawKind::Bar &&
           op.kind != DrawKind::Frame && op.write_mode == WRITE_XOR;
}

// An XOR op drawn again undoes the first when only XOR ops touched its pixels since.
bool cancels_xor(const DrawOp& op) {
    if (!is_xor(op)) return false;
    auto& ops = state().ops;
    for (size_t i = ops.size(); i-- > 0;) {
        if (same_xor(ops[i], op)) {
            if (held_by_save(ops[i])) return false;
            std::rotate(ops.begin() + static_cast<long>(i), ops.begin() + static_cast<long>(i) + 1, ops.end());
            retire(ops.size() - 1);
            return true;
        }
        if (!is_xor(ops[i]) && overlaps(ops[i].box, op.box)) return false;
    }
    return false;
}

// An op drawn in copy mode on exactly the pixels of an earlier one hides it wholly:
// a text written again in the background colour to take it away, for instance.
constexpr size_t SAME_PIXELS_LOOKBACK = 32;

bool same_pixels(const DrawOp& a, const DrawOp& b) {
    return a.kind == b.kind && a.kind != DrawKind::Image && a.kind != DrawKind::Frame && a.points == b.points &&
           a.pattern == b.pattern && a.text == b.text && a.font == b.font && a.write_mode == WRITE_COPY &&
           b.write_mode == WRITE_COPY;
}

void drop_same_pixels(const DrawOp& op) {
    auto& ops = state().ops;
    const size_t stop = ops.size() > SAME_PIXELS_LOOKBACK ? ops.size() - SAME_PIXELS_LOOKBACK : 0;
    for (size_t i = ops.size(); i-- > stop;) {
        if (same_pixels(ops[i], op) && !held_by_save(ops[i])) {
            std::rotate(ops.begin() + static_cast<long>(i), ops.begin() + static_cast<long>(i) + 1, ops.end());
            retire(ops.size() - 1);
        }
    }
}

// Where a frame over box need look for ops to drop: from the last frame over the same
// box, which took away everything older inside it then.
size_t frame_search_start(const int16_t box[4]) {
    const auto& ops = state().ops;
    for (size_t i = ops.size(); i-- > 0;) {
        if (ops[i].kind != DrawKind::Frame) continue;
        const bool same = std::equal(box, box + 4, ops[i].box);
        return same ? i : 0;
    }
    return 0;
}

// While a render draws, its ops are not kept (the frame op stands for them), unless a
// capture takes every op: the call is left before any op is made.
bool ignored() {
    const DisplayState& s = state();
    return s.suspended && s.capture == nullptr;
}

bool opaque(const DrawOp& op) {
    return op.kind == DrawKind::Bar || op.kind == DrawKind::Frame ||
           (op.kind == DrawKind::Image && op.write_mode == PUT_COPY);
}

void append(DrawOp op) {
    DisplayState& s = state();
    if (s.capture != nullptr) {
        s.capture->push_back(std::move(op));
        return;
    }
    op.seq = s.next_seq++;
    if (cancels_xor(op)) return;
    if (opaque(op)) drop_covered(op.box, 0, op.kind == DrawKind::Frame ? frame_search_start(op.box) : 0);
    else drop_same_pixels(op);
    if (s.ops.size() >= MAX_DISPLAY_OPS || s.image_bytes + op.image.size() > MAX_DISPLAY_BYTES) {
        collapse();
        return;
    }
    s.image_bytes += op.image.size();
    s.ops.push_back(std::move(op));
}

}  // namespace

const std::vector<DrawOp>& display_list() { return state().ops; }

void display_list_reset() {
    DisplayState& s = state();
    if (s.capture != nullptr) return;
    s.ops.clear();
    s.saves.clear();
    s.image_bytes = 0;
}

void display_record_pixel(int x, int y, int color) {
    if (ignored()) return;
    DrawOp op = new_op(DrawKind::Pixel);
    op.color = static_cast<uint8_t>(color & 15);
    op.points = {clamp16(x), clamp16(y)};
    set_box(op.box, x, y, x, y);
    append(std::move(op));
}

void display_record_line(int x1, int y1, int x2, int y2) {
    if (ignored()) return;
    DrawOp op = new_op(DrawKind::Line);
    op.points = {clamp16(x1), clamp16(y1), clamp16(x2), clamp16(y2)};
    set_box(op.box, x1, y1, x2, y2);
    append(std::move(op));
}

void display_record_bar(int left, int top, int right, int bottom) {
    if (ignored()) return;
    DrawOp op = new_op(DrawKind::Bar);
    if (!screen_clip_bar(left, top, right, bottom)) return;
    op.points = {clamp16(left), clamp16(top), clamp16(right), clamp16(bottom)};
    set_box(op.box, left, top, right, bottom);
    if (left == 0 && top == 0 && right == SCREEN_WIDTH - 1 && bottom == SCREEN_HEIGHT - 1 &&
        state().saves.empty() && state().capture == nullptr) {
        display_list_reset();
    }
    append(std::move(op));
}

void display_record_rect(int left, int top, int right, int bottom) {
    if (ignored()) return;
    DrawOp op = new_op(DrawKind::Rect);
    op.points = {clamp16(left), clamp16(top), clamp16(right), clamp16(bottom)};
    set_box(op.box, left, top, right, bottom);
    append(std::move(op));
}

void display_record_poly(bool filled, int n, const int16_t* points) {
    if (ignored()) return;
    if (n <= 0 || points == nullptr) return;
    DrawOp op = new_op(filled ? DrawKind::FillPoly : DrawKind::DrawPoly);
    op.points.assign(points, points + 2 * n);
    int l = points[0], t = points[1], r = l, b = t;
    for (int i = 1; i < n; ++i) {
        l = std::min<int>(l, points[2 * i]);
        r = std::max<int>(r, points[2 * i]);
        t = std::min<int>(t, points[2 * i + 1]);
        b = std::max<int>(b, points[2 * i + 1]);
    }
    set_box(op.box, l, t, r, b);
    append(std::move(op));
}

void display_text_box(int font, int x, int y, const char* text, int16_t box[4]) {
    const int w = font_text_width(font, text);
    const int h = font == FONT_STROKED ? 10 : 8;
    set_box(box, x, y, x + std::max(w, 1) - 1, y + h - 1);
}

void display_record_text(int x, int y, const char* text) {
    if (ignored()) return;
    if (text == nullptr || *text == '\0') return;
    DrawOp op = new_op(DrawKind::Text);
    op.write_mode = WRITE_COPY;
    op.points = {clamp16(x), clamp16(y)};
    op.text = text;
    display_text_box(op.font, x, y, text, op.box);
    append(std::move(op));
}

void display_record_get_image(int left, int top, int right, int bottom, const void* image, size_t) {
    DisplayState& s = state();
    if (s.capture != nullptr || s.suspended || image == nullptr) return;
    std::erase_if(s.saves, [&](const LiveSave& save) { return save.buffer == image; });
    if (s.saves.size() >= MAX_LIVE_SAVES) s.saves.erase(s.saves.begin());
    LiveSave save{image, {}, s.next_seq};
    set_box(save.box, left, top, right, bottom);
    s.saves.push_back(save);
}

void display_record_put_image(int x, int y, const void* image, size_t capacity, int operation) {
    if (ignored()) return;
    if (image == nullptr || capacity < 4) return;
    DisplayState& s = state();
    const auto* bytes = static_cast<const uint8_t*>(image);
    const int w = bytes[0] | (bytes[1] << 8), h = bytes[2] | (bytes[3] << 8);
    if (w == 0 || h == 0) return;
    DrawOp op = new_op(DrawKind::Image);
    op.write_mode = static_cast<uint8_t>(operation);
    op.points = {clamp16(x), clamp16(y)};
    set_box(op.box, x, y, x + w - 1, y + h - 1);
    const auto save = std::find_if(s.saves.begin(), s.saves.end(), [&](const LiveSave& v) {
        return v.buffer == image && v.box[0] == op.box[0] && v.box[1] == op.box[1] && v.box[2] == op.box[2] &&
               v.box[3] == op.box[3];
    });
    if (operation == PUT_COPY && save != s.saves.end() && s.capture == nullptr) {
        // What was drawn over the rectangle since it was saved is gone; when nothing
        // drawn since reaches into it, the older ops show exactly what comes back.
        const uint32_t since = save->seq;
        s.saves.erase(save);
        drop_covered(op.box, since);
        const bool reached = std::any_of(s.ops.begin(), s.ops.end(), [&](const DrawOp& o) {
            return o.seq >= since && overlaps(o.box, op.box);
        });
        if (!reached) return;
    }
    op.image.assign(bytes, bytes + std::min(capacity, 4 + static_cast<size_t>((w + 1) / 2) * h));
    append(std::move(op));
}

void display_frame_begin() { state().suspended = true; }

void display_frame_end(int left, int top, int right, int bottom) {
    state().suspended = false;
    DrawOp op = new_op(DrawKind::Frame);
    op.points = {clamp16(left), clamp16(top), clamp16(right), clamp16(bottom)};
    set_box(op.box, left, top, right, bottom);
    append(std::move(op));
}

void display_capture(std::vector<DrawOp>* target) { state().capture = target; }
