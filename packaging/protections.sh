#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a shipped program for the protections a distribution gives its
# programs, by what the binary itself shows: readelf and objdump, read in
# the C locale. hardening-check and checksec misread a static PIE: it has no
# program interpreter and no dynamic symbols, so hardening-check takes it
# for a shared library and finds no stack protector, and checksec counts
# glibc's own __stack_chk_fail as the program's.
#
# usage: packaging/protections.sh [OPTION...] PROGRAM
#   --built FILE     the program as built, with its symbols; it must strip
#                    to PROGRAM's very bytes, so that what its symbols show
#                    of main is true of PROGRAM (a static program, whose
#                    shipped copy has no symbols left)
#   --strip STRIP    the strip that made PROGRAM (with --built)
#   --start-files FILES
#                    the C runtime's start files the link used, one a line
#                    (a path may hold spaces): a program
#                    without the control-flow note is exempt only while one
#                    of them lacks it too, since the linker keeps the note
#                    only where every object carries it
#   --objects FILES  the program's own objects, one a line: that exemption holds only
#                    while each of them carries the note, so compiled with
#                    the protection
#   --pie ON|OFF     whether the program must be position-independent
#   --cxx "CXX FLAG..."
#                    the compiler that linked PROGRAM, with its flags: a static
#                    program at a fixed address is exempt from being a PIE
#                    only while CXX -print-file-name=rcrt1.o finds no file,
#                    the start file every static PIE needs
#   --linker LD      the linker that made PROGRAM: .got, alone, outside
#                    GNU_RELRO is exempt only while LD's own script for
#                    -z relro puts it there (riscv64's, in binutils 2.40)
#   --headers "DIR..."
#                    the C library's header folders: a PE whose main calls no
#                    fortified function is exempt only while none of main's
#                    calls is one those headers fortify (MinGW-w64's)
#   --compiler "CXX FLAG..."
#                    the compiler and the fortifying flags that built it: a
#                    program that calls no fortified function is exempt only
#                    while that compiler, so asked, fortifies no fprintf
#                    (glibc's C++ fortified fprintf needs GCC's
#                    __builtin_va_arg_pack, which Clang has not)
#   --readelf READELF, --objdump OBJDUMP
#                    the tools that read PROGRAM's format
# exit status: 0 every protection is there or exempt for a reason that
#   still holds, 1 a protection is missing (each named on stderr), 2 misuse.
set -uo pipefail
export LC_ALL=C
# shellcheck source=packaging/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 2

built="" strip="" cxx="" start_files="" objects="" pie="" linker="" headers="" compiler="" readelf=readelf objdump=objdump
while [ $# -gt 1 ]; do
    case $1 in
    --built) built=$2 ;;
    --strip) strip=$2 ;;
    --start-files) start_files=$2 ;;
    --objects) objects=$2 ;;
    --pie) pie=$2 ;;
    --cxx) cxx=$2 ;;
    --linker) linker=$2 ;;
    --headers) headers=$2 ;;
    --compiler) compiler=$2 ;;
    --readelf) readelf=$2 ;;
    --objdump) objdump=$2 ;;
    *) break ;;
    esac
    shift 2
done
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: packaging/protections.sh [OPTION...] PROGRAM" >&2
    exit 2
fi
program=$1
name=$(basename "$program")
fail_subject=$name
ok() { echo "$name: $*"; }
# expect HAS LACKS COMMAND...: says HAS when COMMAND succeeds, fails with LACKS
# when it does not.
expect() {
    local has=$1 lacks=$2
    shift 2
    if "$@"; then ok "$has"; else fail "$lacks"; fi
}
misuse() {
    echo "protections.sh: $*" >&2
    exit 2
}

# main_code FILE SYMBOL: the disassembly of SYMBOL in FILE, up to the blank
# line that ends it (GNU's objdump and LLVM's alike).
main_code() {
    "$objdump" -d --no-show-raw-insn "$1" 2>/dev/null | awk -v head="<$2>:" '$2 == head, $0 == ""'
}

# main_protected SYMBOL STACK_CHK_FAIL: main, SYMBOL in the program as built,
# calls STACK_CHK_FAIL (the stack protector's name there, a regular
# expression); true when it also calls a fortified function. Its code is
# left in main_disassembly.
main_protected() {
    main_disassembly=$(main_code "$built" "$1")
    [ -n "$main_disassembly" ] || misuse "$objdump finds no $1 in $built"
    expect "stack protector in main" "no stack protector in main: it never calls __stack_chk_fail" \
        grep -qE "<$2[@+>]" <<<"$main_disassembly"
    grep -qE '<_+[a-z_0-9]*_chk(ieee128)?[@+>]' <<<"$main_disassembly"
}

