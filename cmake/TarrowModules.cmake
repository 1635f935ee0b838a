# Helpers shared by the build files: plugin modules and test executables.

# tarrow_add_module(<target> SOURCES ... [LIBS ...]): a plugin module that the
# framework loads with dlopen, built into the module directory.
function(tarrow_add_module target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${TARROW_MODULE_DIR})
    target_link_libraries(${target} PRIVATE quenby tarrow_util ${ARG_LIBS})
    target_link_options(${target} PRIVATE ${TARROW_NO_UNDEFINED})
endfunction()

# tarrow_add_gtest(<target> SOURCES ... [LIBS ...] [LABELS ...]): a GoogleTest
# executable whose tests ctest discovers one by one.
function(tarrow_add_gtest target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
    find_package(GTest REQUIRED)
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${ARG_LIBS})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES NO_PRETTY_TYPES PROPERTIES LABELS "${ARG_LABELS}" ${ARG_PROPERTIES})
endfunction()
