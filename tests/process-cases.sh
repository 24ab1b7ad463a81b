# shellcheck shell=bash disable=SC2154 # here, program, runner, run, lines, nl, expected_out and the statuses come from cases.sh
# SPDX-License-Identifier: MIT
# Process cases: the program run the way a shell user runs it, on every
# platform. Sourced by tests/cases.sh.

# A row that closes a descriptor runs the program as a user does, without
# what a test environment preloads into every process: such a library
# (libfaketime, under reprotest) opens files of its own at start-up, into
# the very descriptors the row closed.
user_env=(env -u LD_PRELOAD)

# closed_premise FD...: in the environment the program gets, with the
# caller's redirections, each FD is closed; not so when something preloaded
# still opens into them (/etc/ld.so.preload).
closed_premise() {
    # shellcheck disable=SC2016 # expanded by that sh
    "${user_env[@]}" sh -c 'for fd; do [ ! -e "/dev/fd/$fd" ] || exit 1; done' sh "$@"
}

# closed_premise_broken WHAT: the harness error when it is not so.
closed_premise_broken() {
    echo "$1 cannot be closed here: a program started with it closed finds it open, so a library preloaded into every program opens files into it"
}

# set_locale_env NAME: locale_env becomes the variables that give the locale
# NAME.UTF-8 (tr_TR, de_DE). Where the system has no such locale, it is
# made in this folder from the locale sources (Debian: locales), and
# LOCPATH names it.
set_locale_env() {
    locale_env=("LC_ALL=$1.UTF-8" "LANG=$1.UTF-8")
    locale -a 2>/dev/null | grep -qixE "$1\\.utf-?8" && return
    need "/usr/share/i18n/locales/$1" locales
    need localedef Essential
    mkdir -p locales || harness_error "cannot make a folder for the locale"
    [ -d "locales/$1.UTF-8" ] || localedef -i "$1" -f UTF-8 "$PWD/locales/$1.UTF-8" >/dev/null 2>&1 ||
        harness_error "localedef cannot make $1.UTF-8 (Debian package locales)"
    locale_env+=("LOCPATH=$PWD/locales")
}

case_output() { # any: process
    local status
    rm -f out err
    "${run[@]}" 2>err | cat >out
    status=${PIPESTATUS[0]}
    expect_normal "stdout on a pipe" "$status"
}

case_file() { # any: process
    check_normal "stdout to a file" "${run[@]}"
}

