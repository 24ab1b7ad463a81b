#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs string-swap-demo the way a shell user would and checks one behaviour.
#
# usage: cases.sh CASE PROGRAM [RUNNER...]
#   RUNNER is the command that runs PROGRAM (an emulator such as wine), if any.
#        cases.sh --registry PLATFORM PROPERTY=VALUE...
#   what a build for PLATFORM (linux, windows) registers: a FACTS=... line,
#   the facts of a program with the build's PROPERTYs (program_facts
#   below), then each case of PLATFORM as NAME|LABELS, and |REASON where
#   one of its skip_if lines holds for those facts.
#        cases.sh --all LABEL PROGRAM [RUNNER...]
#   runs every Linux case labelled LABEL, each in a folder of its own, with
#   the facts of PROGRAM read off the file itself.
# environment:
#   EOL          lf or crlf: the line terminator the program's platform writes
#   FACTS        the program's facts, split by spaces (has_fact, skip_if)
#   REQUIRE_TEST_TOOLS
#                ON: a case's missing tool is a harness error, not a skip
#   KEEP_ENV     names of variables the runner itself needs in an emptied environment
#   UNDER_WINE   yes when the runner is Wine
#   VERSION      the version the build was configured with
#   and the variables of single cases (the package case's cpack, readelf and
#   manifest, ...), which tests/CMakeLists.txt sets on each and says there
# exit status: 0 pass, 1 the program misbehaved, 77 skipped, 99 the harness failed.
#
# A case is its function, in the one tests/*-cases.sh of its kind, the only
# one of them its run reads. Its line says where it means anything and its
# CTest labels: "case_NAME() { # PLATFORM: LABEL,...", PLATFORM any, linux
# or windows. Its body says when it cannot apply (skip_if FACT REASON) and
# the tools it runs (need TOOL PACKAGE). The harness, the expectations and
# the helpers the kinds share are in tests/harness.sh, the program's output
# in tests/expected-output.sh. Every run works in a folder of its own, made
# in the current one.

set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/harness.sh
. "$here/harness.sh" || { echo "HARNESS ERROR: cannot read $here/harness.sh" >&2; exit 99; }

