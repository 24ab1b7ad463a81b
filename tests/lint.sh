#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The static checks, one a run, over the files git tracks.
#
# usage: lint.sh format SOURCE_DIR        clang-format finds nothing to change
#        lint.sh shellcheck SOURCE_DIR    shellcheck finds nothing in any script
#        lint.sh spdx SOURCE_DIR          every source, script and CMake file has
#                                         an SPDX-License-Identifier line near its top
#        lint.sh links SOURCE_DIR         every relative link in a tracked Markdown
#                                         file names a file or folder that exists
#        lint.sh clang-symbols PROGRAM NAMESPACE OTHER
#                                         PROGRAM was built by Clang, and its strings
#                                         come from the standard library whose inline
#                                         namespace is NAMESPACE, not OTHER's
# environment: CLANG_FORMAT, SHELLCHECK  the tools to run (default: from PATH)
# exit status: 0 pass, 1 a finding, 77 skipped, 99 the harness failed.
set -u
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/harness.sh
. "$here/harness.sh" || { echo "HARNESS ERROR: cannot read $here/harness.sh" >&2; exit 99; }

# tracked PATTERN...: the tracked files that match a pattern, one a line.
tracked() {
    git -C "$source_dir" ls-files -- "$@" || harness_error "git cannot list the tracked files"
}

# scripts: every tracked shell script, by its name or its first line.
scripts() {
    local file
    tracked | while IFS= read -r file; do
        case $file in
        *.sh) echo "$file" ;;
        *) head -n 1 "$source_dir/$file" 2>/dev/null | grep -qE '^#!.*[/ ](ba)?sh$' && echo "$file" ;;
        esac
    done
}

[ $# -ge 2 ] || harness_error "usage: lint.sh CHECK SOURCE_DIR | lint.sh clang-symbols PROGRAM NAMESPACE OTHER"
check=$1
if [ "$check" != clang-symbols ]; then
    source_dir=$2
    need git
    if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        echo "SKIP: $source_dir is not a git checkout, and the checks read the tracked files"
        exit 77
    fi
    cd "$source_dir" || harness_error "cannot enter $source_dir"
fi

case $check in
format)
    clang_format=${CLANG_FORMAT:-clang-format}
    need "$clang_format"
    mapfile -t files < <(tracked '*.cpp' '*.hpp' '*.c' '*.h')
    [ ${#files[@]} -gt 0 ] || harness_error "no C or C++ source is tracked"
    "$clang_format" --dry-run --Werror "${files[@]}" || fail "clang-format would change the formatting"
    ;;
shellcheck)
    shellcheck=${SHELLCHECK:-shellcheck}
    need "$shellcheck"
    mapfile -t files < <(scripts)
    [ ${#files[@]} -gt 0 ] || harness_error "no shell script is tracked"
    "$shellcheck" -x "${files[@]}" || fail "shellcheck has findings"
    ;;
spdx)
    mapfile -t files < <(
        tracked '*.cpp' '*.hpp' '*.c' '*.h' '*.cmake' '*.rc.in' CMakeLists.txt '*/CMakeLists.txt' \
            packaging/debian/rules
        scripts
    )
    [ ${#files[@]} -gt 0 ] || harness_error "no source is tracked"
    for file in $(printf '%s\n' "${files[@]}" | LC_ALL=C sort -u); do
        head -n 5 "$file" | grep -q 'SPDX-License-Identifier: MIT' ||
            fail "no SPDX-License-Identifier line near the top of $file"
    done
    ;;
links)
    mapfile -t files < <(tracked '*.md')
    [ ${#files[@]} -gt 0 ] || harness_error "no Markdown file is tracked"
    for file in "${files[@]}"; do
        # The targets of [text](target) and ![text](target), without anchors.
        while IFS= read -r target; do
            case $target in
            http://* | https://* | mailto:* | '') continue ;;
            esac
            [ -e "$(dirname "$file")/$target" ] || fail "$file links to $target, which does not exist"
        done < <(grep -oE '\]\([^) ]+\)' "$file" | sed -E 's/^\]\(//; s/\)$//; s/#.*//')
    done
    ;;
clang-symbols)
    [ $# -eq 4 ] || harness_error "usage: lint.sh clang-symbols PROGRAM NAMESPACE OTHER"
    need readelf
    need nm
    program=$2
    # Read whole: grep -q would end a pipe early.
    comment=$(readelf -p .comment "$program") || harness_error "readelf cannot read $program"
    symbols=$(nm -C "$program") || harness_error "nm cannot read $program"
    grep -q 'clang version' <<<"$comment" || fail "$program was not built by Clang"
    grep -q "std::$3::basic_string" <<<"$symbols" || fail "$program has no std::$3 strings"
    if grep -q "std::$4::basic_string" <<<"$symbols"; then
        fail "$program holds std::$4 strings"
    fi
    ;;
*) harness_error "no check named '$check'" ;;
esac
harness_finish "$check"
