# tarrow_add_plugin(<name> <sources>...): a plugin module <name>.so built
# against Tarrow::quenby and Tarrow::util, as the framework loads it: no
# "lib" prefix, everything hidden but what TARROW_API marks (the four
# plugin exports), every symbol resolved at link time, hardened like the
# engine's own modules. Inside Tarrow's build (or a build that adds Tarrow
# with add_subdirectory) it lands in the engine's module folder, so the
# launcher of that build finds it; `cmake --install` puts it in
# <prefix>/lib/tarrow, the folder an installed launcher loads modules from.
# This file is shared by the build tree and the installed CMake package.
function(tarrow_add_plugin name)
    if(ARGC LESS 2)
        message(FATAL_ERROR "tarrow_add_plugin(${name}): no sources given")
    endif()
    add_library(${name} MODULE ${ARGN})
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        POSITION_INDEPENDENT_CODE ON)
    if(DEFINED TARROW_MODULE_DIR)
        set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${TARROW_MODULE_DIR})
    endif()
    target_link_libraries(${name} PRIVATE Tarrow::quenby Tarrow::util)
    # Unresolved symbols are link errors, not load-time surprises (left out
    # under the sanitizers, whose runtime only the executable links).
    if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize" AND NOT CMAKE_C_FLAGS MATCHES "-fsanitize"
       AND NOT TARROW_SANITIZE AND NOT TARROW_FUZZ)
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    target_compile_options(${name} PRIVATE -fstack-protector-strong)
    target_link_options(${name} PRIVATE -Wl,-z,relro -Wl,-z,now)
    # Installed beside the engine's modules, it finds the engine's libraries
    # relative to itself, as they do (the launcher has loaded them anyway).
    include(GNUInstallDirs)
    set(moduledir lib/tarrow) # where <prefix>/bin/launcher looks
    if(DEFINED TARROW_INSTALL_MODULEDIR)
        set(moduledir ${TARROW_INSTALL_MODULEDIR})
    endif()
    set(libdir ${CMAKE_INSTALL_LIBDIR})
    if(DEFINED TARROW_INSTALL_LIBDIR)
        set(libdir ${TARROW_INSTALL_LIBDIR})
    endif()
    file(RELATIVE_PATH way /prefix/${moduledir} /prefix/${libdir})
    string(REGEX REPLACE "/$" "" way "${way}")
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/${way}")
    install(TARGETS ${name} LIBRARY DESTINATION ${moduledir})
endfunction()
