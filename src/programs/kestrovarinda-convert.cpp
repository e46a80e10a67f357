// kestrovarinda-convert: scene files to and from OBJ, STL, PLY and glTF.
#include <cstdio>
#include <cstring>

#include "convert/assimp_format.h"
#include "convert/convert_cli.h"

int main(int argc, char** argv) {
    // The converter started anew to read one file through assimp.
    if (argc == 3 && std::strcmp(argv[1], ASSIMP_READER_OPTION) == 0) return assimp_reader_main(argv[2]);
    return convert_main(argc, argv, stdout, stderr);
}
