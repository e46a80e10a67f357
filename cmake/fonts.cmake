# The fonts, generated at build time from the Debian font packages by the converters of
# tools/fonts, which run on the build machine.
find_file(KV_BITMAP_FONT Lat15-VGA8.psf.gz PATHS /usr/share/consolefonts NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(KV_STROKED_FONT futural.jhf PATHS /usr/share/hershey-fonts NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The font converters, and the icon cutter of packaging/install.cmake, run on the build
# machine. A native build makes them and lists them in host-tools.cmake; a cross build
# (cmake/aarch64-linux-gnu.cmake) imports them from such a build through KV_HOST_TOOLS,
# so that it runs no program of the target processor while it builds.
if(CMAKE_CROSSCOMPILING)
  if(NOT KV_HOST_TOOLS)
    message(FATAL_ERROR "a cross build needs KV_HOST_TOOLS, the host-tools.cmake of a native build")
  endif()
  include(${KV_HOST_TOOLS})
  set(KV_TOOL kv_host::)
else()
  add_executable(psf_to_cpp tools/fonts/psf_to_cpp.cpp)
  target_include_directories(psf_to_cpp PRIVATE src)
  target_link_libraries(psf_to_cpp PRIVATE ZLIB::ZLIB)
  add_executable(jhf_to_cpp tools/fonts/jhf_to_cpp.cpp tools/fonts/glyph_raster.cpp tools/fonts/hand_set_glyphs.cpp)
  target_include_directories(jhf_to_cpp PRIVATE src)
  set(KV_TOOL "")
endif()

set(KV_GENERATED ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${KV_GENERATED})
add_custom_command(
  OUTPUT ${KV_GENERATED}/font_bitmap_data.cpp
  COMMAND ${KV_TOOL}psf_to_cpp ${KV_BITMAP_FONT} ${KV_GENERATED}/font_bitmap_data.cpp
  DEPENDS ${KV_TOOL}psf_to_cpp ${KV_BITMAP_FONT}
  COMMENT "Converting the 8 x 8 bitmap font")
add_custom_command(
  OUTPUT ${KV_GENERATED}/font_stroked_data.cpp
  COMMAND ${KV_TOOL}jhf_to_cpp ${KV_STROKED_FONT} ${KV_GENERATED}/font_stroked_data.cpp
  DEPENDS ${KV_TOOL}jhf_to_cpp ${KV_STROKED_FONT}
  COMMENT "Rasterising the small stroked font")
