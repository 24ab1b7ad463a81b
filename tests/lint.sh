#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The static checks, one a run, over the files git tracks, or in an unpacked
# source release, over its files.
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
#        lint.sh packages SOURCE_DIR TOOLS
#                                         each Debian package of the build's test tools
#                                         (TOOLS: CASE TOOL PACKAGE a line) is in
#                                         debian/control's Build-Depends and on an apt
#                                         line of the README or the workflows; each
#                                         row of cmake/architectures.txt but amd64 has
#                                         its linux-DEBIAN presets, whose packages it
#                                         gives, and each linux-* preset its row
#        lint.sh structure BUILD_DIR SOURCE
#                                         SOURCE, parsed by clang-query with BUILD_DIR's
#                                         compile_commands.json, is the demonstration:
#                                         main alone, two strings from "give me" and
#                                         "a cup", one member swap of the first with the
#                                         second before any output, nothing else done to
#                                         a string, each inserted into std::cout and
#                                         followed by std::endl (tests/source-structure.query)
# environment: CLANG_FORMAT, SHELLCHECK, CLANG_QUERY, CMAKE  the tools to run (default: from PATH)
# exit status: 0 pass, 1 a finding, 77 skipped, 99 the harness failed.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/harness.sh
. "$here/harness.sh" || { echo "HARNESS ERROR: cannot read $here/harness.sh" >&2; exit 99; }

