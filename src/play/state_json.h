// The @state line: the program's state as one line of JSON.
#pragma once

#include <string>

// Body counts, the view, the work area, the menu, the colours, the free heap and the
// number of blocks held on it, in that order, with no spaces. Floats are written with %.9g so that they read back to
// the same value; a NaN or an infinity, which JSON cannot hold, is written as null.
std::string state_json();
