// The order of the depth list: a stable radix sort on the exact float keys.
#pragma once

#include <cstdint>
#include <vector>

#include "render/reference_render.h"

// Puts the entries in the order std::stable_sort with compare_depth gives them: the
// largest depth first, a NaN depth as infinity, equal depths in their list order.
// scratch is working room, grown when it is too small and otherwise reused.
void sort_far_to_near(SortEntry* entries, int32_t count, std::vector<SortEntry>& scratch);
