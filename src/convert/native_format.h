// The program's own scene files, read with every check of the body store's invariants
// and written through the program's record codec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/mesh_model.h"

// Every body of the file, or a failure naming the byte where the file goes wrong: a
// wrong magic, a negative count or one of more than MAX_BODIES bodies, counts outside
// the limits of a body, a corner count other than 3 or 4, a corner outside its body, or
// an end before the last announced record. Bytes after the last body are ignored, as
// the program's Load ignores them. Colours are kept as they are.
MeshScene read_native(const std::vector<uint8_t>& bytes, const std::string& name);
std::vector<uint8_t> write_native(const MeshScene& scene);
