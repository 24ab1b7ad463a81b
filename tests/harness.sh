# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The harness of tests/cases.sh: how a case fails, skips or finds the
# harness itself at fault, and the expectations every group shares. Sourced
# by cases.sh, which then sets program, runner and run.

harness_error() {
    echo "HARNESS ERROR: $*" >&2
    exit 99
}

if [ -n "${SKIP_REASON:-}" ]; then
    echo "SKIP: $SKIP_REASON"
    exit 77
fi

case ${EOL:-} in
lf) nl=$'\n' ;;
crlf) nl=$'\r\n' ;;
*) harness_error "EOL must be lf or crlf, not '${EOL:-}'" ;;
esac
# The program's two lines, in order; every expectation below is built from them.
lines=("a cup" "give me")
expected_out=$(printf "%s$nl" "${lines[@]}"; printf x)
expected_out=${expected_out%x}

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
# and exited 0.
expect_normal() {
    expect_status "$1" "$2" 0
    expect_bytes "$1" out "$expected_out"
    expect_bytes "$1" err ""
}

# expect_write_error LABEL STATUS REASON: the run reported its lost output.
expect_write_error() {
    expect_status "$1" "$2" 1
    expect_bytes "$1" err "string-swap-demo: write error: $3$nl"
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
