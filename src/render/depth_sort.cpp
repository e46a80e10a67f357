// The order of the depth list: a stable least-significant-digit radix sort.
//
// compare_depth orders by the depth with NaN taken as infinity, larger first, and
// treats -0 and +0 as equal. The key below maps each depth to an unsigned number that
// grows exactly as the depth falls, with the same ties: the float's bits turned into
// an order-preserving integer (the usual sign flip) and complemented. A stable sort on
// that key is then the stable sort with compare_depth, tie for tie.
#include "render/depth_sort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

uint32_t far_first_key(float depth) {
    uint32_t u = std::isnan(depth) ? 0x7F800000u : std::bit_cast<uint32_t>(depth);
    if ((u & 0x7FFFFFFFu) == 0) u = 0;  // -0 ties with +0
    const uint32_t ordered = (u & 0x80000000u) != 0 ? ~u : (u | 0x80000000u);
    return ~ordered;
}

constexpr int MAX_DIGIT_BITS = 12;

// One stable counting pass on the digit (key - low) >> shift.
void scatter_by_digit(const SortEntry* from, SortEntry* to, int32_t count, uint32_t low, int shift, int bits) {
    uint32_t start[1 << MAX_DIGIT_BITS];
    const uint32_t buckets = 1u << bits, mask = buckets - 1;
    std::fill(start, start + buckets, 0u);
    for (int32_t i = 0; i < count; ++i) ++start[((far_first_key(from[i].depth) - low) >> shift) & mask];
    uint32_t sum = 0;
    for (uint32_t d = 0; d < buckets; ++d) {
        const uint32_t n = start[d];
        start[d] = sum;
        sum += n;
    }
    for (int32_t i = 0; i < count; ++i) to[start[((far_first_key(from[i].depth) - low) >> shift) & mask]++] = from[i];
}

}  // namespace

void sort_far_to_near(SortEntry* entries, int32_t count, std::vector<SortEntry>& scratch) {
    if (count < 2) return;
    uint32_t low = UINT32_MAX, high = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t k = far_first_key(entries[i].depth);
        low = std::min(low, k);
        high = std::max(high, k);
    }
    if (low == high) return;  // all tied: the list order stands
    // Only the bits in which the keys differ are sorted on; small lists take small
    // digits, so that clearing the counts does not outweigh the entries.
    const int bits = std::bit_width(high - low);
    const int widest = count < 8192 ? 8 : MAX_DIGIT_BITS;
    const int passes = (bits + widest - 1) / widest;
    const int digit = (bits + passes - 1) / passes;
    if (scratch.size() < static_cast<size_t>(count)) scratch.resize(static_cast<size_t>(count));
    SortEntry* from = entries;
    SortEntry* to = scratch.data();
    for (int p = 0; p < passes; ++p) {
        scatter_by_digit(from, to, count, low, p * digit, std::min(digit, bits - p * digit));
        std::swap(from, to);
    }
    if (from != entries) std::memcpy(entries, from, sizeof(SortEntry) * static_cast<size_t>(count));
}
