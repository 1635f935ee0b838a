# The menu loader fed arbitrary bytes as a menu file, in a game whose
# renderer is the recording stand-in of tests/menu.
tarrow_add_fuzzer(menu
    SOURCES
        fuzz_menu.cpp
        ${PROJECT_SOURCE_DIR}/tests/menu/stand_in_renderer.cpp
        ${PROJECT_SOURCE_DIR}/plugins/menu/plugin_menu.cpp
    LIBS menu_logic
)
target_include_directories(fuzz_menu PRIVATE ${PROJECT_SOURCE_DIR}/tests/menu)
