# quenby/version.h: the engine's and the plugin interface's versions as
# macros, generated into the build's include folder (installed with the
# other public headers).
set(TARROW_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
configure_file(${PROJECT_SOURCE_DIR}/framework/include/quenby/version.h.in
               ${TARROW_GENERATED_INCLUDE_DIR}/quenby/version.h @ONLY)
