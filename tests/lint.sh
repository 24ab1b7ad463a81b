#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The static checks, one a run, over the files git tracks, or in an unpacked
# source release, over its files.
#
# usage: tests/lint.sh CHECK SOURCE_DIR
#          CHECK is one of:
#          - format: clang-format finds nothing to change
#          - shellcheck: shellcheck finds nothing in any script
#          - spdx: every source, script, CMake file, table and template has
#            an SPDX-License-Identifier line near its top, which REUSE does
#            not ask where .reuse/dep5 covers a file
#          - reuse: reuse lint finds the tree compliant with REUSE, and
#            LICENSES/MIT.txt is LICENSE
#          - links: every relative link in a tracked Markdown file names a
#            file or folder that exists, and its anchor, into Markdown, a
#            heading there
#          - usage: each script's header (a CMake script's too) gives the
#            usage it prints
#          - quotes: the output lines, error line and statuses that the docs
#            quote are tests/expected-output.sh's, the README's start-up
#            figures bench/startup-goals.txt's, and the release keys that
#            the README and NEWS name KEYS's
#          - fixtures: every script outside tests/ and src/ gives its exit
#            status, and each checker (a check of this script, or a script
#            whose exit status 1 means a finding) has a row of
#            tests/checkers.sh with a fault it must refuse, and is run on
#            the tree by a test, a script or a CMake file; each check is
#            said in this header, and each kind of tests/checkers.sh is run
#          - refusals: each refusal in a checker's code is a line that a row
#            of tests/checkers.sh expects of it (a row each, for refusals of
#            one text), and each --option of its usage a row gives, but
#            where "# unexercised: REASON" says why none can, and no row
#            does; prints each refusal and the rows that hold it
#        tests/lint.sh clang-symbols PROGRAM NAMESPACE OTHER
#                                         PROGRAM was built by Clang, and its strings
#                                         come from the standard library whose inline
#                                         namespace is NAMESPACE, not OTHER's
#        tests/lint.sh packages SOURCE_DIR
#                                         each Debian package that a test names for its
#                                         tool (need TOOL PACKAGE) is on an apt line of
#                                         the README or the workflows, and but for
#                                         Windows' in debian/control's Build-Depends and
#                                         by Fedora's names in the RPM's BuildRequires; each
#                                         row of cmake/architectures.txt but amd64 has
#                                         its linux-DEBIAN presets, whose packages it
#                                         gives, and each linux-* preset its row; each
#                                         row's TRIPLE is dpkg-architecture's, and its
#                                         CF_FLAG dpkg-buildflags' (from dpkg 1.22); the
#                                         table is one packaging/architecture takes, and
#                                         debian/control's valgrind architectures are its
#                                         rows; a preset that names a case's label pins its
#                                         skips, and not that case
#        tests/lint.sh structure BUILD_DIR SOURCE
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

# one_to_one A B ONLY_A ONLY_B: two sorted lists, each line of A in B and
# of B in A; a line of only one is failed by its message, with @ for it.
one_to_one() {
    local name
    for name in $(comm -23 <(echo "$1") <(echo "$2")); do fail "${3//@/$name}"; done
    for name in $(comm -13 <(echo "$1") <(echo "$2")); do fail "${4//@/$name}"; done
}

# header FILE: the comment block FILE opens with.
header() { awk 'NR > 1 && !/^#/ { exit } { print }' "$1"; }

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

# cmake_scripts: every tracked CMake script run by -P: one whose header has a usage.
cmake_scripts() {
    local file
    tracked '*.cmake' | while IFS= read -r file; do
        header "$source_dir/$file" | grep -q '^# usage: ' && echo "$file"
    done
}

