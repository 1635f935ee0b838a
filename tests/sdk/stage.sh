#!/usr/bin/env bash
# Installs the engine's build into a fresh prefix, as a plugin author's
# machine would have it: cmake --install under umask 022 (the framework
# opens no module that others may write).
# Usage: stage.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1 prefix=$2
umask 022
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
