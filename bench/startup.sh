#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the instructions of one whole run, start-up included, with callgrind:
# the floor (bench/floor.c, two write calls, linked as the program is:
# static, or static PIE with the same packed relocations), the program, and
# coreutils' printf printing the same two lines. Instruction counts repeat
# exactly from run to run, unlike wall time. Each run gets the same small
# environment, only a UTF-8 locale, because glibc's start-up reads every
# variable: from the caller's shell, the counts would differ with its size.
# For the same reason each program runs from one fixed path, in one fixed
# folder: start-up reads those too.
#
# usage: bench/startup.sh [--check DOC | --write DOC] [PROGRAM [MAX_X_FLOOR MAX_X_PRINTF]]
#   PROGRAM defaults to build/string-swap-demo, the goals to the default
#   preset's in bench/startup-goals.txt. The last line printed is the
#   program's row of docs/benchmarks.md's table: the release, the preset
#   (PROGRAM's folder), its compiler (from CMake's record there) and glibc,
#   then the counts of the floor and the program, and their ratio.
#   --check DOC  exits 1 unless DOC carries that row as it is, where DOC's
#                row of that release and preset names this compiler and
#                glibc; measured with another toolchain (a point release
#                since, or none in DOC), the row is only printed, with the
#                command that writes it, and the goals alone decide
#   --write DOC  puts it in DOC, in place of the row of that release and preset
#        bench/startup.sh --check-row DOC ROW
#   --check's comparison alone, of ROW
# exit status: 0 within the goals (at most MAX_X_FLOOR times the floor and
#   at most MAX_X_PRINTF times printf), 1 a goal missed, --check's row not
#   in DOC, or --write's DOC without its row, 2 misuse.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# check_row DOC ROW PROGRAM: DOC carries ROW as it is, where DOC's row of
# ROW's release and preset names ROW's compiler and glibc; otherwise ROW is
# only printed, with the command that writes it.
check_row() {
    local doc=$1 row=$2 key toolchain
    key=$(cut -d'|' -f1-3 <<<"$row")\|
    toolchain=$(cut -d'|' -f1-5 <<<"$row")\|
    grep -qxF -- "$row" "$doc" && return
    if grep -qF -- "$toolchain" "$doc"; then
        echo "$doc does not carry this row; it says: $(grep -F -- "$key" "$doc")" >&2
        echo "to write it: bench/startup.sh --write $doc $3" >&2
        return 1
    fi
    echo "$doc has no row of this toolchain, only: $(grep -F -- "$key" "$doc" || echo nothing); to write it: bench/startup.sh --write $doc $3"
}

mode="" doc=""
case ${1:-} in
--check | --write)
    mode=$1 doc=${2:?usage: bench/startup.sh [--check DOC | --write DOC] [PROGRAM [MAX_X_FLOOR MAX_X_PRINTF]]}
    [ -f "$doc" ] || { echo "no file $doc" >&2; exit 2; }
    shift 2
    ;;
