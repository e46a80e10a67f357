// Projection of a body's vertices in float and double lanes, with guards that hand
// the rare doubtful vertex to the extended-precision definition.
#pragma once

#include "scene/body_store.h"

// Writes the same screen points as project_body(body).
void project_body_fast(Body& body);
