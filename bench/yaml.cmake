# Property-tree lookups, and loading a generated ~1 MB YAML document measured
# against libyaml's bare event parse (the floor) and yaml-cpp's LoadFile.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_LIBYAML REQUIRED IMPORTED_TARGET yaml-0.1)
find_package(yaml-cpp REQUIRED)
add_executable(bench_yaml bench_yaml.cpp)
target_link_libraries(bench_yaml PRIVATE tarrow_util PkgConfig::BENCH_LIBYAML yaml-cpp benchmark::benchmark
                                         benchmark::benchmark_main)
