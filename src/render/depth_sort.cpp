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
#include <cstdint>
#include <cstring>
#include <utility>

#include "lanes/lanes.h"

namespace {

uint32_t far_first_key(float depth) {
    uint32_t u = std::bit_cast<uint32_t>(depth);
    const uint32_t magnitude = u & 0x7FFFFFFFu;
    u = magnitude > 0x7F800000u ? 0x7F800000u : magnitude == 0 ? 0 : u;  // NaN as +infinity, -0 as +0
    const uint32_t flip = static_cast<uint32_t>(static_cast<int32_t>(u) >> 31) | 0x80000000u;
    return ~(u ^ flip);
}

// The digits of the key, lowest first. Long lists take 12-bit digits (two passes cover
// the 23 bits in which the depths of one float exponent differ), short ones 8-bit
// digits, so that the counts do not outweigh the entries. A digit that is the same
// for every entry is not sorted on. When the keys' values above the second-last digit,
// key >> shift, span fewer numbers than that digit has buckets, the last digit is not
// sorted on either: the second-last digit is then key >> shift modulo the bucket
// count, which takes each value of the span to a bucket of its own, in the buckets'
// order turned round to start from the highest key's bucket. (The depths of a scene
// two float exponents wide make long lists take two passes instead of three.)
// A long list's buckets are more cache lines than the cache holds, and their next
// lines, written some entries later, are a miss each: they are fetched two lines
// ahead of each entry written.
struct LongList {
    static constexpr int prefetch_ahead = 128;  // bytes
    static constexpr int passes = 3;
    static constexpr int buckets = 1 << 12;
    static constexpr int shift[3] = {0, 12, 24};
    static constexpr int width[3] = {12, 12, 8};
};

struct ShortList {
    static constexpr int prefetch_ahead = 0;
    static constexpr int passes = 4;
    static constexpr int buckets = 1 << 8;
    static constexpr int shift[4] = {0, 8, 16, 24};
    static constexpr int width[4] = {8, 8, 8, 8};
};

constexpr int32_t LONG_FROM = 16384;

// Hints that the line bytes past at is to be written soon. The address may lie past
// the array, as a prefetch never faults, so it is formed as a number.
inline void prefetch_for_writing(const SortEntry* at, int bytes) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(at) + static_cast<uintptr_t>(bytes)), 1);
}

template <class L, int P>
uint32_t digit(uint32_t key) {
    return (key >> L::shift[P]) & ((1u << L::width[P]) - 1);
}

// f(std::integral_constant<int, P>{}) for every pass P in turn, each with its digit's
// shift and width as constants.
template <class L, class F>
void for_each_pass(F f) {
    [&]<int... P>(std::integer_sequence<int, P...>) { (f(std::integral_constant<int, P>{}), ...); }(
        std::make_integer_sequence<int, L::passes>{});
}

// The keys are types rather than function pointers, so that the loops call them inline.
struct FloatBits {
    uint32_t operator()(float depth) const { return std::bit_cast<uint32_t>(depth); }
};

// The general key, ascending as the depth falls, turned round for the descending sort.
struct NearerFirstKey {
    uint32_t operator()(float depth) const { return ~far_first_key(depth); }
};

template <class L>
using Counts = uint32_t[L::passes][L::buckets];

struct KeyRange {
    uint32_t low = UINT32_MAX, high = 0;
};

// Counts every digit and finds the smallest and largest key, in one reading; returns
// false (with counts unfinished) when a depth is a NaN or has its sign bit set, which
// the float's bits do not order.
template <class L, class Key>
bool count_digits(const SortEntry* entries, size_t n, Key key, Counts<L>& start, KeyRange& range, bool plain) {
    uint32_t odd = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t k = key(entries[i].depth);
        if (plain) odd |= (k >> 31) | ((k & 0x7FFFFFFFu) > 0x7F800000u);
        range.low = std::min(range.low, k);
        range.high = std::max(range.high, k);
        for_each_pass<L>([&](auto p) { ++start[p][digit<L, p>(k)]; });
    }
    return odd == 0;
}

