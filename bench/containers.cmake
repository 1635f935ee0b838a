# Throughput of the name hash, and map lookups and insertions measured
# against std::map and std::unordered_map.
foreach(name bench_hash bench_map)
    add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE tarrow_util benchmark::benchmark benchmark::benchmark_main)
endforeach()
