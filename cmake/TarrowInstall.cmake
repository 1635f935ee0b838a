# What `cmake --install` puts under the prefix, a layout the launcher finds
# relative to itself (no LD_LIBRARY_PATH, no absolute paths):
#   bin/launcher                      the program
#   lib/libtarrow_util.so.*, libquenby.so.*   (CMAKE_INSTALL_LIBDIR)
#   lib/tarrow/*.so                   the plugin modules: <launcher>/../lib/tarrow
#   share/tarrow/{fx,ttf,menu}        the engine's assets: <launcher>/../share/tarrow
#   include/{tarrow,quenby}/*.h       the public headers
#   <libdir>/cmake/Tarrow/            find_package(Tarrow), tarrow_add_plugin
#   <libdir>/pkgconfig/{tarrow-util,quenby}.pc
include(CMakePackageConfigHelpers)

# The framework looks for modules and assets beside the launcher's folder,
# so these two are fixed relative to the prefix, whatever the library folder.
set(TARROW_INSTALL_MODULEDIR lib/tarrow)
set(TARROW_INSTALL_ASSETDIR share/tarrow)
set(TARROW_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tarrow)
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin")
    message(WARNING "CMAKE_INSTALL_BINDIR is ${CMAKE_INSTALL_BINDIR}: an installed launcher looks for its modules "
                    "and assets in ../${TARROW_INSTALL_MODULEDIR} and ../${TARROW_INSTALL_ASSETDIR}")
endif()

# Run paths from each installed binary's own folder to the libraries.
# tarrow_relative_origin(<var> <from folder>): "$ORIGIN" plus the way from
# <prefix>/<from folder> to <prefix>/<libdir>.
function(tarrow_relative_origin var from)
    file(RELATIVE_PATH way ${CMAKE_INSTALL_PREFIX}/${from} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
    string(REGEX REPLACE "/$" "" way "${way}")
    if(way STREQUAL "")
        set(${var} "$ORIGIN" PARENT_SCOPE)
    else()
        set(${var} "$ORIGIN/${way}" PARENT_SCOPE)
    endif()
endfunction()
tarrow_relative_origin(program_rpath ${CMAKE_INSTALL_BINDIR})
tarrow_relative_origin(module_rpath ${TARROW_INSTALL_MODULEDIR})
set_target_properties(launcher PROPERTIES INSTALL_RPATH "${program_rpath}")
if(TARGET tarrow_inspect) # installed by its own folder's rules, into bin/ as well
    set_target_properties(tarrow_inspect PROPERTIES INSTALL_RPATH "${program_rpath}")
endif()
set_target_properties(quenby PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS tarrow_util quenby launcher EXPORT TarrowTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
set(engine_modules menu_module)
if(NOT TARROW_FUZZ)
    list(APPEND engine_modules render_module input_module net_module)
endif()
set_target_properties(${engine_modules} PROPERTIES INSTALL_RPATH "${module_rpath}")
install(TARGETS ${engine_modules} LIBRARY DESTINATION ${TARROW_INSTALL_MODULEDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/util/include/tarrow ${PROJECT_SOURCE_DIR}/framework/include/quenby
                  ${TARROW_GENERATED_INCLUDE_DIR}/quenby
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

# What every game needs from the engine and need not carry itself: the
# renderer's shaders, the menu's font and the image the renderer loads at
# its start. A game's own folder still comes first.
if(NOT TARROW_FUZZ)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/game/fx DESTINATION ${TARROW_INSTALL_ASSETDIR}
            FILES_MATCHING PATTERN "*.vsh" PATTERN "*.fsh")
    install(FILES ${PROJECT_SOURCE_DIR}/game/ttf/DejaVuSans.ttf DESTINATION ${TARROW_INSTALL_ASSETDIR}/ttf)
    install(FILES ${PROJECT_SOURCE_DIR}/game/menu/join/join.png DESTINATION ${TARROW_INSTALL_ASSETDIR}/menu/join)
endif()

# The CMake package: find_package(Tarrow 0.1 REQUIRED) gives Tarrow::util,
# Tarrow::quenby, Tarrow::launcher and tarrow_add_plugin.
install(EXPORT TarrowTargets NAMESPACE Tarrow:: DESTINATION ${TARROW_INSTALL_CMAKEDIR} FILE TarrowTargets.cmake)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TarrowConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/cmake/TarrowConfig.cmake
                              INSTALL_DESTINATION ${TARROW_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/TarrowConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/TarrowConfig.cmake ${PROJECT_BINARY_DIR}/cmake/TarrowConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/TarrowPlugin.cmake
        DESTINATION ${TARROW_INSTALL_CMAKEDIR})

# pkg-config: tarrow-util.pc and quenby.pc (which requires tarrow-util), with
# the prefix found from the .pc file's own place so the tree can move.
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
foreach(pc tarrow-util quenby)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