// Replaces each count by the sum of the counts above it: where the bucket starts when
// the buckets are laid out from the highest digit down. Four buckets at a time, from
// the top: their sums from the right within the vector, then the running total added.
void starts_from_the_top(uint32_t* counts, int buckets) {
    i32x4 total = zero_i32();
    for (int b = buckets - 4; b >= 0; b -= 4) {
        uint32_t* at = counts + b;
        const i32x4 c = load128(at);
        i32x4 above = add_i32(c, bytes_down<4>(c));
        above = add_i32(above, bytes_down<8>(above));  // lane k: counts k..3
        store128(at, add_i32(sub_i32(above, c), total));
        total = add_i32(total, shuffle_i32<0, 0, 0, 0>(above));
    }
}

// Does the same with the buckets turned round: from bucket top down to 0, then from
// the last down to top + 1.
void starts_from_bucket(uint32_t* counts, int buckets, uint32_t top) {
    uint32_t sum = 0;
    for (int i = 0; i < buckets; ++i) {
        uint32_t& c = counts[(top - static_cast<uint32_t>(i)) & static_cast<uint32_t>(buckets - 1)];
        sum += std::exchange(c, sum);
    }
}

// Sorts stably by descending keys, one pass a digit: the buckets are laid out from
// the highest digit down.
template <class L, class Key>
void scatter_passes(SortEntry* entries, size_t n, std::vector<SortEntry>& scratch, Key key, Counts<L>& start,
                    const KeyRange& range) {
    if (scratch.size() < n) scratch.resize(n);
    SortEntry* from = entries;
    SortEntry* to = scratch.data();
    const uint32_t first_key = key(entries[0].depth);
    constexpr int last = L::passes - 1, folding = L::passes - 2;
    const bool folded = digit<L, last>(range.low) != digit<L, last>(range.high) &&
                        (range.high >> L::shift[folding]) - (range.low >> L::shift[folding]) < (1u << L::width[folding]);
    for_each_pass<L>([&](auto p) {
        if (p == last && folded) return;  // the pass before has sorted on it
        uint32_t* const starts = start[p];
        if (starts[digit<L, p>(first_key)] == n) return;  // one bucket holds them all
        if (p == folding && folded) starts_from_bucket(starts, 1 << L::width[p], digit<L, p>(range.high));
        else starts_from_the_top(starts, 1 << L::width[p]);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t at = starts[digit<L, p>(key(from[i].depth))]++;
            to[at] = from[i];
            if constexpr (L::prefetch_ahead != 0) prefetch_for_writing(to + at, L::prefetch_ahead);
        }
        std::swap(from, to);
    });
    if (from != entries) std::memcpy(entries, from, sizeof(SortEntry) * n);
}

// Depths that are all numbers of positive sign, as every sum of squares is, are
// ordered by the float's own bits, which then serve as the key; any other list takes
// the general key.
template <class L>
void sort_list(SortEntry* entries, size_t n, std::vector<SortEntry>& scratch) {
    Counts<L> start = {};
    KeyRange range;
    if (count_digits<L>(entries, n, FloatBits{}, start, range, true)) {
        scatter_passes<L>(entries, n, scratch, FloatBits{}, start, range);
        return;
    }
    std::memset(start, 0, sizeof start);
    range = KeyRange{};
    count_digits<L>(entries, n, NearerFirstKey{}, start, range, false);
    scatter_passes<L>(entries, n, scratch, NearerFirstKey{}, start, range);
}

}  // namespace

void sort_far_to_near(SortEntry* entries, int32_t count, std::vector<SortEntry>& scratch) {
    if (count < 2) return;
    if (count >= LONG_FROM) sort_list<LongList>(entries, static_cast<size_t>(count), scratch);
    else sort_list<ShortList>(entries, static_cast<size_t>(count), scratch);
}
