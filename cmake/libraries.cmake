# The libraries of the program, shared by its programs, the page, the tests, the
# benchmarks and the fuzzers.

# ---- Files: reading them safely and the one writer that puts them on the disk -----------
add_library(kv_files STATIC
  src/files/folders.cpp
  src/files/safe_file.cpp
  src/files/save_target.cpp)
target_include_directories(kv_files PUBLIC src)

# ---- The platform layer ------------------------------------------------------------
add_library(kv_platform STATIC
  src/platform/screen.cpp
  src/platform/screen_lines.cpp
  src/platform/screen_fill.cpp
  src/platform/screen_image.cpp
  src/platform/font.cpp
  src/platform/keyboard.cpp
  src/platform/heap.cpp
  src/platform/clock.cpp
  src/platform/exit.cpp
  src/platform/end_signals.cpp
  src/platform/backend.cpp
  src/platform/text_cp437.cpp
  src/platform/png_write.cpp
  src/svg/display_list.cpp
  ${KV_GENERATED}/font_bitmap_data.cpp
  ${KV_GENERATED}/font_stroked_data.cpp)
target_include_directories(kv_platform PUBLIC src)
target_link_libraries(kv_platform PUBLIC kv_files)
if(EMSCRIPTEN)
  target_sources(kv_platform PRIVATE src/platform/web/png_stored.cpp)
else()
  target_sources(kv_platform PRIVATE src/files/png_io.cpp)
  target_link_libraries(kv_platform PUBLIC PNG::PNG)
endif()

add_library(kv_platform_headless STATIC src/platform/headless/headless.cpp)
target_link_libraries(kv_platform_headless PUBLIC kv_platform)

if(NOT EMSCRIPTEN)
  # Animated GIFs, for kestrovarinda-play --gif and Shift+F12 in the window; only
  # src/files/gif_writer.cpp includes giflib's header.
  find_package(GIF 5 REQUIRED)
  add_library(kv_gif STATIC src/files/gif_writer.cpp)
  target_link_libraries(kv_gif PUBLIC kv_platform PRIVATE GIF::GIF)

  add_library(kv_platform_sdl STATIC
    src/platform/sdl/sdl_backend.cpp
    src/platform/sdl/sdl_events.cpp
    src/platform/sdl/sdl_video.cpp
    src/platform/sdl/frame_timing.cpp
    src/platform/sdl/gif_recording.cpp
    src/platform/sdl/gif_timing.cpp
    src/platform/sdl/screenshot.cpp
    src/platform/sdl/window_layout.cpp
    src/platform/sdl/window_manager.cpp
    src/platform/sdl/window_title.cpp
    src/platform/sdl/picture_folders.cpp)
  # Xlib tells whether a window manager runs on an X display (full screen without one).
  find_package(X11 REQUIRED)
  target_link_libraries(kv_platform_sdl PUBLIC kv_platform PRIVATE PkgConfig::SDL2 X11::X11 kv_gif)
endif()

# ---- The program's subsystems ------------------------------------------------------
# Each calls only the libraries it links, so that they form layers without cycles:
# gfx, ui, scene, render, input and io, then app on top.
add_library(kv_gfx STATIC src/gfx/gfx.cpp)
target_link_libraries(kv_gfx PUBLIC kv_platform)

add_library(kv_ui STATIC
  src/ui/about_text.cpp
  src/ui/frame.cpp
  src/ui/popup.cpp
  src/ui/dialogs.cpp
  src/ui/menu.cpp
  src/ui/menu_table.cpp
  src/ui/ui_state.cpp)
target_link_libraries(kv_ui PUBLIC kv_gfx)

add_library(kv_scene STATIC
  src/scene/body_store.cpp
  src/scene/vector.cpp
  src/scene/transform.cpp
  src/scene/generators.cpp
  src/scene/random_draw.cpp)
target_link_libraries(kv_scene PUBLIC kv_ui)

# The fast face rasteriser: the render's faces straight into the screen's pixels.
add_library(kv_raster STATIC
  src/raster/face_raster.cpp
  src/raster/face_spans.cpp)
target_link_libraries(kv_raster PUBLIC kv_platform)

add_library(kv_render STATIC
  src/render/view.cpp
  src/render/render_state.cpp
  src/render/face.cpp
  src/render/render.cpp
  src/render/face_runs.cpp
  src/render/known_background.cpp
  src/render/reference_render.cpp
  src/render/fast_geometry.cpp
  src/render/fast_project.cpp
  src/render/depth_sort.cpp)
target_link_libraries(kv_render PUBLIC kv_scene kv_raster)

add_library(kv_input STATIC
  src/input/input_state.cpp
  src/input/number_text.cpp
  src/input/cursor.cpp
  src/input/cursor_marks.cpp)
target_link_libraries(kv_input PUBLIC kv_render)

add_library(kv_io STATIC
  src/io/kept_scene.cpp
  src/io/scene_codec.cpp
  src/io/scene_reader.cpp
  src/io/scene_writer.cpp)
target_link_libraries(kv_io PUBLIC kv_scene)

# The menu commands, which call every other subsystem.
add_library(kv_app STATIC
  src/app/main_loop.cpp
  src/app/dispatch.cpp
  src/app/program_state.cpp
  src/app/file_commands.cpp
  src/app/object_commands.cpp
  src/app/rotate_commands.cpp
  src/app/parameter_commands.cpp
  src/app/setup_about.cpp
  src/app/show_parameters.cpp)
target_link_libraries(kv_app PUBLIC kv_io kv_input kv_render kv_scene kv_ui kv_gfx kv_platform)

# The scene kept as the user works, in the window and in the page.
add_library(kv_keeper STATIC src/app/scene_keeper.cpp src/app/kept_files.cpp)
target_link_libraries(kv_keeper PUBLIC kv_app)

# Vector pictures: the screen from its display list, the scene, and plotter lines.
add_library(kv_svg STATIC
  src/svg/svg_elements.cpp
  src/svg/frame_drawing.cpp
  src/svg/screen_svg.cpp
  src/svg/replay.cpp
  src/svg/scene_svg.cpp
  src/svg/hidden_lines.cpp
  src/svg/plot_order.cpp
  src/svg/plot_svg.cpp)
target_link_libraries(kv_svg PUBLIC kv_render)
