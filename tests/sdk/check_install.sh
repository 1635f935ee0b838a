#!/usr/bin/env bash
# Checks an installed engine: every file an author and a game need is in
# place, the libraries carry versioned sonames with their links, the
# launcher starts with no LD_LIBRARY_PATH and every library it and the
# modules need resolves, and the package's version file accepts the same
# major version only. Prints every fault and exits 1 after any.
# Usage: check_install.sh PREFIX VERSION
set -euo pipefail
prefix=$1 version=$2
major=${version%%.*}
faults=0
fault() {
    echo "$1" >&2
    faults=$((faults + 1))
}

for file in bin/launcher bin/tarrow-inspect lib/tarrow/render_module.so lib/tarrow/input_module.so lib/tarrow/menu_module.so \
    include/quenby/quenby.h include/quenby/plugin_module.h include/quenby/version.h include/tarrow/export.h \
    share/tarrow/fx/line_2d.vsh share/tarrow/fx/line_2d.fsh share/tarrow/fx/text_2d.vsh share/tarrow/fx/text_2d.fsh \
    share/tarrow/fx/sprite.vsh share/tarrow/fx/sprite.fsh share/tarrow/ttf/DejaVuSans.ttf \
    share/tarrow/menu/join/join.png lib/cmake/Tarrow/TarrowConfig.cmake lib/cmake/Tarrow/TarrowConfigVersion.cmake \
    lib/pkgconfig/quenby.pc lib/pkgconfig/tarrow-util.pc; do
    [ -f "$prefix/$file" ] || fault "missing: $file"
done

# libX.so -> libX.so.<major> -> libX.so.<version>, and the soname is libX.so.<major>.
for library in libquenby libtarrow_util; do
    real=$prefix/lib/$library.so.$version
    [ -f "$real" ] && [ ! -L "$real" ] || fault "missing: lib/$library.so.$version"
    [ "$(readlink "$prefix/lib/$library.so.$major" 2>/dev/null)" = "$library.so.$version" ] ||
        fault "lib/$library.so.$major does not link to $library.so.$version"
    [ "$(readlink "$prefix/lib/$library.so" 2>/dev/null)" = "$library.so.$major" ] ||
        fault "lib/$library.so does not link to $library.so.$major"
    readelf -dW "$real" 2>/dev/null | grep -q "(SONAME).*\[$library.so.$major\]" ||
        fault "lib/$library.so.$version: soname is not $library.so.$major"
done

# Every library resolves from the installed tree alone.
for file in "$prefix/bin/launcher" "$prefix/bin/tarrow-inspect" "$prefix"/lib/tarrow/*.so; do
    if env -u LD_LIBRARY_PATH ldd "$file" | grep -q 'not found'; then
        fault "$file: $(env -u LD_LIBRARY_PATH ldd "$file" | grep 'not found' | tr -s ' \t\n' ' ')"
    fi
    if env -u LD_LIBRARY_PATH ldd "$file" | grep -E 'lib(quenby|tarrow_util)\.so.* => /' | grep -vqF "$prefix/"; then
        fault "$file: finds the engine's libraries outside the prefix"
    fi
done
help=$(cd / && env -u LD_LIBRARY_PATH "$prefix/bin/launcher" --help 2>&1) || fault "launcher --help failed: $help"
grep -q '^Usage: ' <<<"$help" || fault "launcher --help printed no usage: $help"

# The version file: the same major version at or below this one matches.
# The question find_package(Tarrow X.Y) asks the version file.
probe=$(mktemp --suffix=.cmake)
trap 'rm -f "$probe"' EXIT
cat >"$probe" <<'PROBE'
string(REPLACE "." ";" parts "${PACKAGE_FIND_VERSION}")
list(GET parts 0 PACKAGE_FIND_VERSION_MAJOR)
list(GET parts 1 PACKAGE_FIND_VERSION_MINOR)
set(PACKAGE_FIND_VERSION_COUNT 2)
include(${CONFIG})
message("${PACKAGE_VERSION_COMPATIBLE}")
PROBE
# check_version REQUESTED EXPECTED_COMPATIBLE
check_version() {
    local answer
    answer=$(cmake -DPACKAGE_FIND_VERSION="$1" -DCONFIG="$prefix/lib/cmake/Tarrow/TarrowConfigVersion.cmake" \
        -P "$probe" 2>&1)
    [ "$answer" = "$2" ] || fault "find_package(Tarrow $1): compatible is \"$answer\", expected $2"
}
check_version "$major.0" TRUE
check_version "${version%.*}" TRUE
check_version "$major.99" FALSE
check_version "$((major + 1)).0" FALSE

if [ "$faults" -gt 0 ]; then
    echo "$faults install fault(s)" >&2
    exit 1
fi
