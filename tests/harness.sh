# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The harness of the tests (tests/cases.sh, tests/lint.sh): how a case
# passes, fails, skips or finds the harness itself at fault, and how it
# compares bytes. Sourced.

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

# harness_finish NAME: the case or check NAME passed unless something failed.
harness_finish() {
    [ "$failures" -eq 0 ] || exit 1
    echo "PASS: $1"
}
