# The renderer's window and screenshot settings fed arbitrary values. The
# renderer is not built for fuzzing, so its three GL-free units are compiled
# in here.
set(renderer_dir ${PROJECT_SOURCE_DIR}/plugins/renderer_gl)
tarrow_add_fuzzer(window
    SOURCES
        fuzz_window.cpp
        ${renderer_dir}/window_settings.cpp
        ${renderer_dir}/key_names.cpp
        ${renderer_dir}/screenshot_file.cpp
    LIBS plugin_common
)
target_include_directories(fuzz_window PRIVATE ${renderer_dir})
