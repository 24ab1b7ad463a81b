# shellcheck shell=bash disable=SC2154 # here, program, runner, nl, expected_out and expected_error come from cases.sh
# SPDX-License-Identifier: MIT
# The helpers that cases of more than one kind use: a package made afresh,
# a Windows launch, the shipped program's protections.
# Sourced by tests/cases.sh.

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