case_terminal() { # any: process
    need tmux tmux
    local cmd screen="" socket_dir
    printf -v cmd '%q ' "${run[@]}"
    # A private tmux server gives the program a terminal of its own. Its
    # socket stays in this case's folder unless that path is too long for a
    # socket; then it goes to a folder of its own, removed on the way out.
    socket_dir=$PWD
    if [ ${#socket_dir} -gt 90 ]; then
        socket_dir=$(mktemp -d) || harness_error "cannot make a folder for the tmux socket"
    fi
    # tmux runs the command with $SHELL, or else the login shell, which for a
    # system user such as nobody is nologin: name this shell outright.
    # A locale of its own too: tmux wants UTF-8, and the shell's warning of a
    # missing locale would be on the screen.
    terminal() { env -u TMUX LC_ALL=C.UTF-8 SHELL="$BASH" tmux -S "$socket_dir/tmux.socket" -f /dev/null "$@"; }
    # The server, the program and its shell go on every way out, a signal too.
    # shellcheck disable=SC2317 # run by the traps
    terminal_cleanup() {
        terminal kill-server 2>/dev/null
        rm -f "$socket_dir/tmux.socket"
        [ "$socket_dir" = "$PWD" ] || rm -rf "$socket_dir"
    }
    trap terminal_cleanup EXIT
    exit_on_signals
    # The marker line comes after the program's output, so once it is on the
    # screen, all that the program wrote is too; sleep keeps the screen up to
    # be read.
    terminal new-session -d -x 80 -y 12 \
        "$cmd; printf 'exit status %d\\n' \$?; exec sleep infinity" ||
        harness_error "tmux cannot start a session"
    # Far above a run's time on a busy machine, under Wine too.
    local bound=120 deadline
    deadline=$((SECONDS + bound))
    while ((SECONDS < deadline)); do
        # The session outlives the program, so a vanished server is ours.
        screen=$(terminal capture-pane -p -e) ||
            harness_error "the tmux server went away"
        [[ $screen == *"exit status "* ]] && break
        sleep 0.1
    done
    terminal_cleanup
    if [[ $screen != *"exit status "* ]]; then
        fail "on a terminal: still running after ${bound}s, so it waits on the terminal"
        return
    fi
    # -e keeps colours and other attributes, so only plain text matches.
    printf '%s\n' "$screen" >screen || harness_error "cannot write the screen"
    expect_bytes "on a terminal, the screen" screen "$(printf '%s\n' "${lines[@]}")
exit status $expected_status
"
}

case_args() { # any: process
    local many=() i
    for ((i = 0; i < 2000; i++)); do many+=("arg-$i"); done
    local first
    check_normal "no arguments" "${run[@]}"
    # What a user tries first, each alone: none of it is an option here.
    for first in --version --help -h -- - ""; do
        check_normal "'$first' alone" "${run[@]}" "$first"
    done
    check_normal "several arguments" "${run[@]}" one two three
    check_normal "option-like arguments after others" "${run[@]}" x --help -v --version -- -
    check_normal "non-ASCII arguments" "${run[@]}" "héllo" "日本語" $'\xff\xfe'
    check_normal "2000 arguments" "${run[@]}" "${many[@]}"
}

case_environment() { # any: process
    local keep=() name
    for name in ${KEEP_ENV:-}; do
        [ -n "${!name+x}" ] && keep+=("$name=${!name}")
    done
    check_normal "empty environment" env -i "${keep[@]}" "${run[@]}"
    check_normal "unknown locale" env LC_ALL=xx_YY.bogus LANG=xx_YY "${run[@]}"
    check_normal "C.UTF-8 locale" env LC_ALL=C.UTF-8 LANG=C.UTF-8 "${run[@]}"
}

# Turkish, whose dotted and dotless i change what case mapping does.
case_turkish_locale() { # any: process
    set_locale_env tr_TR
    check_normal "Turkish locale" env "${locale_env[@]}" "${run[@]}"
}

case_stdin() { # any: process
    # Far above a run's time on a busy machine, under Wine too.
    local status bound=120
    need timeout Essential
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

    if [ "${UNDER_WINE:-}" = yes ]; then
        # Wine takes a closed descriptor 0 for files and sockets of its own,
        # and may then drop the program; a Windows program's closed stdin is
        # a null handle, which only a Windows launch gives.
        check_launch "closed stdin" null file:out.txt pipe 0 lines
    else
        closed_premise 0 <&- || harness_error "$(closed_premise_broken "stdin")"
        check_normal "closed stdin" "${user_env[@]}" "${run[@]}" <&-
    fi
    check_normal "stdin from /dev/null" "${run[@]}" </dev/null

    : >empty || harness_error "cannot write an empty file"
    check_normal "stdin from an empty file" "${run[@]}" <empty
}

case_line_flush() { # any: process
    need strace strace
    local status line want="" esc=${nl//$'\r'/\\r} follow=() pattern
    esc=${esc//$'\n'/\\n}
    # A runner (Wine) writes the program's output from processes and
    # descriptors of its own: then every process is followed, and the writes
    # are known by what they carry. Each process has a trace of its own, so
    # that a process starting beside the program (Wine's server) cannot split
    # the program's write calls in two.
    [ ${#runner[@]} -eq 0 ] || follow=(-ff)
    rm -f out err trace trace.*
    # A leak checker needs ptrace for itself and gives up under strace.
    ASAN_OPTIONS=detect_leaks=0 strace "${follow[@]}" -qq -s 64 -o trace \
        -e trace=write,writev,pwrite64,pwritev,pwritev2 -e signal=none \
        "${run[@]}" >out 2>err
    status=$?
    expect_normal "under strace" "$status"
    cat trace trace.* >traces 2>/dev/null
    [ -s traces ] || harness_error "strace wrote no trace"
    pattern='^([0-9]+ +)?((write|writev|pwrite64|pwritev2?)\(1, .*)'
    if [ ${#runner[@]} -gt 0 ]; then
        # Any descriptor, but only the calls that carry a part of the lines.
        pattern='^([0-9]+ +)?((write|writev|pwrite64|pwritev2?)\([0-9]+, .*("'"${lines[0]}"'|'"${lines[1]}"').*)'
    fi
    sed -nE "s/$pattern/\\2/p" traces | sed -E 's/ +/ /g; s/^([a-z0-9]+)\([0-9]+,/\1(1,/' >writes
    # One write call per line, each the whole line, as strace prints it.
    for line in "${lines[@]}"; do
        want+="write(1, \"$line$esc\", $((${#line} + ${#nl}))) = $((${#line} + ${#nl}))"$'\n'
    done
    expect_bytes "write calls on stdout" writes "$want"
}

# std::string's own member swap, watched in the running program by gdb:
# called once, from "give me" and "a cup" (7 and 5 characters) to the two
# exchanged, without obtaining memory (tests/member-swap.py).
case_member_swap() { # any: process
    skip_if libc++ "libc++ inlines std::string's member swap: there is no call for gdb to stop at"
    skip_if emulator "gdb cannot follow a program that runs under an emulator"
    skip_if stripped "the program is stripped: gdb needs its debug information (a Debian package keeps it in its -dbgsym package)"
    need gdb gdb
    rm -f out err report gdb.log
    # A leak checker needs ptrace for itself and gives up under gdb.
    ASAN_OPTIONS=detect_leaks=0 REPORT=$PWD/report \
        gdb -batch -nx -x "$here/member-swap.py" --args "$program" >gdb.log 2>&1 </dev/null
    if [ ! -f report ]; then
        cat gdb.log >&2
        harness_error "gdb wrote no report"
    fi
    [[ $(head -n 1 report) != "skip: "* ]] ||
        harness_error "$(head -n 1 report | cut -c7-): tests/member-swap.py names each architecture's argument registers"
    # GCC's sanitizer builds keep no location for main's strings; Clang's do.
    local operands="object first argument second"
    if has_fact sanitizers && ! has_fact clang; then
        operands="main's strings not located"
    fi
    expect_bytes "the member swap under gdb" report "hits 1
operands $operands
before object \"${lines[1]}\" ${#lines[1]} argument \"${lines[0]}\" ${#lines[0]}
after object \"${lines[0]}\" ${#lines[0]} argument \"${lines[1]}\" ${#lines[1]}
allocations 0
exit $expected_status
"
    expect_bytes "the member swap under gdb" out "$expected_out"
    expect_bytes "the member swap under gdb" err ""
}

# with_locale NAME COMMAND...: COMMAND under the locale NAME, C or German.
# German's C library messages are translated (libc-l10n). Bash, which does
# ask for the user's language, proves that the messages are translated
# before a row counts.
with_locale() {
    local name=$1
    shift
    case $name in
    C) env LC_ALL=C LANG=C "$@" ;;
    German)
        if [ -z "${german_env+x}" ]; then
            set_locale_env de_DE
            need /usr/share/locale/de/LC_MESSAGES/libc.mo libc-l10n
            german_env=("${locale_env[@]}" LANGUAGE=de)
            [[ $(env "${german_env[@]}" bash -c 'echo x >/dev/full' 2>&1) == *Speicherplatz* ]] ||
                harness_error "de_DE.UTF-8 gives no German messages here (Debian package libc-l10n)"
        fi
        env "${german_env[@]}" "$@"
        ;;
    *) harness_error "no locale named $name" ;;
    esac
}

# write_error_rows LOCALE: stdout closed, both closed, and a full device.
write_error_rows() {
    local locale=$1
    [ -w /dev/full ] || harness_error "/dev/full is missing"
    closed_premise 1 >&- 2>/dev/null || harness_error "$(closed_premise_broken "stdout")"
    rm -f err
    with_locale "$locale" "${user_env[@]}" "${run[@]}" >&- 2>err
    expect_write_error "$locale: stdout closed" $? "Bad file descriptor"

    # With nowhere to report it, the exit status still tells.
    closed_premise 1 2 >&- 2>&- || harness_error "$(closed_premise_broken "stdout and stderr")"
    with_locale "$locale" "${user_env[@]}" "${run[@]}" >&- 2>&-
    expect_status "$locale: stdout and stderr closed" $? "$expected_error_status"

    rm -f err
    with_locale "$locale" "${run[@]}" >/dev/full 2>err
    expect_write_error "$locale: stdout on /dev/full" $? "No space left on device"
}

case_write_error() { # any: process
    skip_if wine "Wine reuses closed descriptors: windows-streams closes the streams as Windows does, by a Windows launch"
    write_error_rows C
}

# injected_rows LOCALE: a write that fails as a full or failing disk fails
# it, injected by strace into the writes to standard output (a file here),
# one row for each: the first line's write, the second's, every one. The
# lines written before the failure stay.
injected_rows() {
    need strace strace
    local locale=$1 row when reason message delivered status writes follow=()
    # A runner (qemu) may run the program in threads of its own.
    [ ${#runner[@]} -eq 0 ] || follow=(-f)
    while IFS='|' read -r row when reason message delivered; do
        rm -f out err trace
        : >out || harness_error "cannot write out"
        # -P: only the writes to out are traced, and only they fail.
        ASAN_OPTIONS=detect_leaks=0 with_locale "$locale" strace "${follow[@]}" -qq -o trace \
            -P "$PWD/out" -e trace=write,writev,pwrite64,pwritev,pwritev2 -e signal=none \
            -e inject=write,writev:error="$reason":when="$when" "${run[@]}" >out 2>err
        status=$?
        if ! grep -q '(INJECTED)' trace; then
            # Fewer writes than the row's number is the program's fault: a
            # line flushed with the other is no write of its own.
            writes=$(grep -cE '^([0-9]+ +)?(write|writev|pwrite64|pwritev|pwritev2)\(' trace)
            [ "$writes" -lt "${when%+}" ] || harness_error "$locale, $row: strace injected no fault"
            fail "$locale, $row: $(basename "$program") wrote to standard output $writes time(s), and each line must be a write of its own"
            continue
        fi
        expect_write_error "$locale, $row, $reason" "$status" "$message"
        case $delivered in
        none) expect_bytes "$locale, $row, $reason" out "" ;;
        first) expect_bytes "$locale, $row, $reason" out "${lines[0]}$nl" ;;
        esac
    done <<EOF
the first line's write|1|ENOSPC|No space left on device|none
the first line's write|1|EIO|Input/output error|none
the second line's write|2|ENOSPC|No space left on device|first
the second line's write|2|EIO|Input/output error|first
every write|1+|ENOSPC|No space left on device|none
every write|1+|EIO|Input/output error|none
EOF
}

case_injected_write_error() { # any: process
    skip_if wine "Wine writes the Windows program's output from processes of its own"
    injected_rows C
}

# Every write-error row again under a locale whose C library messages are
# translated: the program never asks for the user's language, so its line
# is the same English one.
case_translated_write_error() { # any: process
    skip_if wine "Wine writes the Windows program's output from processes of its own, and reuses closed descriptors"
    # The locale, or the skip that says what it lacks, while stdout is open.
    with_locale German true
    need strace strace
    write_error_rows German
    injected_rows German
}

# A pipe whose reader has gone: descriptor 5 writes to a FIFO that nothing
# reads any more, so that the first write fails whenever it comes.
case_broken_pipe() { # any: process
    skip_if wine "Windows has no SIGPIPE: windows-streams writes to a pipe whose reader has gone through a Windows launch"
    local status
    rm -f fifo err
    mkfifo fifo || harness_error "cannot make a FIFO"
    # shellcheck disable=SC2094 # one end is opened to open the other, then closed
    exec 4<>fifo 5>fifo 4<&- || harness_error "cannot open the FIFO"
    "${run[@]}" >&5 2>err
    status=$?
    expect_status "a reader that has gone" "$status" "$expected_sigpipe_status"
    expect_bytes "a reader that has gone" err ""

    # A caller that ignores SIGPIPE hands that on: the write fails instead.
    rm -f err
    (trap '' PIPE && exec "${run[@]}" >&5 2>err)
    status=$?
    exec 5>&-
    expect_write_error "SIGPIPE ignored, a reader that has gone" "$status" "Broken pipe"
}

case_memcheck() { # linux: process,memcheck
    skip_if emulator "valgrind runs programs of its own machine only, not one under an emulator"
    skip_if no-valgrind "Debian has no valgrind for this architecture"
    skip_if static "valgrind cannot follow a static glibc, and the memcheck workflow checks a dynamic build"
    skip_if sanitizers "valgrind cannot run a sanitizer build, and the memcheck workflow checks a plain one"
    need valgrind valgrind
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