--check-row)
    { [ $# -eq 3 ] && [ -f "$2" ]; } || { echo "usage: bench/startup.sh --check-row DOC ROW" >&2; exit 2; }
    check_row "$2" "$3" PROGRAM
    exit
    ;;
esac
program=${1:-$here/../build/string-swap-demo}
goal=${2:-$(awk '$1 == "default" { print $2 }' "$here/startup-goals.txt")}
goal_printf=${3:-$(awk '$1 == "default" { print $3 }' "$here/startup-goals.txt")}
for number in "$goal" "$goal_printf"; do
    [[ $number =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "the goals must be numbers, not '$number'" >&2; exit 2; }
done
[ -x "$program" ] || { echo "no program at $program: build it first (see README)" >&2; exit 2; }
command -v cc >/dev/null || { echo "cc is not installed" >&2; exit 2; }
# By path: the emptied environment has no PATH to find it by.
valgrind=$(type -P valgrind) || { echo "valgrind is not installed" >&2; exit 2; }
printf_bin=$(type -P printf) || { echo "coreutils' printf is not installed" >&2; exit 2; }

# Not under TMPDIR, whose length varies: /tmp and a name of fixed length.
work=$(mktemp -d /tmp/string-swap-demo-startup.XXXXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/program"
# The floor is linked as the program is, so that the ratio compares like
# with like: a static PIE (ELF type DYN without an interpreter) with packed
# relocations where the program has them; otherwise -static.
command -v readelf >/dev/null || { echo "readelf is not installed (binutils)" >&2; exit 2; }
link=(-static)
# Read whole: grep -q would end a pipe early, and pipefail take that for no match.
elf=$(readelf -l -h -d "$program") || { echo "readelf cannot read $program" >&2; exit 2; }
if ! grep -q 'Requesting program interpreter' <<<"$elf" && grep -qE '^ +Type: +DYN' <<<"$elf"; then
    link=(-fPIE -static-pie)
    ! grep -q '(RELR)' <<<"$elf" || link+=("-Wl,-z,pack-relative-relocs")
fi
# shellcheck source=tests/expected-output.sh
. "$here/../tests/expected-output.sh"
cc -O2 "${link[@]}" -DFIRST_LINE="\"${expected_lines[0]}\\n\"" -DSECOND_LINE="\"${expected_lines[1]}\\n\"" \
    -o "$work/floor" "$here/floor.c"
# All three must print the program's bytes, or the counts compare unlike work.
want=$(printf '%s\n' "${expected_lines[@]}"; printf x)
prints_lines() {
    local got
    got=$("$@"; printf x)
    [ "$got" = "$want" ] || { echo "$1 does not print the program's two lines" >&2; exit 2; }
}
prints_lines "$work/floor"
prints_lines "$program"
prints_lines "$printf_bin" '%s\n' "${expected_lines[@]}"

# instructions COMMAND...: the instructions one run of COMMAND executes.
instructions() {
    (cd "$work" && env -i LANG=C.UTF-8 "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null) |
        sed -nE 's/^==[0-9]+== Collected : ([0-9]+)$/\1/p'
}

floor=$(instructions "$work/floor")
demo=$(instructions "$work/program")
coreutils=$(instructions "$printf_bin" '%s\n' "${expected_lines[@]}")
if [ -z "$floor" ] || [ -z "$demo" ] || [ -z "$coreutils" ]; then
    echo "callgrind gave no count" >&2
    exit 2
fi

status=0
awk -v floor="$floor" -v demo="$demo" -v coreutils="$coreutils" -v goal="$goal" \
    -v goal_printf="$goal_printf" -v link="${link[*]}" 'BEGIN {
    printf "%-18s %12s %10s\n", "one whole run", "instructions", "x floor"
    printf "%-18s %12d %10.2f   (C, %s)\n", "floor", floor, 1, link
    printf "%-18s %12d %10.2f\n", "string-swap-demo", demo, demo / floor
    printf "%-18s %12d %10.2f\n", "coreutils printf", coreutils, coreutils / floor
    printf "string-swap-demo / printf: %.2f\n", demo / coreutils
    ok = demo <= goal * floor && demo <= goal_printf * coreutils
    printf "goals (<= %s x floor, <= %s x printf): %s\n", goal, goal_printf, ok ? "met" : "MISSED"
    exit !ok
}' || status=1

# The row: a static program's counts repeat on the same release (coreutils'
# printf is dynamic, and its count does not, so the row leaves it out).
# shellcheck disable=SC1091 # the system's own
release=$(. /etc/os-release && echo "${NAME%% *} ${VERSION_ID:-$VERSION_CODENAME}")
folder=$(dirname "$program")
record=$(find "$folder/CMakeFiles" -maxdepth 2 -name CMakeCXXCompiler.cmake 2>/dev/null | head -n 1)
compiler="?"
[ -z "$record" ] || compiler=$(sed -nE 's/^set\(CMAKE_CXX_COMPILER_(ID|VERSION) "([^"]*)"\)$/\2/p' "$record" |
    sed 's/^GNU$/GCC/' | xargs)
glibc=$(dpkg-query -W -f '${source:Version}\n' libc6-dev 2>/dev/null | head -n 1)
thousands() { sed -E ':a; s/^([0-9]+)([0-9]{3})/\1,\2/; ta' <<<"$1"; }
key="| $release | \`$(basename "$folder")\` |"
toolchain="$key $compiler | glibc $glibc |"
row="$toolchain $(thousands "$floor") | $(thousands "$demo") | $(awk -v a="$demo" -v b="$floor" 'BEGIN { printf "%.2f", a / b }') |"
echo "$row"
case $mode in
--check)
    check_row "$doc" "$row" "$program" || exit 1
    ;;
--write)
    grep -qF -- "$key" "$doc" || { echo "$doc has no row that starts '$key': add one to its table" >&2; exit 1; }
    awk -v key="$key" -v row="$row" 'index($0, key) == 1 { print row; next } { print }' "$doc" >"$doc.new"
    mv "$doc.new" "$doc"
    echo "wrote it in $doc"
    ;;
esac
exit "$status"
