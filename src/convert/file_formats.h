// The formats the converter reads and writes, told by the endings of file names, and
// the axis that points up in each.
#pragma once

#include <string>

enum class FileFormat {
    Native,   // .3d, the program's own scenes
    Obj,      // .obj
    Stl,      // .stl
    Ply,      // .ply
    Gltf,     // .gltf, read through assimp, written with its buffer embedded
    Glb,      // .glb, read through assimp
    Other,    // any other ending assimp reads; never written
    Unknown,  // neither the converter nor assimp reads it
};

// The format a file's ending names, ignoring case.
FileFormat format_of(const std::string& path);
bool is_writable(FileFormat format);
bool read_through_assimp(FileFormat format);

// The file's ending with its dot, or "" for none.
std::string ending_of(const std::string& path);
// text with its capitals A to Z made small.
std::string lower_case(std::string text);
// An ending (small letters, with its dot) of the formats the converter parses itself.
bool is_own_ending(const std::string& ending);
// The lists the messages and the help give: ".3d .obj .stl .ply ..." read (with
// assimp's) and written.
std::string read_endings();
std::string written_endings();

enum class UpAxis { Y, Z };
// +Y for OBJ, glTF and what assimp turns upright itself (COLLADA by its up_axis, 3DS
// from its z-up, FBX, X3D and the rest); +Z for STL, PLY, 3MF, AMF and OFF, as the
// slicers, CAD programs and modelling languages that write them use.
UpAxis usual_up_axis(const std::string& path);