[ $# -ge 2 ] || harness_error "usage: tests/lint.sh CHECK SOURCE_DIR | tests/lint.sh clang-symbols PROGRAM NAMESPACE OTHER | tests/lint.sh packages SOURCE_DIR | tests/lint.sh structure BUILD_DIR SOURCE"
check=$1
if [ "$check" != clang-symbols ] && [ "$check" != structure ]; then
    # Whole: the checks list the files from inside it.
    source_dir=$(cd "$2" && pwd) || harness_error "no folder $2"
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
        # The sources, the CMake files, the tables (*.txt), the templates
        # (*.in) and the matchers; Markdown, JSON, the Debian control files,
        # the files of one value and the licence texts carry none.
        tracked '*.cpp' '*.hpp' '*.c' '*.h' '*.py' '*.cmake' '*.txt' '*.in' '*.query' packaging/debian/rules |
            grep -v '^LICENSES/'
        scripts
    )
    [ ${#files[@]} -gt 0 ] || harness_error "no source is tracked"
    for file in $(printf '%s\n' "${files[@]}" | LC_ALL=C sort -u); do
        # [:], so that reuse does not read this line as a licence tag.
        head -n 5 "$file" | grep -q 'SPDX-License-Identifier[:] MIT' ||
            fail "no SPDX-License-Identifier line near the top of $file"
    done
    ;;
reuse)
    command -v reuse >/dev/null || harness_error "reuse is not installed (Debian package reuse)"
    report=$(reuse --root . lint 2>&1) || fail "reuse lint finds the tree not compliant:"$'\n'"$report"
    cmp -s LICENSE LICENSES/MIT.txt || fail "LICENSES/MIT.txt, which REUSE reads, is not LICENSE"
    ;;
usage)
    # A script's usage is the one it prints: each form its header gives
    # ("# usage: FORM", and each "#        FORM" under it, up to two
    # spaces) stands as it is in a "usage: " message of its code. A CMake
    # script run by -P is a script too, where its header has a usage.
    mapfile -t files < <(scripts; cmake_scripts)
    [ ${#files[@]} -gt 0 ] || harness_error "no shell script is tracked"
    for file in "${files[@]}"; do
        header=$(header "$file")
        code=$(grep -v '^[[:space:]]*#' "$file" | grep -F 'usage: ')
        while IFS= read -r form; do
            [ -n "$form" ] || continue
            grep -qF -- "$form" <<<"$code" || fail "$file: its header's usage '$form' is in no usage message it prints"
        done < <(sed -nE 's/^# usage: (.*)$/\1/p; s/^#        ([^ ].*)$/\1/p' <<<"$header" | sed -E 's/  .*//')
    done
    ;;
quotes)
    # What the docs quote of the program, held to tests/expected-output.sh,
    # to which the process cases hold the program. Each row below: a file,
    # and the kinds of quote it must hold. Every file's prose is read
    # whatever its row says: each "string-swap-demo: " begins the error
    # line, "exits N" and "exit status N" give a failed write's status, and
    # "status N in a shell" SIGPIPE's.
    # shellcheck source=tests/expected-output.sh
    . "$here/expected-output.sh" || harness_error "cannot read $here/expected-output.sh"
    out=$(printf '%s\n' "${expected_lines[@]}")
    name=${expected_error%%: *}
    # text FILE: FILE as prose: the manual's font and quote escapes undone,
    # debian/control's description alone, and the RPM's (%description).
    text() {
        case $1 in
        *.1.in) sed -E 's/\\f[BIRP]//g; s/\\\(lq|\\\(rq/"/g; s/\\-/-/g' "$1" ;;
        */control) sed -n '/^Description:/,$p' "$1" | sed 's/^ //' ;;
        *.spec) sed -n '/^%description$/,/^%prep$/p' "$1" ;;
        *) cat "$1" ;;
        esac
    }
    # examples FILE: its examples, each ended by a \036: the Markdown's
    # unlabelled code blocks, the manual's .nf blocks. A line "$ COMMAND" is
    # typed; the lines after it are what COMMAND writes.
    examples() {
        case $1 in
        *.md) awk '/^ *```/ { if (state == 1) printf "\036"; state = state ? 0 : ($0 ~ /^ *```$/ ? 1 : 2); next }
                state == 1 { sub(/^ +/, ""); print }' "$1" ;;
        *) text "$1" | awk '/^\.nf$/ { state = 1; next } /^\.fi$/ { state = 0; printf "\036"; next } state' ;;
        esac
    }
    # written FILE COMMAND WRITTEN ERRORED: what an example says COMMAND
    # wrote: `echo $?` the status of the run before it (ERRORED: yes when
    # the example shows the error line), anything else the two lines or
    # the error line.
    written() {
        local first=${3%%$'\n'*} want=$expected_status
        # shellcheck disable=SC2016 # the command as typed
        if [ "$2" = 'echo $?' ]; then
            [ "$4" = no ] || want=$expected_error_status
            [ "$3" = "$want" ] || fail "$1: an example gives the status as '$3', not $want"
        elif [ "$3" = "$out" ]; then
            found[blocks]+=o
        elif [ "$3" = "$first" ] && [[ $first == "$expected_error: "?* ]]; then
            found[blocks]+=e
        else
            fail "$1: an example shows '${3//$'\n'/\\n}', neither the two lines nor the error line"
        fi
    }
    while read -r file kinds; do
        [ -f "$file" ] || harness_error "no $file"
        declare -A found=()
        prose=$(text "$file" | tr -s '\n ' '  ')
        rest=$prose
        while [[ $rest == *"$name: "* ]]; do
            rest=${rest#*"$name: "}
            found[errors]+=x
            [[ "$name: $rest" == "$expected_error"* ]] ||
                fail "$file quotes the error line as '$name: ${rest:0:40}', not '$expected_error'"
        done
        while read -r status; do
            found[statuses]+=x
            [ "$status" = "$expected_error_status" ] ||
                fail "$file gives a failed write's status as $status, not $expected_error_status"
        done < <(grep -oE '(exits|exit status) [0-9]+' <<<"$prose" | awk '{ print $NF }')
        while read -r status; do
            found[sigpipe]+=x
            [ "$status" = "$expected_sigpipe_status" ] ||
                fail "$file gives SIGPIPE's status as $status, not $expected_sigpipe_status"
        done < <(grep -oE 'status [0-9]+ in a shell' <<<"$prose" | awk '{ print $2 }')
        for kind in $kinds; do
            case $kind in
            blocks)
                while IFS= read -r -d $'\036' block; do
                    errored=no
                    [[ $block != *"$expected_error: "* ]] || errored=yes
                    command="" lines=""
                    while IFS= read -r line; do
                        if [[ $line == '$ '* ]]; then
                            [ -z "$lines" ] || written "$file" "$command" "${lines%$'\n'}" "$errored"
                            command=${line#'$ '} lines=""
                        else
                            lines+=$line$'\n'
                        fi
                    done <<<"${block%$'\n'}"
                    [ -z "$lines" ] || written "$file" "$command" "${lines%$'\n'}" "$errored"
                done < <(examples "$file")
                [[ ${found[blocks]:-} == *o* && ${found[blocks]} == *e* ]] ||
                    fail "$file has no example of the two lines and of the error line"
                found[blocks]=x
                ;;
            strings)
                # The strings as it builds them, then maybe as it prints them.
                strings=$(text "$file" | grep -v '^\.' | grep -oE '"[^"]*"' | tr -d '"' | paste -sd '|')
                want="${expected_lines[1]}|${expected_lines[0]}"
                [ "$strings" = "$want" ] || [ "$strings" = "$want|${expected_lines[0]}|${expected_lines[1]}" ] ||
                    fail "$file quotes the strings as '$strings', not '$want' (built), then maybe '${expected_lines[0]}|${expected_lines[1]}' (printed)"
                found[strings]=x
                ;;
            exit-items)
                # The EXIT STATUS section's .TP items, in order.
                items=$(awk '/^\.SH / { section = $0 } section == ".SH EXIT STATUS" && tp && /^\.B / { print $2 }
                    { tp = /^\.TP/ }' "$file" | paste -sd ' ')
                [ "$items" = "$expected_status $expected_error_status" ] ||
                    fail "$file's EXIT STATUS lists '$items', not '$expected_status $expected_error_status'"
                found[exit-items]=x
                ;;
            esac
            [ -n "${found[$kind]:-}" ] || fail "$file quotes no $kind"
        done
        unset found
    done <<EOF
README.md blocks strings errors statuses sigpipe
packaging/string-swap-demo.1.in blocks strings exit-items errors statuses sigpipe
packaging/debian/control strings statuses
packaging/rpm/string-swap-demo.spec strings statuses
BUILDING.md
EOF
    # The README's start-up figures are the default preset's goals.
    read -r _ goal_floor goal_printf < <(grep '^default ' bench/startup-goals.txt) ||
        harness_error "bench/startup-goals.txt has no default row"
    # shellcheck disable=SC2016 # backquotes, not commands
    pattern='.*costs under ([0-9.]+) times the instructions of coreutils. `printf`.* and under ([0-9.]+) times the least a C program can do.*'
    read -r printf_figure floor_figure < <(tr -s '\n ' '  ' <README.md | sed -nE "s/$pattern/\1 \2/p")
    [ "${printf_figure:-} ${floor_figure:-}" = "$goal_printf $goal_floor" ] ||
        fail "README.md gives the start-up figures as ${printf_figure:-none} times printf and ${floor_figure:-none} times the floor, where bench/startup-goals.txt's default goals are $goal_printf and $goal_floor"
    # The release keys' fingerprints that the README lists, and those NEWS
    # says signed a release, are KEYS's keys, as gpg reads them; the newest
    # entry says which key signed it, or that none did.
    keys=""
    if grep -q '^-----BEGIN PGP PUBLIC KEY BLOCK-----$' KEYS; then
        need gpg gnupg@lint
        keys=$(gpg --batch --with-colons --show-keys KEYS 2>/dev/null | awk -F: '$1 == "pub" { key = 1 } $1 == "fpr" && key { print $10; key = 0 }')
        [ -n "$keys" ] || fail "KEYS has a key block that gpg --show-keys cannot read"
    fi
    # shellcheck disable=SC2016 # backquotes, not commands
    fingerprint='`[0-9A-F ]{40,}`'
    # The README's list: the items after the line that ends so.
    list=$(awk "/keys' fingerprints are:\$/ { on = 1; next } on && /^- / { item = 1 } on && item && /^\$/ { exit } on" README.md)
    listed=$(grep -oE "$fingerprint" <<<"$list" | tr -d '` ')
    for key in $listed $(grep -oE "^Signed by $fingerprint" NEWS.md | sed 's/^Signed by //' | tr -d '` '); do
        grep -qxF "$key" <<<"$keys" || fail "README.md or NEWS.md names the release key $key, which KEYS does not hold"
    done
    for key in $keys; do
        grep -qxF "$key" <<<"$listed" || fail "KEYS holds the key $key, whose fingerprint README.md does not list"
    done
    [ -n "$keys" ] || grep -q '^- none yet:' <<<"$list" ||
        fail "KEYS holds no key, and README.md's list of fingerprints does not say 'none yet'"
    awk '/^## / { n++ } n == 1' NEWS.md | grep -qE "^Signed by ($fingerprint|no published key)" ||
        fail "NEWS.md's newest entry does not say which key signed it: Signed by \`FINGERPRINT\`, or Signed by no published key"
    ;;
links)
    # slugs FILE: the anchors of FILE's headings, as GitHub makes them:
    # lower case, punctuation but - and _ dropped, each space a -, and a
    # heading met before gets -1, -2, ...
    slugs() {
        awk '/^ *```/ { fenced = !fenced } !fenced && /^#+ / { sub(/^#+ +/, ""); print }' "$1" |
            tr '[:upper:]' '[:lower:]' | tr -d '!"#$%&'\''()*+,./:;<=>?@[\\]^`{|}~' | tr ' ' - |
            awk '{ n = seen[$0]++; print n ? $0 "-" n : $0 }'
    }
    mapfile -t files < <(tracked '*.md')
    [ ${#files[@]} -gt 0 ] || harness_error "no Markdown file is tracked"
    for file in "${files[@]}"; do
        # The targets of [text](target) and ![text](target); an anchor, into
        # a Markdown file (this one when the target is #anchor alone), names
        # one of its headings.
        while IFS= read -r target; do
            case $target in
            http://* | https://* | mailto:* | '') continue ;;
            esac
            path=${target%%#*} to=$file
            [ -z "$path" ] || to=$(dirname "$file")/$path
            [ -e "$to" ] || { fail "$file links to $target, which does not exist"; continue; }
            [[ $target == *#* && $to == *.md ]] || continue
            slugs "$to" | grep -qxF -- "${target#*#}" || fail "$file links to $target, and $to has no such heading"
        done < <(grep -oE '\]\([^) ]+\)' "$file" | sed -E 's/^\]\(//; s/\)$//')
    done
    ;;
clang-symbols)
    [ $# -eq 4 ] || harness_error "usage: tests/lint.sh clang-symbols PROGRAM NAMESPACE OTHER"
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
    [ $# -eq 3 ] || harness_error "usage: tests/lint.sh structure BUILD_DIR SOURCE"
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
    # lint.sh packages SOURCE_DIR: each Debian package that a test names for
    # its tool ("need TOOL PACKAGE", tests/harness.sh) is on the README's or
    # the workflows' apt lines, and, unless only Windows' run or the lint
    # preset's needs it (PACKAGE@windows, PACKAGE@lint), a build dependency
    # of the Debian package's tests and, by its Fedora names, of the RPM's.
    [ $# -eq 2 ] || harness_error "usage: tests/lint.sh packages SOURCE_DIR"
    control=packaging/debian/control
    [ -f "$control" ] || harness_error "no $control"
    # Build-Depends' package names, one a line.
    depends=$(sed -n '/^Build-Depends:/,/^[A-Z][A-Za-z-]*:/p' "$control" | sed '$d' | sed 's/^Build-Depends://' |
        tr ',' '\n' | sed -E 's/^[[:space:]]+//; s/[[:space:]].*//' | grep -v '^$')
    # Every list below is read from the architectures' table: a row it
    # cannot read is the finding, and the rest cannot be checked.
    table=cmake/architectures.txt
    arches=$(packaging/architecture DEBIAN 2>&1) || { fail "$arches"; harness_finish "$check"; }
    # The architectures debian/control gives valgrind are rows: the memcheck
    # case finds its machine's there through the table.
    valgrind=$(sed -nE 's/^(Build-Depends:)?[[:space:]]+valgrind \[([^]]*)\].*/\2/p' "$control")
    for arch in $valgrind; do
        grep -qxF "$arch" <<<"$arches" || fail "$control's valgrind architectures name $arch, which $table has no row for"
    done
    # BUILDING.md names each cross build's preset, and no other.
    # shellcheck disable=SC2016 # backquotes, not commands
    named=$(grep -oE '`linux-[a-z0-9]+`' BUILDING.md | tr -d '`' | LC_ALL=C sort -u)
    rows=$(sed -n '/^amd64$/!s/^/linux-/p' <<<"$arches" | LC_ALL=C sort)
    one_to_one "$named" "$rows" "BUILDING.md names the cross preset @, which $table has no row for" \
        "BUILDING.md does not name the cross preset @, which $table has a row for"
    mapfile -t workflows < <(packaging/workflow-packages --workflows)
    listed=$(packaging/workflow-packages "${workflows[@]}" | sed 's/:.*//') ||
        harness_error "packaging/workflow-packages cannot list the workflows' packages"
    # The README shows the list's apt lines as they are, each once.
    for n in 1 2 3; do
        line=$(packaging/workflow-packages --readme "$n") || harness_error "packaging/workflow-packages has no README line $n"
        count=$(grep -cxF -- "$line" README.md)
        [ "$count" -eq 1 ] ||
            fail "README.md shows '$line' $count times, not once (packaging/workflow-packages.txt's README line $n)"
    done
    # The cross builds' packages are their rows': every row but amd64 (the
    # default preset's) has a linux-DEBIAN preset of each kind, and every
    # linux-* preset names a row.
    presets=$(LC_ALL=C "${CMAKE:-cmake}" --list-presets=all 2>&1) ||
        harness_error "cmake cannot list the presets: $presets"
    presets=$(awk '/^Available [a-z]+ presets:$/ { kind = $2 } /^  "/ { split($0, name, "\""); print kind, name[2] }' <<<"$presets")
    # Each workflow preset has its line of packages, and each line but ci's
    # is a workflow's; the scripts that name workflows name presets.
    workflow_presets=$(sed -n 's/^workflow //p' <<<"$presets" | LC_ALL=C sort)
    lines=$(printf '%s\n' "${workflows[@]}" | grep -vx ci | LC_ALL=C sort)
    one_to_one "$workflow_presets" "$lines" "the workflow @ has no line in packaging/workflow-packages.txt" \
        "packaging/workflow-packages.txt has a line for @, which is no workflow preset"
    read -ra first < <(sed -nE 's/^for preset in ([a-z -]+); do$/\1/p' .ci/workflows.sh)
    for name in "${first[@]}"; do
        grep -qxF "$name" <<<"$workflow_presets" || fail ".ci/workflows.sh runs first the workflow $name, which is no workflow preset"
    done
    for name in $(sed -nE 's/^ +([a-z| -]+)\) elsewhere.*/\1/p' .ci/prove-suite.sh | tr -d '|'); do
        grep -qxF "$name" <<<"$workflow_presets" || fail ".ci/prove-suite.sh leaves the workflow $name to others, and it is no workflow preset"
    done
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
    need jq jq@lint
    # A case labelled with a preset's name is that preset's own test: the
    # preset pins its skips, and not that case, so that it fails there
    # whenever it skips.
    while IFS='|' read -r name labels; do
        for label in ${labels//,/ }; do
            grep -qxF "configure $label" <<<"$presets" || continue
            # As CMake resolves it: the preset's own, or its first parent's
            # that has one. (CMake 4 prints no preset's variables under -N.)
            skips=$(jq -r --arg name "$label" '. as $root | def skips($n):
                ($root.configurePresets[] | select(.name == $n)) as $p
                | if ($p.cacheVariables // {}) | has("STRING_SWAP_DEMO_EXPECTED_SKIPS")
                  then $p.cacheVariables.STRING_SWAP_DEMO_EXPECTED_SKIPS
                  else [($p.inherits // []) | if type == "string" then . else .[] end | skips(.)] | map(select(. != null)) | first
                  end; skips($name) // ""' CMakePresets.json) || harness_error "jq cannot read CMakePresets.json"
            [ -n "$skips" ] || fail "the preset $label pins no skips (STRING_SWAP_DEMO_EXPECTED_SKIPS), and the case $name is its own"
            [[ " $skips " != *" $name "* ]] || fail "the preset $label skips the case $name, its own (labelled $label)"
        done
    done < <(grep -h '^case_' tests/*-cases.sh | sed -E 's/^case_([a-z0-9_]+)\(\) \{ # [a-z]+: (.*)$/\1|\2/' | tr _ -)
    # Each row's compiler is the one dpkg's own architecture table names.
    need dpkg-architecture
    for arch in $arches; do
        triple=$(packaging/architecture DEBIAN "$arch" TRIPLE)
        dpkg_triple=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null) ||
            fail "$table's row $arch: dpkg-architecture knows no architecture $arch"
        [ "$triple" = "$dpkg_triple" ] ||
            fail "$table's row $arch, column TRIPLE, says '$triple', where dpkg-architecture -a $arch -qDEB_HOST_GNU_TYPE says '$dpkg_triple'"
    done
    # Each row's control-flow flag is the one Debian's own hardening gives
    # its architecture. dpkg gives one from 1.22 on (Debian 13); an older
    # dpkg's lint leaves the column to theirs, and says so.
    need dpkg-buildflags
    cf_rows=() cf_known=no
    for arch in $arches; do
        dpkg_cf=$(env -i PATH="$PATH" DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_HOST_ARCH="$arch" \
            dpkg-buildflags --get CXXFLAGS | grep -oE -- '-fcf-protection[^ ]*|-mbranch-protection=[^ ]*') || dpkg_cf=-
        [ "$dpkg_cf" = - ] || cf_known=yes
        cf_rows+=("$arch $dpkg_cf")
    done
    if [ "$cf_known" = yes ]; then
        for row in "${cf_rows[@]}"; do
            read -r arch dpkg_cf <<<"$row"
            cf=$(packaging/architecture DEBIAN "$arch" CF_FLAG)
            [ "${cf:--}" = "$dpkg_cf" ] ||
                # unexercised: only dpkg 1.22's dpkg-buildflags gives the flag; Debian 12's (1.21) never gets here
                fail "$table's row $arch, column CF_FLAG, says '${cf:--}', where DEB_HOST_ARCH=$arch dpkg-buildflags --get CXXFLAGS gives '$dpkg_cf' (hardening=+all)"
        done
    else
        echo "dpkg-buildflags $(dpkg-query -W -f='${Version}' dpkg-dev 2>/dev/null) gives no control-flow flag to any architecture: CF_FLAG is held where dpkg 1.22 or later lints"
    fi
    # The RPM's BuildRequires hold the same tools by Fedora's names: the
    # Fedora packages of each Debian one that a test of the packages' builds
    # names.
    spec=packaging/rpm/string-swap-demo.spec
    requires=$(sed -nE 's/^BuildRequires:[[:space:]]+([^[:space:]]+).*$/\1/p' "$spec")
    declare -A fedora=(
        [gdb]=gdb
        [libc-l10n]=glibc-langpack-de
        [locales]="glibc-langpack-de glibc-langpack-tr"
        [mandoc]=mandoc
        [strace]=strace
        [tmux]=tmux
        [valgrind]=valgrind
    )
    declare -A wanted=()
    needs=$(grep -HnE '^[[:space:]]+need [^ ]+ [^ ]+$' tests/*.sh) || harness_error "no test names a tool"
    while IFS=: read -r file line tool package; do
        read -r _ tool package <<<"$tool"
        # On every Debian system, and never a Build-Depends.
        [ "${package%@*}" != Essential ] || continue
        [[ $package == *@windows || $package == *@lint ]] || grep -qxF "$package" <<<"$depends" ||
            fail "$control's Build-Depends lacks $package, for $tool ($file:$line)"
        grep -qxF "${package%@*}" <<<"$listed" ||
            fail "neither the README nor packaging/workflow-packages.txt installs ${package%@*}, for $tool ($file:$line)"
        [[ $package != *@* ]] || continue
        if [ -z "${fedora[$package]:-}" ]; then
            fail "tests/lint.sh gives no Fedora name of the Debian package $package, which $file needs for $tool"
            continue
        fi
        for name in ${fedora[$package]}; do
            : "${wanted[$name]:="$package, which $file needs for $tool"}"
        done
    done <<<"$needs"
    # Each once, however many tests need it.
    for name in "${!wanted[@]}"; do
        grep -qxF "$name" <<<"$requires" || fail "$spec's BuildRequires lacks $name, Fedora's name of ${wanted[$name]}"
    done
    ;;
fixtures)
    # A checker that no fixture holds can be weakened unseen. The checkers:
    # this script's checks, and each script outside tests/ and src/ whose
    # exit status 1 means a finding, but for these, which find nothing of
    # their own:
    declare -A not_checkers=(
        [packaging/buildinfo.sh]="its 1 is a fact it cannot find while it writes"
        [packaging/package-of]="its 1 is an answer: no package owns the file"
        [.ci/check-deb.sh]="its 1 is autopkgtest's or reprotest's verdict, passed on"
        [.ci/workflows.sh]="its 1 is a workflow's or check-artefacts' verdict, passed on"
        [.ci/run]="it runs the rest, and passes their verdicts on; its 1 is also a missing package"
        [packaging/debian/tests/process]="it is a test, as tests/ holds them"
    )
    listed=$(bash tests/checkers.sh --list) || harness_error "tests/checkers.sh --list failed"
    checkers=$(sed -nE 's/^([a-z-]+)\)$/tests\/lint.sh \1/p' tests/lint.sh)
    # Each script with a #! line (a sourced one has no exit status), and each CMake -P script.
    while IFS= read -r file; do
        case $file in tests/* | src/*) continue ;; esac
        [[ $file == *.cmake ]] || head -n 1 "$file" | grep -q '^#!' || continue
        status=$(header "$file" | sed -n '/^# exit status:/,$p' | tr -s '#\n ' '   ')
        [ -n "$status" ] || { fail "$file: its header gives no exit status"; continue; }
        code=$(grep -v '^[[:space:]]*#' "$file")
        if ! grep -qE '[:,;] 1 ' <<<"$status"; then
            ! grep -qE '\bexit 1\b|FATAL_ERROR' <<<"$code" ||
                fail "$file exits 1, and its header's exit status gives 1 no meaning"
        elif [ -z "${not_checkers[$file]:-}" ]; then
            checkers+=$'\n'$file
        fi
    done < <(scripts; cmake_scripts)
    for file in "${!not_checkers[@]}"; do
        [ -f "$file" ] || fail "the fixtures check passes over $file, which is not here"
    done
    while IFS= read -r checker; do
        grep -qxF -- "$checker" <<<"$listed" ||
            fail "$checker checks, and no row of tests/checkers.sh gives it a fault to refuse"
    done <<<"$checkers"
    # A held checker is also applied to the tree: a lint check by a test of
    # tests/CMakeLists.txt, a script by the code (not a comment) of a script,
    # a CMake file or the presets that is neither itself nor its fixtures'.
    code=$( (scripts; tracked '*.cmake' '*CMakeLists.txt' CMakePresets.json packaging/debian/rules) | sort -u |
        grep -vxF tests/checkers.sh | while IFS= read -r file; do
            grep -v '^[[:space:]]*#' "$file" | sed "s|^|$file: |"
        done)
    while IFS= read -r checker; do
        case $checker in
        "tests/lint.sh "*)
            grep -qE "foreach\(check( [a-z-]+)* ${checker#tests/lint.sh }( [a-z-]+)*\)|lint\.sh\"? ${checker#tests/lint.sh }( |\"|$)" <<<"$(grep '^tests/CMakeLists.txt: ' <<<"$code")" ||
                fail "$checker is held, and no test of tests/CMakeLists.txt applies it to the tree"
            ;;
        *)
            grep -v "^$checker: " <<<"$code" | grep -qF "$(basename "$checker")" ||
                fail "$checker is held, and nothing but its fixtures runs it"
            ;;
        esac
    done <<<"$checkers"
    # Each check is said in this header, and each kind of tests/checkers.sh
    # is run: by a test of tests/CMakeLists.txt, or by .ci/run.
    while read -r name; do
        grep -qE "^#( +- | +tests/lint\.sh )${name}[: ]" <<<"$(header tests/lint.sh)" ||
            fail "tests/lint.sh's header does not say what its check $name holds"
    done < <(sed -nE 's/^([a-z-]+)\)$/\1/p' tests/lint.sh)
    runs=$(sed -n '/add_test(NAME checkers-scripts$/,/)$/p; /kinds /p' tests/CMakeLists.txt; grep 'tests/checkers\.sh ' .ci/run)
    for name in $(sed -n '/^checker_of() {/,/^}/p' tests/checkers.sh | sed -nE 's/^    ([a-z| -]+)\) echo .*/\1/p' | tr -d '|'); do
        grep -qE "[ (]$name( |\)|$)" <<<"$runs" || fail "tests/checkers.sh's kind $name is run by no test of tests/CMakeLists.txt and not by .ci/run"
    done
    ;;
refusals)
    # A refusal that no fixture brings about can be weakened unseen. Each
    # refusal of each checker, as its code writes it where it refuses (fail
    # or refuse "TEXT", echo "FAIL: TEXT", an echo or printf to stderr
    # before an exit 1, awk's print "FAIL: " TEXT..., CMake's
    # message(FATAL_ERROR TEXT...)), is the line a row of tests/checkers.sh
    # expects of it, each variable standing for any text, and fail's and
    # refuse's own prefix too; and each --option of its usage is given by
    # a row, or by the harness for every row of its kind. A refusal or an
    # option that no fixture can reach says why where it is, on its line
    # or the line above: "# unexercised: REASON", while no row holds it.
    # Prints each refusal, and the rows that hold it or its reason.
    rows=$(bash tests/checkers.sh --rows) || harness_error "tests/checkers.sh --rows failed"
    mapfile -t files < <(cut -d'|' -f1 <<<"$rows" | sed 's/ .*//' | sort -u)
    [ ${#files[@]} -gt 0 ] || harness_error "tests/checkers.sh lists no checker"
    # The rows, then the harness's calls (its lines that run check or a
    # script with an option, or give options), then the checkers.
    found=$({ echo "$rows"; grep -vE '^[[:space:]]*#|^[a-z-]+\|' tests/checkers.sh | grep -E '(^|[^a-z_-])(check |options=)|\.sh --' |
        sed 's/^/call|/'; } | awk '
        BEGIN { V = "\001" }
        FNR == NR && /^call\|/ { calls = calls " " $0 " "; next }
        FNR == NR { n = index($0, "|"); c = substr($0, 1, n - 1); row[c, ++rows[c]] = substr($0, n + 1); next }
        FNR == 1 { if (file != "") scan(); file = FILENAME; lines = 0 }
        { line[++lines] = $0 }
        END { scan(); report() }

        # closing(s, i): where the bracket opened at i closes, past any nested.
        function closing(s, i,    open, shut, depth, c) {
            open = substr(s, i, 1); shut = open == "(" ? ")" : "}"
            for (; i <= length(s); i++) {
                c = substr(s, i, 1)
                if (c == "\047") { i += index(substr(s, i + 1), "\047"); continue }
                if (c == open) depth++
                else if (c == shut && --depth == 0) return i
            }
            return i
        }
        # quoted(s, i, cmake): the text of the string that opens at i, V for
        # each variable; sets raw to its source, after to where it ends.
        function quoted(s, i, cmake,    q, out, c, d, j) {
            q = substr(s, i, 1); out = ""
            for (j = i + 1; j <= length(s); j++) {
                c = substr(s, j, 1)
                if (c == q) break
                if (q == "\"" && c == "\\") { out = out substr(s, ++j, 1); continue }
                if (q == "\"" && c == "$") {
                    d = substr(s, j + 1, 1)
                    if (d == "{" || (d == "(" && !cmake)) { j = closing(s, j + 1); out = out V; continue }
                    if (!cmake && match(substr(s, j + 1), /^([A-Za-z_][A-Za-z0-9_]*|[0-9*@#?$!])/)) {
                        j += RLENGTH; out = out V; continue
                    }
                }
                out = out c
            }
            raw = substr(s, i + 1, j - i - 1); after = j + 1
            return out
        }
        # marked(n): the reason on line n or the one above why no row can hold it.
        function marked(n,    reason) {
            reason = line[n]
            if (!match(reason, /(^|[ \t])#[ ]unexercised: /) && n > 1) reason = line[n - 1]
            if (!match(reason, /(^|[ \t])#[ ]unexercised: /)) return ""
            return substr(reason, RSTART + RLENGTH)
        }
        function refusal(n, text, shown, prefixed) {
            # One of variables alone prints what its callers give, read where they give it.
            if (text !~ /[^\001]/) return
            if (prefixed) text = V text
            while (index(text, V V)) gsub(V V, V, text)
            k++; R[k] = checker; N[k] = n; T[k] = text; S[k] = shown; X[k] = marked(n)
        }
        function scan(    n, s, rest, text, shown, j, cmake, arm, usage, flags, flag, command) {
            cmake = file ~ /(\.cmake|CMakeLists\.txt)$/; checker = file
            # The options of its usage, as lint.sh usage reads the forms.
            for (n = 1; n <= lines && line[n] ~ /^#/; n++) {
                usage = line[n]
                if (!sub(/^# usage: /, "", usage) && !sub(/^#        /, "", usage)) continue
                sub(/  .*/, "", usage)
                while (match(usage, /--[a-z][a-z-]*/)) { flags[substr(usage, RSTART, RLENGTH)] = 1; usage = substr(usage, RSTART + RLENGTH) }
            }
            for (flag in flags) option(flag)
            for (n = 1; n <= lines; n++) {
                s = line[n]
                if (file == "tests/lint.sh" && s ~ /^[a-z-]+\)$/) { arm = s; sub(/\)$/, "", arm); checker = file " " arm }
                if (s ~ /^[ \t]*#/ || consumed[n]) continue
                if (cmake) {
                    if (!match(s, /message\([ \t]*FATAL_ERROR/)) continue
                    # Its strings, over as many lines as it takes, run together.
                    rest = substr(s, RSTART + RLENGTH); text = ""; shown = ""
                    for (j = n; ; ) {
                        sub(/^[ \t]+/, "", rest)
                        if (rest == "" && j < lines) { rest = line[++j]; continue }
                        if (rest == "" || rest ~ /^\)/) break
                        if (rest ~ /^"/) { text = text quoted(rest, 1, 1); shown = shown raw; rest = substr(rest, after) }
                        else { text = text V; shown = shown "..."; sub(/^[^ \t)]+/, "", rest) }
                    }
                    refusal(n, text, shown, 0)
                    continue
                }
                # protections.sh says what a finding lacks to its expect.
                for (rest = s; match(rest, /(^|[^A-Za-z0-9_-])(fail|refuse|expect) ["\047]/); ) {
                    command = substr(rest, RSTART, RLENGTH); rest = substr(rest, RSTART + RLENGTH - 1)
                    if (command ~ /expect/) { quoted(rest, 1); rest = substr(rest, after); sub(/^[ \t]+/, "", rest) }
                    text = quoted(rest, 1); refusal(n, text, raw, 1); rest = substr(rest, after)
                }
                if (match(s, /print "FAIL[:] "/)) {
                    # awk: its strings, each other term a variable.
                    rest = substr(s, RSTART + 6); text = ""; shown = ""
                    while (rest !~ /^[ \t]*([;}>|]|$)/) {
                        sub(/^[ \t]+/, "", rest)
                        if (rest ~ /^"/) { text = text quoted(rest, 1); shown = shown "\"" raw "\" "; rest = substr(rest, after) }
                        else { match(rest, /^[^ \t";}]+/); text = text V; shown = shown substr(rest, 1, RLENGTH) " "; rest = substr(rest, RLENGTH + 1) }
                    }
                    sub(/ $/, "", shown); refusal(n, text, shown, 0)
                }
                if (!match(s, /(^|[^A-Za-z0-9_-])(echo|printf) ["\047]/)) continue
                command = substr(s, RSTART, RLENGTH); rest = substr(s, RSTART + RLENGTH - 1)
                text = quoted(rest, 1); rest = substr(rest, after)
                # A helper, which prints what its callers give.
                if (raw ~ /\$[*@]/) continue
                if (command ~ /printf/) { gsub(/%[-0-9.]*[sd]/, V, text); sub(/\\n$/, "", text) }
                if (substr(text, 1, 6) == "FAIL: ") { refusal(n, text, raw, 0); continue }
                if (rest !~ />&2/) continue
                # Its status: on its line, or after the lines that go on saying it.
                if (match(rest, /(exit|return) [0-9]+/)) { if (substr(rest, RSTART, RLENGTH) ~ / 1$/) refusal(n, text, raw, 0); continue }
                if (n > 1 && line[n - 1] ~ /^[ \t]*status=1[ \t]*$/) { refusal(n, text, raw, 0); continue }
                for (j = n + 1; j <= lines && line[j] ~ />&2/ && line[j] !~ /(exit|return) [0-9]/; j++) consumed[j] = 1
                if (j <= lines && line[j] ~ /^[ \t]*(exit|return) 1[ \t;]*$/) refusal(n, text, raw, 0)
                else for (j = n + 1; j <= lines && consumed[j]; j++) consumed[j] = 0
            }
            for (j in consumed) delete consumed[j]
            for (flag in flags) delete flags[flag]
        }
        # option(flag): a row of the checker gives it, the harness does for
        # its kind, or its code says where why none can.
        function option(flag,    i, given, n, rest, at) {
            for (rest = calls; !given && (at = index(rest, flag)); rest = substr(rest, at + length(flag)))
                given = substr(rest, at + length(flag), 1) !~ /[a-z-]/
            # Not in the line a row expects, which may name it as a way out.
            for (i = 1; i <= rows[file] && !given; i++) {
                rest = row[file, i]; sub(/\|[^|]*$/, "", rest)
                given = index(rest " ", flag " ") || index(rest "|", flag "|") || index(rest, flag "=")
            }
            for (n = 1; n <= lines && !given; n++)
                if (line[n] !~ /^#/ && index(line[n], flag) && marked(n) != "") given = 1
            if (!given) print "option\t" file "\t" flag
        }
        # fits(want, text): want is text, each V any text.
        function fits(want, text,    p, n, k, at, pos, tail) {
            n = split(text, p, V)
            if (n == 1) return want == text
            if (substr(want, 1, length(p[1])) != p[1]) return 0
            pos = length(p[1]) + 1
            for (k = 2; k < n; k++) {
                at = index(substr(want, pos), p[k])
                if (!at) return 0
                pos += at - 1 + length(p[k])
            }
            tail = length(want) - length(p[n]) + 1
            return tail >= pos && substr(want, tail) == p[n]
        }
        function report(    k, i, r, f, at, rest, by, held, exempt, c, n, alike) {
            for (k = 1; k in R; k++) {
                c = R[k]; by = ""; n = 0
                for (i = 1; i <= rows[c]; i++) {
                    if (row[c, i] ~ /\|-$/) continue
                    # The line a row expects is its last field or more: any text after a |.
                    for (rest = row[c, i]; (at = index(rest, "|")) && !fits(rest, T[k]); ) rest = substr(rest, at + 1)
                    if (fits(rest, T[k])) { split(row[c, i], f, "|"); r = f[1] "|" f[2]; by = by (by == "" ? "" : ", ") r; n++ }
                }
                printf "table\t%s:%d: %s\n", c, N[k], S[k]
                # Refusals of one text are told apart by their rows alone: a row each.
                if (X[k] == "") alike = ++same[c, T[k]]
                if (X[k] != "" && n > 0) print "stale\t" c "\t" S[k]
                else if (X[k] != "") { exempt++; print "table\t    unexercised: " X[k] }
                else if (n >= alike && alike > 1) { held++; print "table\t    held by " by " (" alike " refusals of this text)" }
                else if (n >= alike) { held++; print "table\t    held by " by }
                else if (n > 0) print "alike\t" c "\t" S[k]
                else print "refusal\t" c "\t" S[k]
            }
            printf "table\t%d refusals: %d held by a row, %d unexercised, %d neither\n", k - 1, held, exempt, k - 1 - held - exempt
        }
    ' - "${files[@]}") || harness_error "awk cannot read the checkers"
    while IFS=$'\t' read -r what checker text; do
        case $what in
        refusal) fail "$checker refuses '$text', and no row of tests/checkers.sh expects it" ;;
        alike) fail "$checker refuses '$text' as another of its refusals does, and fewer rows of tests/checkers.sh expect that than refusals print it" ;;
        stale) fail "$checker marks '$text' unexercised, and a row of tests/checkers.sh expects it: drop the mark" ;;
        option) fail "$checker takes $text, and no row of tests/checkers.sh gives it" ;;
        *) echo "$checker" ;;
        esac
    done <<<"$found"
    ;;
*) harness_error "no check named '$check'" ;;
esac
harness_finish "$check"
