# The browser build: the program as kestrovarinda.js and kestrovarinda.wasm with its page,
# and, run by node, the render tests that show the fast pipeline keeps the plain
# pictures, the page's key translation and the lane operations' SIMD128 spellings.
set(KV_WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web)

add_library(kv_platform_web STATIC
  ${KV_WEB_DIR}/web_backend.cpp
  ${KV_WEB_DIR}/web_keys.cpp)
target_link_libraries(kv_platform_web PUBLIC kv_platform)

# The page's program: its short main, its run, and the frame timings of ?bench.
set(KV_WEB_PROGRAM_SOURCES src/programs/kestrovarinda-web.cpp ${KV_WEB_DIR}/web_page.cpp ${KV_WEB_DIR}/web_bench.cpp
  bench/bench_scenes.cpp)
add_executable(kestrovarinda-web ${KV_WEB_PROGRAM_SOURCES})
target_include_directories(kestrovarinda-web PRIVATE bench)
target_link_libraries(kestrovarinda-web PRIVATE kv_keeper kv_app kv_svg kv_platform_web kv_platform_headless)
set_target_properties(kestrovarinda-web PROPERTIES OUTPUT_NAME kestrovarinda SUFFIX .js
  LINK_DEPENDS ${KV_WEB_DIR}/page.js)
# Asyncify suspends the program at its keyboard waits; the budgeted heap of 32 MiB lies
# inside a memory that may grow past the initial 64 MiB for the rest.
set(KV_WEB_LINK_OPTIONS
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sINITIAL_MEMORY=67108864 -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_RUNTIME_METHODS=[stringToUTF8] -sFORCE_FILESYSTEM=1 -lidbfs.js
  --pre-js ${KV_WEB_DIR}/page.js)
target_link_options(kestrovarinda-web PRIVATE ${KV_WEB_LINK_OPTIONS})

# The same program linked once more, built only when asked, with Asyncify's list of the
# functions it instruments printed: scripts/test-web.sh checks that no drawing or
# geometry path is among them, as that instrumentation slows every frame by a third.
add_executable(kestrovarinda-web-advise EXCLUDE_FROM_ALL ${KV_WEB_PROGRAM_SOURCES})
target_include_directories(kestrovarinda-web-advise PRIVATE bench)
target_link_libraries(kestrovarinda-web-advise PRIVATE kv_keeper kv_app kv_svg kv_platform_web kv_platform_headless)
target_link_options(kestrovarinda-web-advise PRIVATE ${KV_WEB_LINK_OPTIONS} -sASYNCIFY_ADVISE)
add_custom_command(TARGET kestrovarinda-web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/site
  COMMAND ${CMAKE_COMMAND} -E copy ${KV_WEB_DIR}/index.html
          $<TARGET_FILE_DIR:kestrovarinda-web>/kestrovarinda.js
          $<TARGET_FILE_DIR:kestrovarinda-web>/kestrovarinda.wasm ${CMAKE_BINARY_DIR}/site/)

# GoogleTest from Debian's sources, compiled for WebAssembly.
set(KV_GTEST_SOURCE /usr/src/googletest/googletest)
add_library(kv_web_gtest STATIC ${KV_GTEST_SOURCE}/src/gtest-all.cc ${KV_GTEST_SOURCE}/src/gtest_main.cc)
target_include_directories(kv_web_gtest PUBLIC ${KV_GTEST_SOURCE}/include PRIVATE ${KV_GTEST_SOURCE})

add_executable(kv_web_tests
  tests/test_render_fast.cpp tests/test_support.cpp tests/scene_fixture.cpp tests/web/test_web_keys.cpp
  tests/web/test_lanes_wasm.cpp)
target_include_directories(kv_web_tests PRIVATE tests)
target_link_libraries(kv_web_tests PRIVATE kv_app kv_platform_headless kv_platform_web kv_web_gtest)
target_link_options(kv_web_tests PRIVATE -sENVIRONMENT=node -sINITIAL_MEMORY=134217728 -sALLOW_MEMORY_GROWTH=1)
