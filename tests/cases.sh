#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs string-swap-demo the way a shell user would and checks one behaviour.
#
# usage: cases.sh CASE PROGRAM [RUNNER...]
#   RUNNER is the command that runs PROGRAM (an emulator such as wine), if any.
# environment:
#   EOL          lf or crlf: the line terminator the program's platform writes
#   SKIP_REASON  when set, the case does not apply to this build: say why and skip
#   KEEP_ENV     names of variables the runner itself needs in an emptied environment
#   VERSION      the version the build was configured with
#   OBJDUMP      objdump that reads the program's format (pe-image)
#   COPYRIGHT    the copyright line the program's version information carries (pe-image)
#   MANUAL       the configured manual page (manual)
#   CPACK, CPACK_CONFIG, PACKAGED_PROGRAM, PACKAGED_FILES, NM
#                cpack, the build's CPackConfig.cmake, where the program lies
#                in the package, every file the package holds (both relative
#                to its top folder), and nm for the program's format (package)
# exit status: 0 pass, 1 the program misbehaved, 77 skipped, 99 the harness failed.
#
# Every case runs in the current directory, which the caller gives it alone.

set -u

harness_error() {
    echo "HARNESS ERROR: $*" >&2
    exit 99
}

[ $# -ge 2 ] || harness_error "usage: cases.sh CASE PROGRAM [RUNNER...]"
case_name=$1
program=$2
shift 2
runner=("$@")
run=("${runner[@]}" "$program")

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

case_output() {
    local status
    rm -f out err
    "${run[@]}" 2>err | cat >out
    status=${PIPESTATUS[0]}
    expect_normal "stdout on a pipe" "$status"
}

case_file() {
    check_normal "stdout to a file" "${run[@]}"
}

case_terminal() {
    need tmux
    local cmd screen="" i
    printf -v cmd '%q ' "${run[@]}"
    # A private tmux server gives the program a terminal of its own. The marker
    # line comes after the program's output, so once it is on the screen, all
    # that the program wrote is too; sleep keeps the screen up to be read.
    terminal() { env -u TMUX tmux -L "string-swap-demo-test-$$" -f /dev/null "$@"; }
    terminal new-session -d -x 80 -y 12 \
        "$cmd; printf 'exit status %d\\n' \$?; exec sleep infinity" ||
        harness_error "tmux cannot start a session"
    for ((i = 0; i < 300; i++)); do
        screen=$(terminal capture-pane -p -e) || break
        [[ $screen == *"exit status "* ]] && break
        sleep 0.1
    done
    terminal kill-server 2>/dev/null
    if [[ $screen != *"exit status "* ]]; then
        fail "on a terminal: still running after 30s, so it waits on the terminal"
        return
    fi
    # -e keeps colours and other attributes, so only plain text matches.
    printf '%s\n' "$screen" >screen || harness_error "cannot write the screen"
    expect_bytes "on a terminal, the screen" screen "$(printf '%s\n' "${lines[@]}")
exit status 0
"
}

case_args() {
    local many=() i
    for ((i = 0; i < 2000; i++)); do many+=("arg-$i"); done
    check_normal "no arguments" "${run[@]}"
    check_normal "several arguments" "${run[@]}" one two three
    check_normal "an empty argument" "${run[@]}" ""
    check_normal "option-like arguments" "${run[@]}" --help -v --version -- -
    check_normal "non-ASCII arguments" "${run[@]}" "héllo" "日本語" $'\xff\xfe'
    check_normal "2000 arguments" "${run[@]}" "${many[@]}"
}

case_environment() {
    local keep=() name
    for name in ${KEEP_ENV:-}; do
        [ -n "${!name+x}" ] && keep+=("$name=${!name}")
    done
    check_normal "empty environment" env -i "${keep[@]}" "${run[@]}"
    check_normal "unknown locale" env LC_ALL=xx_YY.bogus LANG=xx_YY "${run[@]}"
    check_normal "Turkish locale" env LC_ALL=tr_TR.UTF-8 "${run[@]}"
    check_normal "C.UTF-8 locale" env LC_ALL=C.UTF-8 LANG=C.UTF-8 "${run[@]}"
}

case_stdin() {
    local status bound=30
    need timeout
    rm -f fifo
    mkfifo fifo || harness_error "cannot make a FIFO"
    # Held open for writing by this shell, the FIFO never delivers a byte and
    # never reaches end of file: a program that reads it waits until killed.
    exec 3<>fifo || harness_error "cannot open the FIFO"
    rm -f out err
    timeout "$bound" "${run[@]}" <&3 >out 2>err
    status=$?
    exec 3>&-
    if [ "$status" -eq 124 ]; then
        fail "silent open pipe on stdin: still running after ${bound}s, so it reads stdin"
    else
        expect_normal "silent open pipe on stdin" "$status"
    fi

    check_normal "closed stdin" "${run[@]}" <&-
    check_normal "stdin from /dev/null" "${run[@]}" </dev/null

    : >empty || harness_error "cannot write an empty file"
    check_normal "stdin from an empty file" "${run[@]}" <empty
}

case_line_flush() {
    need strace
    local status line want="" esc=${nl//$'\r'/\\r}
    esc=${esc//$'\n'/\\n}
    rm -f out err trace
    # A leak checker needs ptrace for itself and gives up under strace.
    ASAN_OPTIONS=detect_leaks=0 strace -qq -s 64 -o trace \
        -e trace=write,writev,pwrite64,pwritev,pwritev2 -e signal=none \
        "${run[@]}" >out 2>err
    status=$?
    expect_normal "under strace" "$status"
    [ -s trace ] || harness_error "strace wrote no trace"
    sed -nE 's/^((write|writev|pwrite64|pwritev2?)\(1, .*)/\1/p' trace | sed -E 's/ +/ /g' >writes
    # One write call per line, each the whole line, as strace prints it.
    for line in "${lines[@]}"; do
        want+="write(1, \"$line$esc\", $((${#line} + ${#nl}))) = $((${#line} + ${#nl}))"$'\n'
    done
    expect_bytes "write calls on stdout" writes "$want"
}

case_write_error() {
    rm -f err
    "${run[@]}" >&- 2>err
    expect_write_error "stdout closed" $? "Bad file descriptor"

    [ -w /dev/full ] || harness_error "/dev/full is missing"
    rm -f err
    "${run[@]}" >/dev/full 2>err
    expect_write_error "stdout on /dev/full" $? "No space left on device"
}

case_memcheck() {
    need valgrind
    local status
    rm -f out err
    valgrind -q --error-exitcode=100 --leak-check=full --show-leak-kinds=all \
        --errors-for-leak-kinds=all "${run[@]}" >out 2>err
    status=$?
    if [ "$status" -eq 100 ]; then
        fail "memcheck found errors or leaks:"
        cat err >&2
    fi
    expect_normal "under memcheck" "$status"
}

case_cmd_redirect() {
    local exe status
    exe=$(basename "$program")
    cp "$program" "$exe" || harness_error "cannot copy $program here"
    rm -f out.txt
    "${runner[@]}" cmd /c "$exe > out.txt"
    status=$?
    expect_status "cmd /c with > out.txt" "$status" 0
    expect_bytes "cmd /c with > out.txt" out.txt "$expected_out"
}

# expect_checksum PACKAGE: the SHA-256 file beside PACKAGE vouches for it,
# checked as a user checks a download, in the package's folder.
expect_checksum() {
    local name
    name=$(basename "$1")
    if [ ! -f "$1.sha256" ]; then
        fail "no $name.sha256 beside the package"
        return
    fi
    (cd "$(dirname "$1")" && sha256sum --quiet -c "$name.sha256" >&2) ||
        fail "$name does not match its SHA-256 file"
}

# expect_stripped NM PROGRAM: PROGRAM has no symbol table left.
expect_stripped() {
    [ -z "$("$1" "$2" 2>/dev/null)" ] || fail "the packaged program $2 is not stripped"
}

# expect_no_builder ARCHIVE: no member of ARCHIVE names an owner but 0/0, so
# that it unpacks as root to files root owns, whoever made it.
expect_no_builder() {
    local owners report
    case $1 in
    *.tar.gz)
        need tar
        owners=$(tar --numeric-owner -tvzf "$1" | awk '{ print $2 }' | sort -u) ||
            harness_error "tar cannot list $1"
        [ "$owners" = 0/0 ] || fail "$1 names owners other than 0/0: $owners"
        ;;
    *.zip)
        need zipinfo
        # Info-ZIP's Unix extra fields are the ones that carry a uid and gid.
        report=$(zipinfo -v "$1") || harness_error "zipinfo cannot read $1"
        owners=$(grep -E 'ID 0x(7875|7855|5855)' <<<"$report")
        [ -z "$owners" ] || fail "$1 stores the members' Unix owners:$nl$owners"
        ;;
    *) harness_error "no owner check for $1" ;;
    esac
}

