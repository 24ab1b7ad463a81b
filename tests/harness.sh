# shellcheck shell=bash disable=SC2154 # expected_out, expected_error, the statuses and nl come from cases.sh
# SPDX-License-Identifier: MIT
# The harness of the tests (tests/cases.sh, tests/lint.sh): how a case
# passes, fails, skips or finds the harness itself at fault, how it
# compares bytes, and the expectations of more than one kind of case. Sourced.

# The tools whose output the checks read speak the C locale, whatever the
# user's (readelf translates its headers); a row that tests a locale names
# its own.
export LC_ALL=C
unset LANGUAGE

harness_error() {
    echo "HARNESS ERROR: $*" >&2
    exit 99
}

if [ -n "${SKIP_REASON:-}" ]; then
    echo "SKIP: $SKIP_REASON"
    exit 77
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

need() {
    command -v "$1" >/dev/null 2>&1 || harness_error "$1 is not installed"
}

# require_env NAME...: the caller has set every NAME.
require_env() {
    local name
    for name in "$@"; do
        [ -n "${!name:-}" ] || harness_error "$name must be set"
    done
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

# has_fact FACT: FACT is one of the program's facts (tests/cases.txt), which
# cases.sh gives every case in FACTS.
has_fact() {
    [ -n "${FACTS+x}" ] || harness_error "FACTS must be set"
    [[ " $FACTS " == *" $1 "* ]]
}

# harness_finish NAME: the case or check NAME passed unless something failed.
harness_finish() {
    [ "$failures" -eq 0 ] || exit 1
    echo "PASS: $1"
}