# dyn_syms PROGRAM: readelf's table of PROGRAM's dynamic symbols, each
# field a word: ppc64's readelf puts a function's local entry,
# "[<localentry>: 8]", between its visibility and its section index.
dyn_syms() {
    "$readelf" --dyn-syms -W "$1" | sed 's/ \[[^]]*\]//g'
}

# got_after_relro LD: LD's default script for -z relro -z now places .got
# after the end of the RELRO segment, where no flag moves it.
got_after_relro() {
    "$1" -z relro -z now --verbose 2>/dev/null | awk '
        /DATA_SEGMENT_RELRO_END/ { end = NR }
        /^ *\.got +:/ { got = NR }
        END { exit !(end && got > end) }'
}

# fortified_by HEADERS: the functions the C library's headers in the
# folders HEADERS define a fortified form of (MinGW-w64's __mingw_bos_extern_ovr).
fortified_by() {
    local dir
    for dir in $1; do
        cat "$dir"/*.h 2>/dev/null
    done | grep -A1 '__mingw_bos_extern_ovr' | grep -oE '\b[a-z_][a-z_0-9]*\(' | tr -d '(' | grep -v '^__attribute' | sort -u
}

# fortifies_fprintf "CXX FLAG...": the compiler, with those flags, compiles a
# call of fprintf to glibc's __fprintf_chk.
fortifies_fprintf() {
    local probe
    probe=$(mktemp -d) || misuse "cannot make a folder"
    printf '#include <cstdio>\nint main() { return std::fprintf(stderr, "%%s", "x"); }\n' >"$probe/p.cpp"
    # shellcheck disable=SC2086 # the compiler and its flags, a word each
    if ! $1 -O2 -c "$probe/p.cpp" -o "$probe/p.o" 2>"$probe/log"; then
        cat "$probe/log" >&2
        rm -rf "$probe"
        misuse "the compiler '$1' cannot build a probe"
    fi
    [[ $("$objdump" -dr "$probe/p.o") == *__fprintf_chk* ]]
    local status=$?
    rm -rf "$probe"
    return "$status"
}

# without_note NOTE FILE...: the names of the FILEs that readelf finds no
# NOTE in, each after a space.
without_note() {
    local note=$1 file
    shift
    for file in "$@"; do
        [ -f "$file" ] || misuse "no file $file"
        [[ $("$readelf" -n "$file" 2>/dev/null) == *"$note"* ]] || printf ' %s' "$(basename "$file")"
    done
}

# The symbols of the program as built are PROGRAM's only if stripping it
# gives PROGRAM's bytes.
if [ -n "$built" ]; then
    [ -n "$strip" ] || misuse "--built needs --strip"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$strip" -o "$work/stripped" "$built" || misuse "$strip cannot strip $built"
    cmp -s "$work/stripped" "$program" || fail "is not $built stripped: its code cannot be told from the build's symbols"
fi

case $(head -c 4 "$program" | od -An -c | tr -d ' ') in
177ELF) format=elf ;;
MZ*) format=pe ;;
*) misuse "$program is neither an ELF nor a PE file" ;;
esac

if [ "$format" = elf ]; then
    elf=$("$readelf" -hlSdW "$program" 2>&1) || misuse "$readelf cannot read $program"
    machine=$(sed -nE 's/^ +Machine: +//p' <<<"$elf")
    type=$(sed -nE 's/^ +Type: +([A-Z]+).*/\1/p' <<<"$elf")
    static=yes
    [ -z "$(elf_links "$elf")" ] || static=no

    # A stack whose pages cannot run code.
    stack=$(awk '$1 == "GNU_STACK" { print $(NF - 1) }' <<<"$elf")
    case $stack in
    RW) ok "non-executable stack" ;;
    "") fail "no GNU_STACK header: the stack is executable" ;;
    *) fail "the stack is executable (GNU_STACK $stack)" ;;
    esac

    # Full RELRO: the GOT, .got.plt included, lies inside GNU_RELRO, which
    # start-up makes read-only; and every symbol is bound at start-up.
    read -r relro_start relro_size < <(awk '$1 == "GNU_RELRO" { print $3, $6 }' <<<"$elf")
    if [ -z "${relro_start:-}" ]; then
        fail "no GNU_RELRO header: no RELRO"
    else
        partial=""
        while read -r section address size; do
            if ((address < relro_start || address + size > relro_start + relro_size)); then
                partial+=" $section"
            fi
        done < <(sed -nE 's/^ +\[ *[0-9]+\] (\.got(\.plt)?) +[A-Z]+ +([0-9a-f]+) [0-9a-f]+ ([0-9a-f]+) .*/\1 0x\3 0x\4/p' <<<"$elf")
        # The exemption is .got's alone, and binding at start-up still
        # holds: riscv64's .got holds the PLT's slots too.
        if [ -n "$partial" ] && ! { [ "$partial" = " .got" ] && [ -n "$linker" ] && got_after_relro "$linker"; }; then
            fail "partial RELRO:$partial outside GNU_RELRO stays writable"
        elif grep -q '^Dynamic section at offset' <<<"$elf" && ! grep -qE '\((FLAGS|FLAGS_1)\) +(Flags: )?.*\b(BIND_NOW|NOW)\b' <<<"$elf"; then
            fail "no immediate binding (BIND_NOW): the GOT is written after start-up, outside RELRO"
        elif [ -n "$partial" ]; then
            ok "exempt from full RELRO:$partial lies outside GNU_RELRO because $(basename "$linker")'s own script for -z relro puts .got after it"
        else
            ok "full RELRO, bound at start-up"
        fi
    fi

    # Position-independent (ELF type DYN) where the build asks for it. A
    # static PIE relocates itself at start-up, with no loader to find a
    # symbol elsewhere: each symbol its relocations name must be its own
    # (RELATIVE ones name none; s390x and riscv64 keep some R_*_64).
    case ${pie}:$type in
    ON:DYN | OFF:EXEC | :*) ;;
    ON:*) fail "of ELF type $type, not position-independent (DYN)" ;;
    *) fail "of ELF type $type, and the build asks for one at a fixed address (EXEC)" ;;
    esac
    if [ "$static:$type" = yes:DYN ]; then
        symbols=$(dyn_syms "$program") || misuse "$readelf cannot read $program's symbols"
        undefined=$(awk '$7 == "UND" && $5 == "GLOBAL" && $8 != "" { print $8 }' <<<"$symbols" | sort -u | xargs)
        if [ -n "$undefined" ]; then
            fail "a static PIE whose relocations need symbols from elsewhere, which no loader resolves: $undefined"
        else
            ok "position-independent, a static PIE that relocates against itself alone"
        fi
    elif [ "$pie:$type" = ON:DYN ]; then
        ok "position-independent"
    elif [ "$static:$type" = yes:EXEC ] && [ "$pie" != ON ]; then
        # Exempt only while no static PIE links: the toolchain lacks its start file.
        [ -n "$cxx" ] || misuse "a static program at a fixed address needs --cxx, the compiler that linked it"
        # shellcheck disable=SC2086 # the compiler and its flags, a word each
        rcrt1=$($cxx -print-file-name=rcrt1.o) || misuse "the compiler '$cxx' cannot look for rcrt1.o"
        if [[ $rcrt1 == /* ]] && [ -f "$rcrt1" ]; then
            fail "at a fixed address (EXEC), and $rcrt1 is there: a static PIE links, the exemption no longer holds"
        else
            ok "exempt from position independence: no rcrt1.o in $(basename "${cxx%% *}")'s C library, so no static PIE links"
        fi
    fi

    # The stack protector and the fortified calls, in the program's own code.
    # (A C library whose long double is IEEE binary128, as ppc64el's is on
    # testing, names them ___ieee128___NAME_chk, or __NAME_chkieee128.)
    fortified=no
    if [ "$static" = no ]; then
        # A dynamic program's code is all its own: what it imports tells.
        imports=$(dyn_syms "$program" | awk '$7 == "UND" { print $8 }' | sed 's/@.*//')
        expect "stack protector" "no stack protector: __stack_chk_fail is not imported" \
            grep -qx '__stack_chk_fail' <<<"$imports"
        where="" unfortified="no __*_chk function is imported"
        ! grep -qE '^__[a-z_0-9]*_chk(ieee128)?$' <<<"$imports" || fortified=yes
    elif [ -n "$built" ]; then
        where=" in main" unfortified="it calls no __*_chk function"
        ! main_protected main '__stack_chk_fail(_local)?' || fortified=yes
    else
        misuse "a static program's protections are read from the program as built: give --built"
    fi
    if [ "$fortified" = yes ]; then
        ok "fortified calls$where"
    elif [ -n "$compiler" ] && ! fortifies_fprintf "$compiler"; then
        ok "exempt from fortified calls: main's one fortifiable call is fprintf, which $(basename "${compiler%% *}") does not fortify"
    else
        fail "no fortified call$where: $unfortified"
    fi

    # Control-flow protection, where the architecture has a note for it: the
    # CF_NOTE of the rows of readelf's name of the machine (armhf and armel
    # share one), which must agree. A machine of no row would pass for one
    # without a note.
    table=$(dirname "${BASH_SOURCE[0]}")/architecture
    notes=$("$table" ELF "$machine" CF_NOTE | sed 's/^/note /' | sort -u) || misuse "cannot read the table of architectures"
    [ -n "$notes" ] ||
        fail "its machine, $machine, is in no row of cmake/architectures.txt (column ELF): its control-flow note cannot be told"
    [[ $notes != *$'\n'* ]] || misuse "the rows of the machine $machine in cmake/architectures.txt disagree on its CF_NOTE"
    feature=${notes#note }
    if [ -n "$feature" ]; then
        if [[ $("$readelf" -n "$program") == *"$feature"* ]]; then
            ok "control-flow protection ($feature)"
        else
            # Exempt only while the reason holds: the program's own objects
            # carry it, and some start file lacks it.
            [ -n "$objects" ] || misuse "without the $feature note, --objects must name the program's own objects"
            [ -n "$start_files" ] || misuse "without the $feature note, --start-files must name the start files"
            mapfile -t list <<<"$objects"
            unmarked=$(without_note "$feature" "${list[@]}") || exit 2
            mapfile -t list <<<"$start_files"
            lacking=$(without_note "$feature" "${list[@]}") || exit 2
            if [ -n "$unmarked" ]; then
                fail "no $feature note (cmake/architectures.txt's column CF_NOTE), nor in its own$unmarked: compiled without control-flow protection, or the column misnames the note"
            elif [ -n "$lacking" ]; then
                ok "exempt from the $feature note: the start files$lacking lack it, so the linker drops it"
            else
                fail "no $feature note, though every start file carries it: the exemption no longer holds"
            fi
        fi
    fi
else
    # A PE: loaded at a new address each run, data never run as code.
    private=$("$objdump" -p "$program" 2>&1) || misuse "$objdump cannot read $program"
    for flag in DYNAMIC_BASE NX_COMPAT; do
        expect "$flag" "no $flag in its DllCharacteristics" \
            grep -qE "^[[:space:]]+(IMAGE_DLL_CHARACTERISTICS_)?$flag$" <<<"$private"
    done
    # objdump -h: a section is writable unless it says READONLY.
    sections=$("$objdump" -h "$program" 2>&1) || misuse "$objdump cannot read $program"
    wx=$(awk '/^ +[0-9]+ / { section = $2; next } section != "" && /CODE/ && !/READONLY/ { print section } { section = "" }' <<<"$sections")
    expect "no section both writable and executable" "sections both writable and executable: $wx" [ -z "$wx" ]
    if [ -n "$built" ]; then
        if main_protected _main ___stack_chk_fail; then
            ok "fortified calls in main"
        else
            # main's own calls, by their C names.
            [ -n "$headers" ] || misuse "a PE without fortified calls needs --headers"
            fortified=$(fortified_by "$headers")
            [ -n "$fortified" ] || misuse "no fortified function in the headers of $headers"
            called=$(sed -nE 's/.*call +[0-9a-f]+ <_([a-z_][a-z_0-9]*)>$/\1/p' <<<"$main_disassembly" | sort -u)
            unfortified=$(comm -12 <(printf '%s\n' "$called") <(printf '%s\n' "$fortified") | xargs)
            if [ -n "$unfortified" ]; then
                fail "no fortified call in main, which calls $unfortified unfortified"
            else
                ok "exempt from fortified calls: main calls none of the functions the C library fortifies ($(xargs <<<"$fortified"))"
            fi
        fi
    fi
fi

[ "$failures" -eq 0 ]
