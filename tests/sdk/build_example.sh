#!/usr/bin/env bash
# Builds an example plugin as its author would, against an installed engine
# alone, and checks the modules export the four plugin entry points and
# nothing else (no "lib" prefix, everything else hidden).
#   build_example.sh cmake SOURCE BUILD PREFIX  find_package(Tarrow), then
#                                               cmake --install into PREFIX
#   build_example.sh make SOURCE BUILD PREFIX   its Makefile with pkg-config
set -euo pipefail
mode=$1 source=$(realpath "$2") build=$(realpath -m "$3") prefix=$(realpath "$4")
umask 022
rm -rf "$build"
mkdir -p "$build"

case $mode in
cmake)
    # No package registry and no other prefix: only the installed tree.
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        -DCMAKE_C_FLAGS="-Wall -Wextra -Wpedantic -Werror"
    tarrow_dir=$(sed -n 's/^Tarrow_DIR:PATH=//p' "$build/CMakeCache.txt")
    case $tarrow_dir in
    "$prefix"/*) ;;
    *) echo "found Tarrow in $tarrow_dir, not in $prefix" >&2; exit 1 ;;
    esac
    cmake --build "$build"
    cmake --install "$build" --prefix "$prefix"
    modules=("$prefix"/lib/tarrow/counter.so "$prefix"/lib/tarrow/counter_log.so "$prefix"/lib/tarrow/counter_view.so)
    ;;
make)
    cp "$source"/*.c "$source"/*.h "$source"/Makefile "$build"/
    PKG_CONFIG_PATH="$prefix/lib/pkgconfig" make -C "$build" CFLAGS="-O2 -Wpedantic -Werror"
    modules=("$build"/counter.so "$build"/counter_log.so "$build"/counter_view.so)
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

expected=$(printf '%s\n' plugin_deinit plugin_init plugin_start plugin_stop)
for module in "${modules[@]}"; do
    [ -f "$module" ] || { echo "not built: $module" >&2; exit 1; }
    exported=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sort)
    if [ "$exported" != "$expected" ]; then
        echo "$module exports:" >&2
        echo "$exported" >&2
        exit 1
    fi
done
echo "built and checked: ${modules[*]}"
