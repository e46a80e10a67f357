// The installed backend. Until one is installed there is no keyboard: a read fails loudly.
#include "platform/backend.h"

#include <stdexcept>

namespace {

void nothing() {}
void no_keyboard() { throw std::logic_error("no backend installed: the keyboard cannot be read"); }
uint32_t no_ticks() { return 0; }

const Backend no_backend = {nothing, nothing, no_keyboard, nothing, no_ticks};
const Backend* installed = &no_backend;

}  // namespace

void backend_install(const Backend* b) { installed = b != nullptr ? b : &no_backend; }

const Backend& backend() { return *installed; }
