# shellcheck shell=bash disable=SC2154 # here, program, runner, expected_out, expected_error, the statuses and nl come from cases.sh
# SPDX-License-Identifier: MIT
# The harness of the tests (tests/cases.sh, tests/lint.sh): how a case
# passes, fails, skips or finds the harness itself at fault, how it
# compares bytes, and the expectations and helpers of more than one kind of
# case (a package made afresh, a Windows launch, the shipped program's
# protections). Sourced.

# The tools whose output the checks read speak the C locale, whatever the
# user's (readelf translates its headers); a row that tests a locale names
# its own.
export LC_ALL=C
unset LANGUAGE

harness_error() {
    echo "HARNESS ERROR: $*" >&2
    exit 99
}

# fail, and the rules the scripts share; need is the harness's own, below.
# shellcheck source=packaging/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../packaging/lib.sh" || harness_error "cannot read packaging/lib.sh"

# skip REASON: the case cannot apply here, unless something already failed.
# CTest reads its line as the skip (SKIP_REGULAR_EXPRESSION); any other
# exit, 77 too, is the case's pass or failure.
skip() {
    [ "${failures:-0}" -eq 0 ] || exit 1
    if [ -n "${EXPECTED_SKIPS:-}" ] && [[ " $EXPECTED_SKIPS " != *" ${case_name:-} "* ]]; then
        echo "FAIL: ${case_name:-}: skips ($*), and this build's STRING_SWAP_DEMO_EXPECTED_SKIPS ($EXPECTED_SKIPS) does not name it" >&2
        exit 1
    fi
    echo "SKIP: $*"
    # Like a passing run, a skipped one leaves no folder behind.
    [ -z "${scratch:-}" ] || { cd / && rm -rf "$scratch"; }
    exit 77
}

# skip_if FACT REASON: skips where the program has FACT.
skip_if() {
    ! has_fact "$1" || skip "$2"
}

