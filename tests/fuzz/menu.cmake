# The menu loader and its bindings fed arbitrary bytes as a menu file, in a
# game whose renderer is the checking stand-in (the real renderer's service
# table, tests/fuzz/checking_renderer.cpp) in front of the recording
# stand-in of tests/menu.
tarrow_add_fuzzer(menu
    SOURCES
        fuzz_menu.cpp
        checking_renderer.cpp
        ${PROJECT_SOURCE_DIR}/tests/menu/stand_in_renderer.cpp
        ${PROJECT_SOURCE_DIR}/plugins/menu/plugin_menu.cpp
    LIBS menu_logic
)
target_include_directories(fuzz_menu PRIVATE ${PROJECT_SOURCE_DIR}/tests/menu)
# The renderer's service table only: its glob.h is not the menu's.
set_source_files_properties(checking_renderer.cpp PROPERTIES INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/plugins/renderer_gl)
