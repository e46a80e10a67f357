// Screenshots on request: the indexed screen saved under a new numbered name.
#pragma once

#include <string>

// Writes the screen as the first kestrovarinda-NNNN.png (from 0001) that does not
// exist yet in the folder. An existing file or link is never written, and the file
// appears complete: it is written as a new temporary file first. Returns the path
// written, or an empty string when the folder cannot take a picture.
std::string write_numbered_screenshot(const std::string& folder = ".");
// The same, with the reason of a failure in why.
std::string write_numbered_screenshot(const std::string& folder, std::string& why);

// The writer of the screen as SVG, which the program above the window supplies;
// without one, write_numbered_svg fails.
using SvgScreenWriter = bool (*)(const std::string& path, std::string& why);
void set_svg_screen_writer(SvgScreenWriter writer);
// As write_numbered_screenshot, as kestrovarinda-NNNN.svg.
std::string write_numbered_svg(const std::string& folder, std::string& why);

// Claims the first kestrovarinda-NNNN<extension> (from 0001) that does not exist yet
// in the folder by creating it empty, so that no other file, even from another
// program, can get the same name. Returns its path, or an empty string when the
// folder cannot take a file.
std::string claim_numbered_file(const std::string& folder, const char* extension);
// The same, with the reason of a failure in why.
std::string claim_numbered_file(const std::string& folder, const char* extension, std::string& why);
