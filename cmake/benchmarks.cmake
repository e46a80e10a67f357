# The benchmarks, built with the tests and run by hand (docs/performance.md).
find_package(benchmark REQUIRED)
add_executable(bench_render bench/bench_render.cpp bench/bench_scenes.cpp bench/bench_keeper.cpp)
target_link_libraries(bench_render PRIVATE kv_keeper kv_app benchmark::benchmark)
add_executable(bench_plot bench/bench_plot.cpp bench/bench_scenes.cpp)
target_link_libraries(bench_plot PRIVATE kv_app kv_svg benchmark::benchmark)
