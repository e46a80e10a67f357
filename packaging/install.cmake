# Installing like any desktop program: the three programs, the desktop entry, icons in
# the hicolor theme, the manual pages and the font acknowledgements, and the Debian
# package made from them with CPack. Included from the top-level CMakeLists.txt after
# the programs.
include(GNUInstallDirs)

install(TARGETS kestrovarinda kestrovarinda-play kestrovarinda-convert RUNTIME DESTINATION bin)

# ---- Icons, drawn at build time by the headless program and cut to size ----------------
# The picture is a torus in the Color mode (packaging/icons/icon.keys); icon_maker looks
# for it inside the work area, below the menu bar and above the time read-out.
set(KV_ICON_SIZES 16 22 24 32 48 64 128 256)
set(KV_ICON_SEARCH_AREA 8 40 631 424)
set(KV_ICON_DIR ${CMAKE_BINARY_DIR}/icons)

# The player that draws the picture and the cutter run on the build machine: a cross
# build takes both from a native one (KV_TOOL).
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(icon_maker packaging/icons/icon_maker.cpp)
  target_link_libraries(icon_maker PRIVATE kv_platform)
endif()

add_custom_command(
  OUTPUT ${KV_ICON_DIR}/icon-picture.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KV_ICON_DIR}
  COMMAND ${KV_TOOL}kestrovarinda-play --keys ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/icon.keys
          --final ${KV_ICON_DIR}/icon-picture.png
  DEPENDS ${KV_TOOL}kestrovarinda-play ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/icon.keys
  COMMENT "Drawing the picture the icons are cut from"
  VERBATIM)
set(KV_ICON_FILES "")
foreach(size IN LISTS KV_ICON_SIZES)
  list(APPEND KV_ICON_FILES ${KV_ICON_DIR}/kestrovarinda-${size}.png)
endforeach()
# The window's own icon is the 64-pixel one, compiled into the program.
set(KV_WINDOW_ICON_SIZE 64)
set(KV_WINDOW_ICON_SOURCE ${KV_ICON_DIR}/window_icon_data.cpp)
add_custom_command(
  OUTPUT ${KV_ICON_FILES} ${KV_WINDOW_ICON_SOURCE}
  COMMAND ${KV_TOOL}icon_maker ${KV_ICON_DIR}/icon-picture.png ${KV_ICON_SEARCH_AREA}
          ${KV_ICON_DIR}/kestrovarinda ${KV_ICON_SIZES} --cpp ${KV_WINDOW_ICON_SOURCE} ${KV_WINDOW_ICON_SIZE}
  DEPENDS ${KV_TOOL}icon_maker ${KV_ICON_DIR}/icon-picture.png
  COMMENT "Cutting the icons"
  VERBATIM)
add_custom_target(kv_icons ALL DEPENDS ${KV_ICON_FILES})
target_sources(kv_platform_sdl PRIVATE ${KV_WINDOW_ICON_SOURCE})
foreach(size IN LISTS KV_ICON_SIZES)
  install(FILES ${KV_ICON_DIR}/kestrovarinda-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kestrovarinda.png)
endforeach()

# ---- The sample scene, made by the headless program from its key script ----------------------
set(KV_EXAMPLE_DIR ${CMAKE_BINARY_DIR}/examples)
set(KV_EXAMPLE_SCENE ${KV_EXAMPLE_DIR}/torus-and-sphere.3d)
file(MAKE_DIRECTORY ${KV_EXAMPLE_DIR})
# The script saves into the current folder; an earlier build's file is removed first.
add_custom_command(
  OUTPUT ${KV_EXAMPLE_SCENE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${KV_EXAMPLE_SCENE}
  COMMAND ${KV_TOOL}kestrovarinda-play --keys ${CMAKE_CURRENT_SOURCE_DIR}/packaging/examples/torus-and-sphere.keys
  WORKING_DIRECTORY ${KV_EXAMPLE_DIR}
  DEPENDS ${KV_TOOL}kestrovarinda-play ${CMAKE_CURRENT_SOURCE_DIR}/packaging/examples/torus-and-sphere.keys
  COMMENT "Making the sample scene"
  VERBATIM)
add_custom_target(kv_example ALL DEPENDS ${KV_EXAMPLE_SCENE})
install(FILES ${KV_EXAMPLE_SCENE} DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrovarinda/examples)

# ---- Manual pages, compressed as Debian installs them ------------------------------------
# kv_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed with no name or time in it, so that
# two builds give the same bytes.
function(kv_gzip source output)
  get_filename_component(folder ${output} DIRECTORY)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND sh -c "gzip -9nc < \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
endfunction()

# One page for each program, in man/.
set(KV_MAN_PAGES kestrovarinda.1 kestrovarinda-play.1 kestrovarinda-convert.1)
set(KV_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(KV_MAN_FILES "")
foreach(page IN LISTS KV_MAN_PAGES)
  string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section ${page})
  kv_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/${page} ${KV_MAN_DIR}/${page}.gz)
  list(APPEND KV_MAN_FILES ${KV_MAN_DIR}/${page}.gz)
  install(FILES ${KV_MAN_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(kv_man_pages ALL DEPENDS ${KV_MAN_FILES})

# ---- The desktop entry, the scene file type, the AppStream data and the licence -----------
install(FILES packaging/kestrovarinda.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The package's trigger of shared-mime-info (and update-mime-database after an install
# by hand) makes the type known.
install(FILES packaging/kestrovarinda-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME kestrovarinda.xml)
install(FILES packaging/org.example.kestrovarinda.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrovarinda)
# The package's changelog, compressed as Debian installs it.
set(KV_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
kv_gzip(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog.Debian ${KV_CHANGELOG})
add_custom_target(kv_changelog ALL DEPENDS ${KV_CHANGELOG})
install(FILES ${KV_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrovarinda)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME kestrovarinda)

# ---- The Debian package: scripts/build-deb.sh, or cpack in a build folder -----------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrovarinda)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kestrovarinda developers <kestrovarinda@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven 3D solid modeller from 1994, re-created")
# CPack puts the summary first and indents these lines by one column: they stay under
# 79 columns here. An empty line parts paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kestrovarinda re-creates a DOS modeller with its 640 x 480, 16-colour
screen and menu bar. Scenes of up to 100 bodies are built from five
primitives (sphere, torus, cylinder, cube and tetrahedron), placed with a
keyboard 3D cursor, turned step by step or continuously, and drawn in six
render modes.

The package holds three programs: kestrovarinda, the modeller in a window;
kestrovarinda-play, which runs it without a window on a script of keys and
writes PNG pictures and animated GIFs; and kestrovarinda-convert, which
converts scene files to and from OBJ, STL, PLY and glTF, and reads the
other formats that assimp reads.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps (package dpkg-dev) names the libraries the programs need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg would name the build machine's architecture; a cross build's package is for the
# target's (scripts/build-deb.sh --arch).
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