# run_cpack FOLDER: the build's packages, made afresh in FOLDER.
run_cpack() {
    require_env CPACK CPACK_CONFIG
    rm -rf "$1"
    "$CPACK" --config "$CPACK_CONFIG" -B "$1" >cpack.log 2>&1 && return
    cat cpack.log >&2
    fail "cpack failed"
    return 1
}

case_package() {
    require_env PACKAGED_PROGRAM PACKAGED_FILES NM
    local archives top
    rm -rf unpacked
    mkdir unpacked || harness_error "cannot make a folder"
    run_cpack "$PWD/packages" || return
    shopt -s nullglob
    archives=(packages/*.zip packages/*.tar.gz)
    shopt -u nullglob
    if [ ${#archives[@]} -ne 1 ]; then
        fail "expected one archive, cpack made: $(ls packages)"
        return
    fi
    expect_checksum "${archives[0]}"
    expect_no_builder "${archives[0]}"

    (cd unpacked && cmake -E tar xf "../${archives[0]}") || harness_error "cannot unpack ${archives[0]}"
    top=(unpacked/*)
    if [ ${#top[@]} -ne 1 ] || [ ! -d "${top[0]}" ]; then
        fail "the archive has no single top folder"
        return
    fi
    (cd "${top[0]}" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >files
    # shellcheck disable=SC2086 # a list of paths without spaces, one a word
    printf '%s\n' $PACKAGED_FILES >expected-files
    cmp -s expected-files files || fail "the archive holds other files than expected:$nl$(diff expected-files files)"
    [ -f "${top[0]}/$PACKAGED_PROGRAM" ] || {
        fail "no $PACKAGED_PROGRAM in the archive"
        return
    }

    # Symbols stay in the build tree for debugging and are left out of the package.
    [ -n "$("$NM" "$program" 2>/dev/null)" ] || fail "the built program has no symbols"
    expect_stripped "$NM" "${top[0]}/$PACKAGED_PROGRAM"
    check_normal "the unpacked program" "${runner[@]}" "${top[0]}/$PACKAGED_PROGRAM"
}

case_manual() {
    need mandoc
    [ -f "${MANUAL:-}" ] || harness_error "MANUAL must name the manual page"
    local messages
    messages=$(mandoc -Tlint -Wwarning "$MANUAL" 2>&1)
    [ -z "$messages" ] || fail "mandoc finds fault with the manual page:$nl$messages"
    grep -qE "^\.TH STRING-SWAP-DEMO 1 [0-9]{4}-[0-9]{2}-[0-9]{2} \"string-swap-demo ${VERSION//./\\.}\"" "$MANUAL" ||
        fail "the manual page's header does not carry version $VERSION"
}

case_pe_image() {
    require_env OBJDUMP
    local headers dll
    headers=$("$OBJDUMP" -f -p "$program") || harness_error "$OBJDUMP cannot read $program"
    grep -q 'file format pei-i386' <<<"$headers" || fail "not a PE image for i386"
    grep -qE '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<<"$headers" || fail "not PE32"
    grep -qE '^Subsystem[[:space:]].*\(Windows CUI\)' <<<"$headers" ||
        fail "not a console (CUI) program"
    local dlls
    dlls=$(sed -nE 's/^[[:space:]]*DLL Name: (.*)/\1/p' <<<"$headers")
    [ -n "$dlls" ] || fail "no imported DLLs found: objdump output not understood"
    for dll in $dlls; do
        case ${dll,,} in
        kernel32.dll | msvcrt.dll) ;;
        *) fail "imports $dll, which Windows does not provide" ;;
        esac
    done
    check_version_resource
    check_manifest
}

# The strings of the VERSIONINFO resource, and its fixed part, which is what
# Windows shows as the file's version.
check_version_resource() {
    need wrestool
    need iconv
    require_env VERSION COPYRIGHT
    wrestool -x --raw --type=16 "$program" >version.res 2>/dev/null || harness_error "wrestool cannot read $program"
    if [ ! -s version.res ]; then
        fail "no VERSIONINFO resource"
        return
    fi
    # The strings are UTF-16; each value follows its key.
    iconv -f UTF-16LE -t UTF-8 <version.res 2>/dev/null | tr -c '[:print:]' '\n' | grep -v '^$' >version.txt
    local key want got
    while IFS='|' read -r key want; do
        got=$(awk -v key="$key" 'found { print; exit } $0 == key { found = 1 }' version.txt)
        [ "$got" = "$want" ] || fail "version information: $key is '$got', expected '$want'"
    done <<EOF
FileVersion|$VERSION
ProductVersion|$VERSION
ProductName|string-swap-demo
FileDescription|Exchanges two strings with std::string::swap and prints them
LegalCopyright|$COPYRIGHT
OriginalFilename|string-swap-demo.exe
EOF
    local major minor patch fixed
    IFS=. read -r major minor patch <<<"$VERSION"
    # VS_FIXEDFILEINFO: signature, structure version, then file and product
    # versions as major.minor and patch.0 in little-endian 32-bit words.
    fixed=$(printf '%04x%04x' "$major" "$minor" "$patch" 0 | sed -E 's/(..)(..)(..)(..)/\4 \3 \2 \1 /g')
    od -An -v -tx1 version.res | tr -s ' \n' '  ' | grep -q "bd 04 ef fe 00 00 01 00 $fixed$fixed" ||
        fail "the fixed file and product versions are not $VERSION.0"
}

check_manifest() {
    wrestool -x --raw --type=24 --name=1 "$program" >manifest.xml 2>/dev/null || harness_error "wrestool cannot read $program"
    if [ ! -s manifest.xml ]; then
        fail "no application manifest"
        return
    fi
    grep -qE '<requestedExecutionLevel level="asInvoker"' manifest.xml ||
        fail "the manifest does not ask to run asInvoker"
    local os id
    # Windows 7, 8, 8.1, 10 and 11.
    for os in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
        1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
        id="<supportedOS Id=\"{$os}\"/>"
        grep -qF "$id" manifest.xml || fail "the manifest lacks $id"
    done
}

fn=case_${case_name//-/_}
declare -F "$fn" >/dev/null || harness_error "no case named '$case_name'"
"$fn"
[ "$failures" -eq 0 ] || exit 1
echo "PASS: $case_name"
