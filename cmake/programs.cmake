# The three programs of the native build, each started from its short main in
# src/programs/: kestrovarinda (the window), kestrovarinda-play (headless, on a script of
# keys) and kestrovarinda-convert (scene files to and from other 3D tools' files).

# ---- The window ----------------------------------------------------------------------
# Its command line, which the tests read too, and its run in the SDL window.
add_library(kv_window_app STATIC src/app/window_command_line.cpp)
target_link_libraries(kv_window_app PUBLIC kv_keeper)
target_compile_definitions(kv_window_app PRIVATE KV_VERSION="${PROJECT_VERSION}")

add_library(kv_window STATIC src/app/window_program.cpp)
target_link_libraries(kv_window PUBLIC kv_window_app kv_app kv_svg kv_platform_sdl)

add_executable(kestrovarinda src/programs/kestrovarinda.cpp)
target_link_libraries(kestrovarinda PRIVATE kv_window)

# ---- The headless player ---------------------------------------------------------------
add_library(kv_play STATIC src/play/script.cpp src/play/play.cpp src/play/state_json.cpp)
target_link_libraries(kv_play PUBLIC kv_app kv_svg kv_platform_headless kv_gif)
target_compile_definitions(kv_play PRIVATE KV_VERSION="${PROJECT_VERSION}")

add_executable(kestrovarinda-play src/programs/kestrovarinda-play.cpp)
target_link_libraries(kestrovarinda-play PRIVATE kv_play)

# ---- The converter -----------------------------------------------------------------------
# It uses only the record codec and the save target of kv_io; the static link takes
# nothing else of the program.
add_library(kv_convert STATIC
  src/convert/assimp_format.cpp
  src/convert/assimp_wire.cpp
  src/convert/body_split.cpp
  src/convert/convert_cli.cpp
  src/convert/convert_error.cpp
  src/convert/file_formats.cpp
  src/convert/gltf_format.cpp
  src/convert/mesh_model.cpp
  src/convert/mtl_format.cpp
  src/convert/native_format.cpp
  src/convert/obj_format.cpp
  src/convert/output_files.cpp
  src/convert/palette_match.cpp
  src/convert/ply_format.cpp
  src/convert/ply_header.cpp
  src/convert/point_weld.cpp
  src/convert/printable.cpp
  src/convert/scene_space.cpp
  src/convert/simplify.cpp
  src/convert/stl_format.cpp
  src/convert/text_scan.cpp)
# assimp reads the formats the converter has no parser of its own for; meshoptimizer
# simplifies models too detailed for a scene (assimp has no simplifier).
pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET GLOBAL assimp)
find_package(meshoptimizer REQUIRED)
target_link_libraries(kv_convert PUBLIC kv_io PRIVATE PkgConfig::ASSIMP meshoptimizer::meshoptimizer)
target_compile_definitions(kv_convert PRIVATE KV_VERSION="${PROJECT_VERSION}")

add_executable(kestrovarinda-convert src/programs/kestrovarinda-convert.cpp)
target_link_libraries(kestrovarinda-convert PRIVATE kv_convert)
