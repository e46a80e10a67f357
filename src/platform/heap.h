// The budgeted heap: everything the program takes "from the heap" (body arrays,
// pop-up images, the depth list, cursor images) comes from here.
#pragma once

#include <cstddef>

inline constexpr size_t HEAP_DEFAULT_BUDGET = 32u * 1024u * 1024u;

// Past the end of every block lie this many more readable bytes, outside the budget:
// vector code may load a whole register over a block's last record and use only the
// record's part.
inline constexpr size_t HEAP_BLOCK_SLACK = 16;

// A zero-filled block, or nullptr for a request of zero bytes or one over the
// remaining budget.
void* heap_alloc(size_t bytes);
void heap_free(void* block);  // nullptr is ignored
size_t heap_free_bytes();
size_t heap_block_size(const void* block);  // 0 for nullptr
size_t heap_live_blocks();

// Sets the budget and releases every block still held (used at program start). The
// request count starts again from zero; an armed failure stays armed.
void heap_reset(size_t budget = HEAP_DEFAULT_BUDGET);

// The test switch: a chosen request fails as if the budget were used up, so that
// tests can reach the out-of-memory path behind every request. Requests are counted
// from the last heap_reset, the first being number 1; every call of heap_alloc counts,
// the refused ones too.
enum class HeapFailure { Off, Only, FromThenOn };
// Only: request n fails and the others are served. FromThenOn: every request from
// number n on fails. There is no request 0: Only with n = 0 refuses nothing, and
// FromThenOn with n = 0 refuses everything, as from request 1.
void heap_fail(HeapFailure mode, size_t n = 0);
// The requests made since the last heap_reset.
size_t heap_request_count();
