#!/usr/bin/env bash
# Checks from their ELF headers how binaries were built: full RELRO (a
# GNU_RELRO segment, every symbol bound at start-up), the stack protector
# (__stack_chk_fail imported), with --fortified the checked C library calls
# (__*_chk imported), for a --program a position-independent executable, and
# run paths only relative to the binary ($ORIGIN), present wherever a library
# of this build is needed. Prints every fault and exits 1 after any.
# Usage: check_hardening.sh [--fortified] [--program FILE]... [FILE]...
set -euo pipefail

fortified=0
faults=0

fault() {
    echo "$1: $2" >&2
    faults=$((faults + 1))
}

# check FILE IS_PROGRAM
check() {
    local file=$1 program=$2 dynamic segments header symbols
    dynamic=$(readelf -dW "$file")
    segments=$(readelf -lW "$file")
    header=$(readelf -hW "$file")
    symbols=$(readelf --dyn-syms -W "$file" | awk '$7 == "UND" {print $8}' | sed 's/@.*//')

    grep -q 'GNU_RELRO' <<<"$segments" || fault "$file" "no GNU_RELRO segment (link with -z relro)"
    grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fault "$file" "symbols bound lazily (link with -z now)"
    grep -qx '__stack_chk_fail' <<<"$symbols" || fault "$file" "no __stack_chk_fail (compile with -fstack-protector-strong)"
    if [ "$fortified" = 1 ]; then
        grep -qE '^__[a-z0-9_]+_chk$' <<<"$(grep -vx '__stack_chk_fail' <<<"$symbols")" ||
            fault "$file" "no checked C library call __*_chk (compile with -D_FORTIFY_SOURCE=2)"
    fi
    if [ "$program" = 1 ]; then
        grep -qE 'Type:[[:space:]]+DYN' <<<"$header" || fault "$file" "not a position-independent executable"
        grep -qE '\(FLAGS_1\).*PIE' <<<"$dynamic" || fault "$file" "no PIE flag (link with -pie)"
    fi
    if grep -q '(RPATH)' <<<"$dynamic"; then
        fault "$file" "an RPATH, searched before LD_LIBRARY_PATH (link with --enable-new-dtags)"
    fi
    local runpath
    runpath=$(sed -nE 's/.*\(RUNPATH\).*\[(.*)\]$/\1/p' <<<"$dynamic")
    if [ -n "$runpath" ]; then
        local entry
        IFS=: read -ra entries <<<"$runpath"
        for entry in "${entries[@]}"; do
            case $entry in
            '$ORIGIN' | '$ORIGIN/'*) ;;
            *) fault "$file" "run path entry $entry is not relative to \$ORIGIN" ;;
            esac
        done
    elif grep -qE '\(NEEDED\).*\[lib(quenby|tarrow_util)\.so(\.[0-9]+)*\]' <<<"$dynamic"; then
        fault "$file" "needs a library of this build but has no RUNPATH with \$ORIGIN"
    fi
}

program=0
for arg in "$@"; do
    case $arg in
    --fortified) fortified=1 ;;
    --program) program=1 ;;
    *)
        check "$arg" "$program"
        program=0
        ;;
    esac
done
if [ "$faults" -gt 0 ]; then
    echo "$faults hardening fault(s)" >&2
    exit 1
fi
