// Screenshots on request: the indexed screen saved under a new numbered name.
#pragma once

#include <string>

// Writes the screen as the first kestrovarinda-NNNN.png (from 0001) that does not
// exist yet in the folder. An existing file is never overwritten, and the file
// appears complete: it is written under a temporary name first. Returns the path
// written, or an empty string when the folder cannot take a picture.
std::string write_numbered_screenshot(const std::string& folder = ".");
