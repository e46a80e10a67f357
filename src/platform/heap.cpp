// The budgeted heap: zero-filled blocks, a fixed budget and a free figure.
#include "platform/heap.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Every block carries a header that links it into the list of live blocks, so that
// a reset can give everything back.
struct alignas(16) BlockHeader {
    BlockHeader* prev;
    BlockHeader* next;
    size_t size;
};

struct HeapState {
    size_t budget = HEAP_DEFAULT_BUDGET;
    size_t used = 0;
    size_t live = 0;
    BlockHeader* first = nullptr;
    size_t requests = 0;
    HeapFailure failure = HeapFailure::Off;
    size_t fail_at = 0;
};

HeapState heap;

BlockHeader* header_of(const void* block) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block))) - 1;
}

// Counts the request and tells whether the test switch refuses it.
bool refused_by_switch() {
    const size_t n = ++heap.requests;
    switch (heap.failure) {
    case HeapFailure::Only: return n == heap.fail_at;
    case HeapFailure::FromThenOn: return n >= heap.fail_at;
    default: return false;
    }
}

}  // namespace

void* heap_alloc(size_t bytes) {
    if (refused_by_switch()) return nullptr;
    if (bytes == 0 || bytes > heap.budget - heap.used) return nullptr;
    auto* h = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + bytes + HEAP_BLOCK_SLACK));
    if (h == nullptr) return nullptr;
    h->size = bytes;
    h->next = heap.first;
    if (heap.first != nullptr) heap.first->prev = h;
    heap.first = h;
    heap.used += bytes;
    ++heap.live;
    return h + 1;
}

void heap_free(void* block) {
    if (block == nullptr) return;
    BlockHeader* h = header_of(block);
    if (h->prev != nullptr) h->prev->next = h->next;
    else heap.first = h->next;
    if (h->next != nullptr) h->next->prev = h->prev;
    heap.used -= h->size;
    --heap.live;
    std::free(h);
}

size_t heap_free_bytes() { return heap.budget - heap.used; }

size_t heap_block_size(const void* block) { return block == nullptr ? 0 : header_of(block)->size; }

size_t heap_live_blocks() { return heap.live; }

void heap_reset(size_t budget) {
    while (heap.first != nullptr) heap_free(heap.first + 1);
    heap.budget = budget;
    heap.used = 0;
    heap.requests = 0;
}

void heap_fail(HeapFailure mode, size_t n) {
    heap.failure = mode;
    heap.fail_at = mode == HeapFailure::Off ? 0 : n;
}

size_t heap_request_count() { return heap.requests; }
