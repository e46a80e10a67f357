// The budgeted heap: everything the program takes "from the heap" (body arrays,
// pop-up images, the depth list, cursor images) comes from here.
#pragma once

#include <cstddef>

inline constexpr size_t HEAP_DEFAULT_BUDGET = 32u * 1024u * 1024u;

// A zero-filled block, or nullptr for a request of zero bytes or one over the
// remaining budget.
void* heap_alloc(size_t bytes);
void heap_free(void* block);  // nullptr is ignored
size_t heap_free_bytes();
size_t heap_block_size(const void* block);  // 0 for nullptr
size_t heap_live_blocks();

// Sets the budget and releases every block still held (used at program start).
void heap_reset(size_t budget = HEAP_DEFAULT_BUDGET);
