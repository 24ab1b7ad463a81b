# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The rules the project's scripts share, one function each: a finding
# counted, a kill that still runs the clean-up, a tool that must be there,
# what makes an ELF program static, a SHA-256 file beside a package, a
# command the README shows, and another user to build as. Sourced, not
# run: by scripts of packaging/, .ci/ and cmake/scripts/, and by
# tests/harness.sh, which keeps its own need.

# fail MESSAGE...: a finding, on stderr as a FAIL: line (after
# "$fail_subject: " where the script names what it checks), counted in
# failures.
failures=0
fail() {
    echo "FAIL: ${fail_subject:+$fail_subject: }$*" >&2
    failures=$((failures + 1))
}

# exit_on_signals: INT, TERM and HUP exit as the shell does on each (128 +
# the signal's number), so that the EXIT trap, the clean-up, runs on a kill
# too.
exit_on_signals() {
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
}

# have TOOL: TOOL, a program on PATH or a file by its absolute path, is here.
have() {
    if [[ $1 == /* ]]; then
        [ -e "$1" ]
    else
        command -v "$1" >/dev/null 2>&1
    fi
}

# need TOOL PACKAGE: TOOL is here, or the script stops with status 2,
# naming the Debian package that has it.
need() {
    have "$1" || { echo "${0##*/}: $1 is not installed (Debian package $2)" >&2; exit 2; }
}

# elf_links HEADERS: what links an ELF program dynamically, by readelf -l
# -d's HEADERS of it (in the C locale), one a line: "interpreter" for a
# PT_INTERP, "needed" for a DT_NEEDED. A static program has neither, a
# static PIE too (of type DYN, with a dynamic section of its own).
elf_links() {
    ! grep -q 'Requesting program interpreter' <<<"$1" || echo interpreter
    ! grep -q '(NEEDED)' <<<"$1" || echo needed
}

# write_sha256 FILE...: FILE.sha256 beside each FILE, naming it bare, as
# packaging/check-sha256 and a user's sha256sum -c read it.
write_sha256() {
    local file
    for file; do
        (cd "$(dirname "$file")" && sha256sum "$(basename "$file")" >"$(basename "$file").sha256") || return
    done
}

# readme_line README PATTERN: the one text of README that the extended
# regular expression PATTERN matches (as grep -o finds it, a quoted
# command without its backquotes); none, or more than one, is said on
# stderr, with status 1.
readme_line() {
    local found
    # shellcheck disable=SC2016 # backquotes, not commands
    found=$(grep -oE -- "$2" "$1" | sed 's/^`//; s/`$//')
    [ -n "$found" ] || { echo "$1 shows no line like $2" >&2; return 1; }
    [[ $found != *$'\n'* ]] || { echo "$1 shows more than one line like $2" >&2; return 1; }
    printf '%s\n' "$found"
}

# other_user WHO [--namespace]: another user than the caller, for a build
# that must not write through read-only modes or depend on its builder:
# nobody when the caller is root; otherwise, with --namespace, root in a
# user namespace of its own where the kernel lets one be made; else the
# caller itself. Sets other (who, for a message), as_other (the words that
# run a command as that user, none for the caller) and other_owner (whom
# to give that user's folders, empty for none). Without nobody, root's
# script (WHO) stops with status 2.
# shellcheck disable=SC2034 # the caller's
other_user() {
    other=$(id -un) as_other=() other_owner=""
    if [ "$(id -u)" -eq 0 ]; then
        other=nobody other_owner=nobody
        id nobody >/dev/null 2>&1 ||
            { echo "$1: no user 'nobody' to build as: useradd --system --user-group --no-create-home nobody" >&2; exit 2; }
        as_other=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    elif [ "${2:-}" = --namespace ] && unshare --map-root-user true 2>/dev/null; then
        other="root in a user namespace"
        as_other=(unshare --map-root-user)
    fi
}
