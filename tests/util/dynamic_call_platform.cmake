# Call types, argument vectors and platform helpers: behaviour against the
# shared library (with two small loadable libraries for the module tests),
# and their allocation failures forced through the allocation hook, with the
# unexported error-text helper built in from its own unit.
add_library(util_test_module_answer MODULE module_answer.c)
add_library(util_test_module_unresolved MODULE module_unresolved.c)
set_target_properties(util_test_module_answer util_test_module_unresolved PROPERTIES
    PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/modules)

tarrow_add_gtest(util_dynamic_call_platform_test
    SOURCES test_dynamic_call.cpp test_argument_vector.cpp test_platform.cpp
    LIBS tarrow_util
    LABELS util)
add_dependencies(util_dynamic_call_platform_test util_test_module_answer util_test_module_unresolved)
target_compile_definitions(util_dynamic_call_platform_test PRIVATE
    TARROW_TEST_MODULE_ANSWER="$<TARGET_FILE:util_test_module_answer>"
    TARROW_TEST_MODULE_UNRESOLVED="$<TARGET_FILE:util_test_module_unresolved>")

tarrow_add_gtest(util_dynamic_call_platform_faults_test
    SOURCES test_dynamic_call_faults.cpp ${PROJECT_SOURCE_DIR}/util/src/error.cpp
    LIBS tarrow_util
    LABELS util)
target_include_directories(util_dynamic_call_platform_faults_test PRIVATE ${PROJECT_SOURCE_DIR}/util/src)
