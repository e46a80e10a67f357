// Every other tool's format that Debian's assimp library reads: 3DS, COLLADA, glTF and
// GLB, FBX, OFF, 3MF, AMF, X3D and the rest of its list.
#pragma once

#include <string>
#include <vector>

#include "convert/mesh_model.h"

// Whether assimp reads files with this ending (".dae", any case).
bool assimp_reads(const std::string& ending);
// The endings assimp reads, without those the converter reads itself: ".3ds .ac ...".
std::string assimp_endings();

// The polygons of the file at path as assimp reads it: every mesh of every node with the
// node's transform applied, each node with meshes one piece, faces of three or more
// corners as the file has them (lines and points are passed over), a face's colour the
// nearest palette colour to the mean of its corners' vertex colours or else its
// material's diffuse colour (glTF's linear colours taken back to sRGB first). What the converter leaves out (textures, lights, cameras,
// animations, lines and points) is noted in one line of warnings.
// assimp runs in a process of its own, the reader program started with
// ASSIMP_READER_OPTION and the path: whatever it does with a hostile file, this process
// sees only a failure, named after the file in one line.
SourceMesh read_with_assimp(const std::string& path, std::vector<std::string>& warnings);

// The reader's side: reads the file with assimp and writes what it found to standard
// output for read_with_assimp; returns the exit status.
inline constexpr const char* ASSIMP_READER_OPTION = "--read-through-assimp";
int assimp_reader_main(const char* path);
// The program read_with_assimp starts: by default this program itself, whose main
// hands ASSIMP_READER_OPTION to assimp_reader_main (tests and fuzzers set the
// converter's).
void set_assimp_reader_program(const std::string& program);