# cases PLATFORM: the cases of PLATFORM (linux or windows), as NAME|LABELS
# lines, from each case's own line.
cases() {
    local line name platform labels
    while IFS= read -r line; do
        [[ $line =~ ^case_([a-z0-9_]+)\(\)\ \{\ \#\ (any|linux|windows):\ ([a-z]+(,[a-z]+)*)$ ]] ||
            harness_error "a case's line is not 'case_NAME() { # PLATFORM: LABEL,...': $line"
        name=${BASH_REMATCH[1]//_/-} platform=${BASH_REMATCH[2]} labels=${BASH_REMATCH[3]}
        [ "$platform" != any ] && [ "$platform" != "$1" ] || echo "$name|$labels"
    done < <(grep -h '^case_' "$here"/*-cases.sh)
}

# architecture FIELD VALUE COLUMN: the table of architectures' COLUMN on
# the row whose FIELD is VALUE.
architecture() {
    "$here/../packaging/architecture" "$@" || harness_error "cannot read cmake/architectures.txt"
}

# valgrind_for MACHINE: Debian has valgrind for MACHINE (uname -m's name):
# debian/control's valgrind line names its architecture, or none.
valgrind_for() {
    local control=$here/../packaging/debian/control line arch
    line=$(grep -E '^(Build-Depends:)?[[:space:]]+valgrind\b' "$control") || return 1
    [[ $line == *"valgrind ["* ]] || return 0
    arch=$(architecture UNAME "$1" DEBIAN)
    line=${line#*valgrind [}
    [ -n "$arch" ] && [[ " ${line%%]*} " == *" $arch "* ]]
}

# yes_no VALUE: yes or no, for a CMake boolean or either word.
yes_no() {
    case ${1^^} in
    ON | YES | TRUE | Y | 1) echo yes ;;
    OFF | NO | FALSE | N | 0 | "") echo no ;;
    *) harness_error "not a yes or no: '$1'" ;;
    esac
}

# program_facts PROPERTY=VALUE...: the facts that cases skip by (skip_if),
# one a line, of a program with these properties, each given once:
#   runner=none|emulator|wine  what runs it here
#   static=yes|no              linked statically
#   sanitizers=NAME,...        its sanitizers, as -fsanitize= names them; empty for none
#   stdlib=libstdc++|libc++    the standard library its strings are from (empty: libstdc++)
#   packages=yes|no            its packages are defined (a build's of its own)
#   debug=yes|no               it carries its debug information
#   machine=NAME               what uname -m says on its machine; empty when unknown
#   compiler=NAME              gnu, clang, or another
program_facts() {
    local -A property=()
    local entry key
    for entry; do property[${entry%%=*}]=${entry#*=}; done
    for key in runner static sanitizers stdlib packages debug machine compiler; do
        [ -n "${property[$key]+x}" ] || harness_error "no $key among the program's properties: $*"
    done
    case ${property[runner]} in
    wine) printf '%s\n' wine emulator ;;
    emulator) echo emulator ;;
    none) ;;
    *) harness_error "no runner '${property[runner]}'" ;;
    esac
    [ "$(yes_no "${property[static]}")" = no ] || echo static
    [ -z "${property[sanitizers]}" ] || echo sanitizers
    case ${property[stdlib]} in
    libc++) echo libc++ ;;
    libstdc++ | "") ;;
    *) harness_error "no standard library '${property[stdlib]}'" ;;
    esac
    [ "$(yes_no "${property[packages]}")" = yes ] || echo no-packages
    [ "$(yes_no "${property[debug]}")" = yes ] || echo stripped
    valgrind_for "${property[machine]}" || echo no-valgrind
    [ -z "${property[machine]}" ] || echo "arch=${property[machine]}"
    [ "${property[compiler]}" != clang ] || echo clang
}

# file_properties PROGRAM [RUNNER...]: the properties of an installed
# program, read off the file: there are no packages, and RUNNER is an
# emulator.
file_properties() {
    local elf symbols machine sanitizers=() static=yes debug=no stdlib=libstdc++ compiler=gnu runner=emulator
    need readelf
    elf=$(readelf -h -l -d -S -W "$1" 2>&1) || harness_error "readelf cannot read $1: $elf"
    symbols=$(readelf -s -W "$1" 2>/dev/null | awk '{ print $8 }')
    [ -z "$(elf_links "$elf")" ] || static=no
    ! grep -qE '\] \.debug_info ' <<<"$elf" || debug=yes
    ! grep -qE '^__asan_init(@|$)' <<<"$symbols" || sanitizers+=(address)
    ! grep -q '^__ubsan_handle_' <<<"$symbols" || sanitizers+=(undefined)
    # std::__1, libc++'s inline namespace.
    ! grep -q '^_ZNSt3__1' <<<"$symbols" || stdlib=libc++
    [[ $(readelf -p .comment "$1" 2>/dev/null) != *"clang version"* ]] || compiler=clang
    # The UNAME of the rows of its machine: of two (armhf and armel share
    # one), it cannot be told.
    machine=$(architecture ELF "$(sed -nE 's/^ +Machine: +//p' <<<"$elf")" UNAME)
    [[ $machine != *$'\n'* ]] || machine=""
    if [ $# -eq 1 ]; then
        runner=none
        [ -n "$machine" ] || machine=$(uname -m)
    fi
    (IFS=,; echo "runner=$runner static=$static sanitizers=${sanitizers[*]} stdlib=$stdlib packages=no debug=$debug machine=$machine compiler=$compiler")
}

# --registry PLATFORM PROPERTY=VALUE...: the facts of the build's program,
# as a FACTS= line, then the cases a build for PLATFORM registers.
if [ "${1:-}" = --registry ]; then
    [ $# -ge 2 ] || harness_error "usage: cases.sh --registry PLATFORM PROPERTY=VALUE..."
    platform=$2
    shift 2
    found=$(program_facts "$@") || exit 99
    mapfile -t facts <<<"$found"
    rows=$(cases "$platform") || exit 99
    echo "FACTS=${facts[*]}"
    # Each row, and the reason of a case that this build's facts skip,
    # which configure shows: the test's own SKIP line reaches only ctest -V.
    while IFS='|' read -r name labels; do
        reason=$(awk -v start="case_${name//-/_}() {" 'index($0, start) == 1 { on = 1; next } on && /^}/ { exit }
            on && $1 == "skip_if" { print $2 "|" $0 }' "$here"/*-cases.sh | while IFS='|' read -r fact line; do
            FACTS="${facts[*]}" has_fact "$fact" && { sed -E 's/^[^"]*"(.*)"$/\1/' <<<"$line"; break; }
        done)
        echo "$name|$labels${reason:+|$reason}"
    done <<<"$rows"
    exit 0
fi

# --all LABEL PROGRAM [RUNNER...]: every Linux case labelled LABEL against
# PROGRAM, each in a folder of its own under the current one, as the Debian
# package's tests run them; fails if any case fails.
if [ "${1:-}" = --all ]; then
    [ $# -ge 3 ] || harness_error "usage: cases.sh --all LABEL PROGRAM [RUNNER...]"
    properties=$(file_properties "${@:3}") || exit 99
    # shellcheck disable=SC2086 # one word a property, and no property value has a space
    found=$(program_facts $properties) || exit 99
    mapfile -t facts <<<"$found"
    echo "facts of $3: ${facts[*]}"
    rows=$(cases linux) || exit 99
    status=0
    while IFS='|' read -r name labels; do
        [[ ,$labels, == *,"$2",* ]] || continue
        result=0
        report=$(FACTS="${facts[*]}" bash "$here/cases.sh" "$name" "${@:3}") || result=$?
        printf '%s\n' "$report"
        # A skip says why, as skip prints it; any other 77 fails.
        if [ "$result" -eq 77 ] && ! grep -q '^SKIP: ' <<<"$report"; then
            echo "FAIL: $name exited as skipped, and gave no reason" >&2
            status=1
        elif [ "$result" -ne 0 ] && [ "$result" -ne 77 ]; then
            status=1
        fi
    done <<<"$rows"
    exit "$status"
fi

# shellcheck source=tests/expected-output.sh
. "$here/expected-output.sh" || harness_error "cannot read $here/expected-output.sh"

case ${EOL:-} in
lf) nl=$'\n' ;;
crlf) nl=$'\r\n' ;;
*) harness_error "EOL must be lf or crlf, not '${EOL:-}'" ;;
esac
# The program's two lines, in order; every expectation is built from them.
lines=("${expected_lines[@]}")
expected_out=$(printf "%s$nl" "${lines[@]}"; printf x)
expected_out=${expected_out%x}

[ $# -ge 2 ] || harness_error "usage: cases.sh CASE PROGRAM [RUNNER...] | --registry PLATFORM PROPERTY=VALUE... | --all LABEL PROGRAM [RUNNER...]"
case_name=$1
# Absolute: the case runs it from a folder of its own.
program=$(realpath -e -- "$2") || harness_error "no program $2"
shift 2
runner=("$@")
# shellcheck disable=SC2034 # the cases run it
run=("${runner[@]}" "$program")

# The file of the case's kind, and only it.
fn=case_${case_name//-/_}
kind=$(grep -l "^$fn() { #" "$here"/*-cases.sh)
[ -n "$kind" ] || harness_error "no case named '$case_name'"
[[ $kind != *$'\n'* ]] || harness_error "$fn is defined in more than one file:$nl$kind"
# shellcheck source=/dev/null # one of tests/*-cases.sh
. "$kind" || harness_error "cannot read $kind"
# Each run has a folder of its own, so that two runs on one build tree never
# meet; a passing run's goes, a failing one's stays to be looked at.
scratch=$(mktemp -d "$PWD/$case_name.XXXXXX") || harness_error "cannot make a folder for $case_name in $PWD"
cd "$scratch" || harness_error "cannot enter $scratch"
"$fn"
cd .. || harness_error "cannot leave $scratch"
if [ "$failures" -eq 0 ]; then
    rm -rf "$scratch"
else
    echo "the files of this run are in $scratch" >&2
fi
harness_finish "$case_name"
