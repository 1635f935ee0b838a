#!/usr/bin/env bash
# Compares the dynamic symbols a shared object defines with the list it is
# meant to export, so nothing internal leaks out and nothing goes missing.
# Usage: check_exports.sh LIBRARY EXPECTED_LIST
set -euo pipefail
library=$1
expected=$2
actual=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sort -u)
if ! diff -u <(grep -v '^#' "$expected" | sort -u) <(echo "$actual"); then
    echo "exports of $library differ from $expected (- expected, + actual)" >&2
    exit 1
fi
