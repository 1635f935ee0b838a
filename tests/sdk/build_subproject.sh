#!/usr/bin/env bash
# Configures tests/sdk/subproject (a game adding the engine with
# add_subdirectory), builds its plugin and the launcher, and checks the
# plugin lands beside the engine's modules and no engine test was made.
# Usage: build_subproject.sh SOURCE_ROOT BUILD
set -euo pipefail
root=$1 build=$2
umask 022
rm -rf "$build"
cmake -S "$root/tests/sdk/subproject" -B "$build" -G Ninja -DTARROW_SOURCE_DIR="$root" -DCMAKE_BUILD_TYPE=Debug
ninja -C "$build" -j 4 counter launcher menu_module
[ -f "$build/lib/tarrow/counter.so" ] || { echo "counter.so is not in $build/lib/tarrow" >&2; exit 1; }
[ -f "$build/lib/tarrow/menu_module.so" ] || { echo "menu_module.so is not in $build/lib/tarrow" >&2; exit 1; }
[ -x "$build/bin/launcher" ] || { echo "no launcher in $build/bin" >&2; exit 1; }
if ninja -C "$build" -t targets all | grep -qE '^(framework_tests|launcher_tests|bench_[a-z_]+):'; then
    echo "the engine's tests or benchmarks were configured" >&2
    exit 1
fi
echo "subproject built: $build/lib/tarrow/counter.so"
