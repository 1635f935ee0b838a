# Tests of the containers, string helpers, hash and memory diagnostics, and
# their allocation failures forced through the allocation hook.
tarrow_add_gtest(util_containers_test
    SOURCES test_vector_ops.cpp test_ordered_vector.cpp test_map.cpp test_list.cpp
            test_string.cpp test_hash.cpp test_memory.cpp
    LIBS tarrow_util
    LABELS util)
tarrow_add_gtest(util_containers_faults_test
    SOURCES test_alloc_failures.cpp
    LIBS tarrow_util
    LABELS util)
