// Wavefront material libraries: the palette written beside an OBJ file, and the
// diffuse colours read from other tools' libraries.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// The materials of the libraries an OBJ file names.
struct MaterialColors {
    std::set<std::string> defined;
    // The nearest palette colour to the diffuse colour (Kd) of each material that has
    // one; a spectral or CIE XYZ Kd counts as none.
    std::map<std::string, uint8_t> colors;
};

// Adds the materials of a library. Fails on a malformed number or a newmtl without a
// name.
void read_mtl(const std::vector<uint8_t>& bytes, const std::string& name, MaterialColors& materials);

// The name of material colour c: "c0" to "c15".
std::string palette_material_name(uint8_t color);
// A library of the 16 palette colours as materials c0 to c15.
std::string write_palette_mtl();
