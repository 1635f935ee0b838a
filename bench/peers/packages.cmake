# The libraries the peer programs are built with, found once for bench/peers
# and for the tests of the peers (read before bench/): BENCH_SFML_FOUND,
# BENCH_SDL_FOUND and BENCH_STB_FOUND, with their PkgConfig:: targets.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_SFML IMPORTED_TARGET sfml-graphics)
pkg_check_modules(BENCH_SDL IMPORTED_TARGET sdl2 SDL2_ttf)
pkg_check_modules(BENCH_STB IMPORTED_TARGET stb)
