#!/usr/bin/env bash
# Compiles every installed public header on its own, and all of them
# together, as C99 and C11 with each C compiler and as C++17 and C++20 with
# each C++ compiler, with -Wall -Wextra -Wpedantic -Werror: a plugin may be
# written in any of them. Prints every failing compile and exits 1 after any.
# Usage: check_headers.sh INCLUDE_DIR --c CC... --cxx CXX...
set -euo pipefail
include=$1
shift
c_compilers=() cxx_compilers=() list=
for arg in "$@"; do
    case $arg in
    --c | --cxx) list=$arg ;;
    *) if [ "$list" = --c ]; then c_compilers+=("$arg"); else cxx_compilers+=("$arg"); fi ;;
    esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
headers=$(cd "$include" && find tarrow quenby -name '*.h' | sort)
[ -n "$headers" ] || { echo "no headers in $include" >&2; exit 1; }
for header in $headers; do
    name=${header//\//_}
    # The declaration keeps a header of macros only from leaving the unit empty.
    printf '#include "%s"\ntypedef int header_check_unit;\n' "$header" >"$work/${name%.h}.c"
done
{
    for header in $headers; do printf '#include "%s"\n' "$header"; done
    printf 'int all_headers_answer(void) { return TARROW_VERSION_MAJOR >= 0 && TARROW_PLUGIN_API_VERSION_MAJOR > 0; }\n'
} >"$work/all_headers.c"

faults=0 compiles=0
# compile COMPILER LANGUAGE STANDARD SOURCE
compile() {
    compiles=$((compiles + 1))
    if ! output=$("$1" -x "$2" -std="$3" -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$include" "$4" 2>&1); then
        echo "$1 -std=$3 $(head -n 1 "$4"):" >&2
        echo "$output" >&2
        faults=$((faults + 1))
    fi
}
for source in "$work"/*.c; do
    for cc in "${c_compilers[@]}"; do
        for standard in c99 c11; do compile "$cc" c "$standard" "$source"; done
    done
    for cxx in "${cxx_compilers[@]}"; do
        for standard in c++17 c++20; do compile "$cxx" c++ "$standard" "$source"; done
    done
done
echo "$compiles compiles of $(wc -w <<<"$headers") headers, $faults failed"
[ "$faults" -eq 0 ]