# tracked PATTERN...: the tracked files that match a pattern (every file
# without one), one a line. An unpacked source release holds exactly the
# release's files: there they are all its files but a build folder's.
tracked() {
    if [ "$in_git" = yes ]; then
        git -C "$source_dir" ls-files -- "$@" || harness_error "git cannot list the tracked files"
        return
    fi
    local file pattern
    (cd "$source_dir" && find . -path ./build -prune -o -type f -print) | sed 's|^\./||' | LC_ALL=C sort |
        while IFS= read -r file; do
            [ $# -gt 0 ] || { echo "$file"; continue; }
            for pattern in "$@"; do
                # shellcheck disable=SC2053 # a glob, as git's pathspecs are
                if [[ $file == $pattern ]]; then echo "$file"; break; fi
            done
        done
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

[ $# -ge 2 ] || harness_error "usage: lint.sh CHECK SOURCE_DIR | lint.sh clang-symbols PROGRAM NAMESPACE OTHER | lint.sh structure BUILD_DIR SOURCE"
check=$1
if [ "$check" != clang-symbols ] && [ "$check" != structure ]; then
    source_dir=$2
    in_git=no
    if command -v git >/dev/null && [ -e "$source_dir/.git" ] &&
        git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        in_git=yes
    elif [ ! -f "$source_dir/packaging/source-date-epoch" ]; then
        harness_error "$source_dir is neither a git checkout nor an unpacked source release"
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
structure)
    [ $# -eq 3 ] || harness_error "usage: lint.sh structure BUILD_DIR SOURCE"
    clang_query=${CLANG_QUERY:-clang-query}
    need "$clang_query"
    [ -f "$2/compile_commands.json" ] || harness_error "no compile_commands.json in $2"
    source=$3 nl=$'\n'
    parsed=$("$clang_query" -p "$2" -f "$here/source-structure.query" "$source" 2>&1) ||
        harness_error "clang-query failed:$nl$parsed"
    ! grep -q 'error:' <<<"$parsed" || harness_error "clang-query cannot read the matchers or the source:$nl$parsed"
    # One line a binding: MATCH|NAME|LINE:COLUMN, MATCH counting every match
    # of every matcher.
    facts=$(awk '/^Match #/ { match_no++ }
        /: note: ".*" binds here$/ {
            split($0, where, ":"); name = $0
            sub(/^[^"]*"/, "", name); sub(/" binds here$/, "", name)
            print match_no "|" name "|" where[2] ":" where[3]
        }' <<<"$parsed")
    # at NAME: the positions bound to NAME, in source order.
    at() { awk -F'|' -v name="$1" '$2 == name { print $3 }' <<<"$facts" | sort -t: -k1,1n -k2,2n -u; }
    # bound NAME POSITION OTHER: where OTHER is bound in the matches that bind
    # NAME at POSITION.
    bound() {
        awk -F'|' -v name="$1" -v at="$2" -v other="$3" '
            { names[NR] = $2; matches[NR] = $1; places[NR] = $3 }
            $2 == name && $3 == at { wanted[$1] = 1 }
            END { for (i = 1; i <= NR; i++) if (names[i] == other && matches[i] in wanted) print places[i] }' <<<"$facts"
    }
    # literal_at LINE:COLUMN: the text of the string literal that starts there.
    literal_at() {
        local text
        text=$(sed -n "${1%%:*}p" "$source")
        sed -nE 's/^"(([^"\\]|\\.)*)".*/\1/p' <<<"${text:$((${1##*:} - 1))}"
    }
    # precedes A B: position A comes before position B.
    precedes() {
        [ "${1%%:*}" -lt "${2%%:*}" ] || { [ "${1%%:*}" -eq "${2%%:*}" ] && [ "${1##*:}" -lt "${2##*:}" ]; }
    }

    while IFS='|' read -r _ name position; do
        [[ $name != breach:* ]] || fail "$source:${position%%:*}: ${name#breach: }"
    done <<<"$facts"

    mapfile -t strings < <(at string)
    if [ ${#strings[@]} -ne 2 ]; then
        fail "$source: ${#strings[@]} std::string objects (at ${strings[*]:-none}), not two"
    else
        # shellcheck source=tests/expected-output.sh
        . "$here/expected-output.sh" || harness_error "cannot read $here/expected-output.sh"
        # The strings begin as the lines are printed after the swap: reversed.
        want=("${expected_lines[1]}" "${expected_lines[0]}")
        for i in 0 1; do
            literal=$(bound initialised "${strings[i]}" literal)
            got=""
            [ -z "$literal" ] || got=$(literal_at "$literal")
            [ "$got" = "${want[i]}" ] ||
                fail "$source:${strings[i]%%:*}: string $((i + 1)) is not constructed from \"${want[i]}\"${got:+ but from \"$got\"}"
        done

        mapfile -t swaps < <(at "any swap")
        if [ ${#swaps[@]} -ne 1 ]; then
            fail "$source: the member swap is called ${#swaps[@]} times (at ${swaps[*]:-none}), not once"
        elif [ "$(bound swap "${swaps[0]}" object)" != "${strings[0]}" ] ||
            [ "$(bound swap "${swaps[0]}" argument)" != "${strings[1]}" ]; then
            fail "$source:${swaps[0]%%:*}: the member swap is not called on the first string with the second"
        else
            for output in $(at output); do
                precedes "${swaps[0]}" "$output" ||
                    fail "$source:${output%%:*}: output before the member swap (line ${swaps[0]%%:*})"
            done
        fi

        mapfile -t insertions < <(at insertion)
        if [ ${#insertions[@]} -ne 2 ]; then
            fail "$source: ${#insertions[@]} insertions of a string into a stream (at ${insertions[*]:-none}), not two"
        else
            for i in 0 1; do
                [ "$(bound insertion "${insertions[i]}" inserted)" = "${strings[i]}" ] ||
                    fail "$source:${insertions[i]%%:*}: insertion $((i + 1)) is not of string $((i + 1))"
                at ended | grep -qxF "${insertions[i]}" ||
                    fail "$source:${insertions[i]%%:*}: the string is not inserted into std::cout and followed by std::endl"
            done
        fi
    fi
    ;;
packages)
    # lint.sh packages SOURCE_DIR TOOLS: each Debian package that TOOLS (the
    # build's test-tools.txt: CASE TOOL PACKAGE a line) names is a build
    # dependency of the Debian package's tests, and on the README's or the
    # workflows' apt lines.
    { [ $# -eq 3 ] && [ -f "$3" ]; } || harness_error "usage: lint.sh packages SOURCE_DIR TOOLS"
    control=packaging/debian/control
    [ -f "$control" ] || harness_error "no $control"
    # Build-Depends' package names, one a line.
    depends=$(sed -n '/^Build-Depends:/,/^[A-Z][A-Za-z-]*:/p' "$control" | sed '$d' | sed 's/^Build-Depends://' |
        tr ',' '\n' | sed -E 's/^[[:space:]]+//; s/[[:space:]].*//' | grep -v '^$')
    mapfile -t workflows < <(packaging/workflow-packages --workflows)
    listed=$(packaging/workflow-packages "${workflows[@]}" | sed 's/:.*//') ||
        harness_error "packaging/workflow-packages cannot list the workflows' packages"
    # The README shows the list's two apt lines as they are, each once.
    for n in 1 2; do
        line=$(packaging/workflow-packages --readme "$n") || harness_error "packaging/workflow-packages has no README line $n"
        count=$(grep -cxF -- "$line" README.md)
        [ "$count" -eq 1 ] ||
            fail "README.md shows '$line' $count times, not once (packaging/workflow-packages.txt's readme-$([ "$n" = 1 ] && echo build || echo test) line)"
    done
    # The cross builds' packages are their rows': every row but amd64 (the
    # default preset's) has a linux-DEBIAN preset of each kind, and every
    # linux-* preset names a row.
    presets=$(LC_ALL=C "${CMAKE:-cmake}" --list-presets=all 2>&1) ||
        harness_error "cmake cannot list the presets: $presets"
    presets=$(awk '/^Available [a-z]+ presets:$/ { kind = $2 } /^  "/ { split($0, name, "\""); print kind, name[2] }' <<<"$presets")
    table=cmake/architectures.txt
    arches=$(awk -F' [|] ' '!/^#/ { print $1 }' "$table") || harness_error "cannot read $table"
    for arch in $arches; do
        [ "$arch" != amd64 ] || continue
        for kind in configure build test package workflow; do
            grep -qxF "$kind linux-$arch" <<<"$presets" || fail "$table's row $arch has no $kind preset linux-$arch"
        done
    done
    while read -r kind name; do
        [[ $name != linux-* ]] || grep -qxF "${name#linux-}" <<<"$arches" ||
            fail "the $kind preset $name names an architecture that $table lacks"
    done <<<"$presets"
    while read -r case tool package; do
        # On every Debian system, and never a Build-Depends.
        if [ -z "$package" ] || [ "$package" = Essential ]; then
            continue
        fi
        grep -qxF "$package" <<<"$depends" ||
            fail "$control's Build-Depends lacks $package, for $tool in the $case test"
        grep -qxF "$package" <<<"$listed" ||
            fail "neither the README nor packaging/workflow-packages.txt installs $package, for $tool in the $case test"
    done <"$3"
    ;;
*) harness_error "no check named '$check'" ;;
esac
harness_finish "$check"