# need TOOL [PACKAGE[@windows]]: TOOL, a program on PATH or a file by its
# absolute path, is here. A case names its tool's Debian package, or
# Essential for one that every Debian system has, with @windows where only
# a Windows build's run needs it; lint-packages holds the package lists and
# debian/control to these lines, as they are written. Without it, the case
# skips, saying so, unless REQUIRE_TEST_TOOLS is ON (the presets, the Debian
# build), where a missing tool is a harness error. A tool with no PACKAGE
# is the harness's own, found by CMake.
need() {
    ! have "$1" || return 0
    [ $# -ge 2 ] || harness_error "$1 is not installed"
    local package=${2%@*} require=${REQUIRE_TEST_TOOLS:-}
    local from="Debian package $package" fix="apt-get install $package"
    [ "$package" != Essential ] || from="an Essential Debian package" fix="reinstall it"
    [[ ${require^^} =~ ^(ON|YES|TRUE|Y|1)$ ]] ||
        skip "$1 is missing ($from)"
    harness_error "$1 is missing ($from): $fix"
}

# require_env NAME...: the caller has set every NAME.
require_env() {
    local name
    for name in "$@"; do
        [ -n "${!name:-}" ] || harness_error "$name must be set"
    done
}

# expect_crlf LABEL FOLDER: FOLDER's documents, every file but the .exe,
# end each line with CR LF, as Windows users open them.
expect_crlf() {
    local lf
    lf=$(cd "$2" && find . -type f ! -name '*.exe' -exec grep -lav $'\r$' {} + | sort | paste -sd ' ')
    [ -z "$lf" ] || fail "${1:+$1, }these have a line that ends in LF alone, not CR LF: $lf"
}

# expect_bytes LABEL FILE BYTES: FILE holds exactly BYTES.
expect_bytes() {
    printf '%s' "$3" >expected.bin || harness_error "cannot write expected.bin"
    [ -f "$2" ] || harness_error "$1: $2 was not created"
    if ! cmp -s expected.bin "$2"; then
        fail "$1: $2 is not what was expected"
        echo "expected:" >&2
        od -c expected.bin >&2
        echo "got:" >&2
        od -c "$2" >&2
    fi
}

expect_status() {
    [ "$2" -eq "$3" ] || fail "$1: exit status $2, expected $3"
}

# expect_normal LABEL STATUS: the run left the two lines in out, nothing in err
# and exited as a run that wrote them does.
expect_normal() {
    expect_status "$1" "$2" "$expected_status"
    expect_bytes "$1" out "$expected_out"
    expect_bytes "$1" err ""
}

# expect_write_error LABEL STATUS REASON: the run reported its lost output.
expect_write_error() {
    expect_status "$1" "$2" "$expected_error_status"
    expect_bytes "$1" err "$expected_error: $3$nl"
}

# check_normal LABEL COMMAND...: COMMAND, with stdout and stderr to files,
# behaves like a plain run of the program.
check_normal() {
    local label=$1 status
    shift
    rm -f out err
    "$@" >out 2>err
    status=$?
    expect_normal "$label" "$status"
}

# has_fact FACT: FACT is one of the program's facts (program_facts in
# tests/cases.sh), which cases.sh gives every case in FACTS.
has_fact() {
    [ -n "${FACTS+x}" ] || harness_error "FACTS must be set"
    [[ " $FACTS " == *" $1 "* ]]
}

# harness_finish NAME: the case or check NAME passed unless something failed.
harness_finish() {
    if [ -n "${EXPECTED_SKIPS:-}" ] && [[ " $EXPECTED_SKIPS " == *" $1 "* ]]; then
        fail "$1 ran, and this build's STRING_SWAP_DEMO_EXPECTED_SKIPS ($EXPECTED_SKIPS) says it skips: take it off"
    fi
    [ "$failures" -eq 0 ] || exit 1
    echo "PASS: $1"
}

# run_cpack FOLDER: the build's packages, made afresh in FOLDER by whoever
# runs the case. That the bytes do not depend on who packs them (tar run
# by root would store each member's own owner) is check-reproducible's to
# hold: its second build runs as another user, and is compared byte for
# byte with the workflows'.
run_cpack() {
    require_env CPACK CPACK_CONFIG
    rm -rf "$1"
    mkdir "$1" || harness_error "cannot make $1"
    "$CPACK" --config "$CPACK_CONFIG" -B "$1" >cpack.log 2>&1 && return 0
    cat cpack.log >&2
    fail "cpack failed"
    return 1
}

# The program started as Windows starts one from another program: through
# tests/launcher.cpp, which calls CreateProcess with the three handles given
# outright (a null handle is Windows' closed stream). The launcher's stderr,
# where a "pipe" stderr is copied, goes to err; a "file:out.txt" stdout
# stays in out.txt.
# usage: check_launch LABEL STDIN STDOUT STDERR STATUS lines|nothing|MESSAGE
check_launch() {
    require_env LAUNCHER
    local label=$1 stdin=$2 stdout=$3 stderr=$4 want_status=$5 want=$6 exe status
    exe=$(basename "$program")
    cp "$program" "$exe" || harness_error "cannot copy $program here"
    rm -f out.txt err
    "${runner[@]}" "$LAUNCHER" "$stdin" "$stdout" "$stderr" "$exe" >launcher.out 2>err
    status=$?
    [ "$status" -ne 120 ] || { cat err >&2; harness_error "$label: the launcher failed"; }
    expect_status "$label" "$status" "$want_status"
    case $want in
    lines)
        expect_bytes "$label" out.txt "$expected_out"
        expect_bytes "$label" err ""
        ;;
    nothing) expect_bytes "$label" err "" ;;
    *) expect_bytes "$label" err "$expected_error: $want$nl" ;;
    esac
}

# expect_protections PACKAGED [OPTION...]: the packaged program, which must be
# the build's own stripped, has the protections a distribution gives its
# programs (packaging/protections.sh, which takes the OPTIONs).
expect_protections() {
    require_env STRIP
    local report
    report=$(bash "$here/../packaging/protections.sh" --built "$program" --strip "$STRIP" "${@:2}" "$1" 2>&1)
    case $? in
    0) ;;
    1) fail "the packaged program lacks protections:$nl$report" ;;
    *) harness_error "protections.sh: $report" ;;
    esac
}
