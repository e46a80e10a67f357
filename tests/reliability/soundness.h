// The invariants that hold after any run of the program, however it was fed and
// whatever the heap refused: checked by the tests and by the key-stream fuzz target.
#pragma once

#include <cstddef>
#include <string>

// Each check returns an empty text when everything holds, and otherwise names the
// first thing that is broken.

// Every live body: counts within the limits of body_alloc, arrays of exactly the size
// of the counts, faces of 3 or 4 corners that all lie inside the body.
std::string check_body_table();
// A depth list that the next sorted render will use as it is names only live faces.
std::string check_depth_list();
// The pop-up stack and the input line's cursor stay inside their arrays.
std::string check_ui_state();
// All three.
std::string check_program_state();

// What a run holds on the heap for as long as the program runs: the two cursor
// images and the depth list, each counted only where it was made.
size_t lasting_blocks();
// Gives back what a run that was cut short may still hold (the open pop-ups and
// every body), then checks that exactly the lasting blocks remain on the heap.
std::string release_and_check_heap();
