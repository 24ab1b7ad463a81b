#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs string-swap-demo the way a shell user would and checks one behaviour.
#
# usage: cases.sh CASE PROGRAM [RUNNER...]
#   RUNNER is the command that runs PROGRAM (an emulator such as wine), if any.
#        cases.sh --registry PLATFORM PROPERTY=VALUE...
#   what a build for PLATFORM (linux, windows) registers: a FACTS=... line,
#   then each case with its skip decided from the facts of a program with
#   the build's PROPERTYs (program_facts below; tests/CMakeLists.txt).
#        cases.sh --all LABEL PROGRAM [RUNNER...]
#   runs every Linux case labelled LABEL, each in a folder of its own, with
#   the facts of PROGRAM read off the file itself.
# environment:
#   EOL          lf or crlf: the line terminator the program's platform writes
#   FACTS        the program's facts, split by spaces (has_fact)
#   SKIP_REASON  when set, the case does not apply to this build: say why and skip
#   KEEP_ENV     names of variables the runner itself needs in an emptied environment
#   UNDER_WINE   yes when the runner is Wine
#   VERSION      the version the build was configured with
#   and the variables of single cases (the package case's cpack, readelf and
#   manifest, ...), which tests/CMakeLists.txt sets on each and says there
# exit status: 0 pass, 1 the program misbehaved, 77 skipped, 99 the harness failed.
#
# Every run of a case works in a folder of its own, made in the current one.
# A case is its function case_NAME, in the one tests/*-cases.sh of its kind,
# the only one of them its run reads; the harness and the expectations the
# kinds share are in tests/harness.sh, the program's output in
# tests/expected-output.sh, and the helpers of more than one kind in
# tests/helpers.sh.

set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/harness.sh
. "$here/harness.sh" || { echo "HARNESS ERROR: cannot read $here/harness.sh" >&2; exit 99; }

# The table of cases, tests/cases.txt: its rows for PLATFORM (linux or
# windows), as NAME|LABELS|TOOLS|SKIPS lines, each case checked to be both
# a row and a function.
table_rows() {
    local name platforms labels tools skips rest listed=() defined fn
    defined=$(sed -nE 's/^case_([a-z0-9_]+)\(\) \{$/\1/p' "$here"/*-cases.sh | tr _ -)
    while IFS= read -r line; do
        [[ $line == \#* || -z $line ]] && continue
        IFS='|' read -r name platforms labels tools skips rest <<<"${line// | /|}"
        if [ -z "$skips" ] || [ -n "$rest" ]; then
            harness_error "tests/cases.txt: not five columns: $line"
        fi
        grep -qxF -- "$name" <<<"$defined" || harness_error "tests/cases.txt names $name, and no tests/*-cases.sh defines case_${name//-/_}"
        listed+=("$name")
        case $platforms in
        any | linux | windows) ;;
        *) harness_error "tests/cases.txt: $name: no platform '$platforms'" ;;
        esac
        if [ "$platforms" = any ] || [ "$platforms" = "$1" ]; then
            echo "$name|$labels|$tools|$skips"
        fi
    done <"$here/cases.txt"
    for fn in $defined; do
        printf '%s\n' "${listed[@]}" | grep -qxF "$fn" || harness_error "case_${fn//-/_} has no row in tests/cases.txt"
    done
}

# skip_reason SKIPS FACT...: the reason of the first of SKIPS whose fact is
# among the FACTs; nothing when none is.
skip_reason() {
    local skips=$1 entry fact
    shift
    [ "$skips" != - ] || return 0
    while [ -n "$skips" ]; do
        entry=${skips%%; *}
        if [ "$entry" = "$skips" ]; then skips=""; else skips=${skips#*; }; fi
        fact=${entry%%: *}
        if printf '%s\n' "$@" | grep -qxF -- "$fact"; then
            echo "${entry#*: }"
            return 0
        fi
    done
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

# program_facts PROPERTY=VALUE...: the facts of tests/cases.txt, one a line,
# of a program with these properties, each given once:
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
    ! grep -qE 'Requesting program interpreter|\(NEEDED\)' <<<"$elf" || static=no
    ! grep -qE '\] \.debug_info ' <<<"$elf" || debug=yes
    ! grep -qE '^__asan_init(@|$)' <<<"$symbols" || sanitizers+=(address)
    ! grep -q '^__ubsan_handle_' <<<"$symbols" || sanitizers+=(undefined)
    # std::__1, libc++'s inline namespace.
    ! grep -q '^_ZNSt3__1' <<<"$symbols" || stdlib=libc++
    [[ $(readelf -p .comment "$1" 2>/dev/null) != *"clang version"* ]] || compiler=clang
    machine=$(architecture ELF "$(sed -nE 's/^ +Machine: +//p' <<<"$elf")" UNAME)
    if [ $# -eq 1 ]; then
        runner=none
        [ -n "$machine" ] || machine=$(uname -m)
    fi
    (IFS=,; echo "runner=$runner static=$static sanitizers=${sanitizers[*]} stdlib=$stdlib packages=no debug=$debug machine=$machine compiler=$compiler")
}

# --registry PLATFORM PROPERTY=VALUE...: the facts of the build's program,
# as a FACTS= line, then the cases a build for PLATFORM registers, as
# NAME|LABELS|SKIP_REASON|TOOLS lines: the reason empty where the case
# applies, the tools those its run on PLATFORM needs (TOOL=PACKAGE, split
# by commas).
if [ "${1:-}" = --registry ]; then
    [ $# -ge 2 ] || harness_error "usage: cases.sh --registry PLATFORM PROPERTY=VALUE..."
    platform=$2
    shift 2
    found=$(program_facts "$@") || exit 99
    mapfile -t facts <<<"$found"
    rows=$(table_rows "$platform") || exit 99
    echo "FACTS=${facts[*]}"
    while IFS='|' read -r name labels tools skips; do
        needed=()
        if [ "$tools" != - ]; then
            IFS=, read -ra listed <<<"$tools"
            for tool in "${listed[@]}"; do
                case $tool in
                *@"$platform") needed+=("${tool%@*}") ;;
                *@*) ;;
                *) needed+=("$tool") ;;
                esac
            done
        fi
        (IFS=,; echo "$name|$labels|$(skip_reason "$skips" "${facts[@]}")|${needed[*]}")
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
    rows=$(table_rows linux) || exit 99
    status=0
    while IFS='|' read -r name labels _ skips; do
        [[ ,$labels, == *,"$2",* ]] || continue
        result=0
        reason=$(skip_reason "$skips" "${facts[@]}")
        FACTS="${facts[*]}" SKIP_REASON=$reason bash "$here/cases.sh" "$name" "${@:3}" || result=$?
        # Only a case whose facts say it cannot apply may skip.
        if [ "$result" -eq 77 ] && [ -z "$reason" ]; then
            echo "FAIL: $name skipped, though its facts say it applies" >&2
            status=1
        elif [ "$result" -ne 0 ] && [ "$result" -ne 77 ]; then
            status=1
        fi
    done <<<"$rows"
    exit "$status"
fi

# shellcheck source=tests/expected-output.sh
. "$here/expected-output.sh" || harness_error "cannot read $here/expected-output.sh"
# shellcheck source=tests/helpers.sh
. "$here/helpers.sh" || harness_error "cannot read $here/helpers.sh"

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
kind=$(grep -l "^$fn() {\$" "$here"/*-cases.sh)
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
