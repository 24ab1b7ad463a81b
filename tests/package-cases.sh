# shellcheck shell=bash disable=SC2154 # program, runner, run, lines, nl and expected_out come from cases.sh
# SPDX-License-Identifier: MIT
# Package cases: what cpack makes of the build, and the manual page.
# Sourced by tests/cases.sh.

# expect_checksum PACKAGE: the SHA-256 file beside PACKAGE vouches for it,
# checked as a user checks a download.
expect_checksum() {
    "$here/../packaging/check-sha256" "$1" || fail "$(basename "$1"): its SHA-256 file does not vouch for it"
}

# expect_stripped NM PROGRAM: PROGRAM has no symbol table left.
expect_stripped() {
    [ -z "$("$1" "$2" 2>/dev/null)" ] || fail "the packaged program $2 is not stripped"
}

# expect_members ARCHIVE: ARCHIVE's members, their modes and owners, are
# PACKAGE_MANIFEST's; and a zip, whose listing shows no owner, stores none,
# so that it unpacks as root to files root owns, whoever made it.
expect_members() {
    require_env PACKAGE_MANIFEST MANIFEST_VALUES
    local report owners values
    if [[ $1 == *.zip ]]; then
        # Info-ZIP's Unix extra fields are the ones that carry a uid and gid.
        report=$(zipinfo -v "$1") || harness_error "zipinfo cannot read $1"
        owners=$(grep -E 'ID 0x(7875|7855|5855)' <<<"$report")
        [ -z "$owners" ] || fail "$1 stores the members' Unix owners:$nl$owners"
    fi
    read -ra values <<<"$MANIFEST_VALUES"
    "$here/../packaging/check-manifest" "$PACKAGE_MANIFEST" "$1" "${values[@]}" ||
        fail "$(basename "$1") does not hold what $(basename "$PACKAGE_MANIFEST") names (above)"
}

# unpack_as_readme TARBALL PREFIX: TARBALL unpacked by the README's line
# that unpacks a .tar.gz where it will be used, run as it stands in
# TARBALL's folder, as a user's shell runs it, with PREFIX for /usr/local,
# the build's VERSION, and TARBALL's architecture for what uname -m prints
# on a user's machine of it.
unpack_as_readme() {
    local line arch prefix
    line=$(readme_line "$here/../README.md" 'sudo tar -xzf [^`]+' 2>&1) || {
        fail "$line"
        return 1
    }
    arch=${1##*-Linux-}
    arch=${arch%.tar.gz}
    mkdir "$2" || harness_error "cannot make $2"
    line=${line#sudo }
    # Quoted for the shell, as a user types a folder with a space.
    printf -v prefix '%q' "$2"
    line=${line//\/usr\/local/"$prefix"}
    line=${line//\$(uname -m)/$arch}
    line=${line//VERSION/$VERSION}
    (cd "$(dirname "$1")" && bash -c "$line") || {
        fail "the README's line '$line' fails"
        return 1
    }
    [ -f "$2/$PACKAGED_PROGRAM" ] || {
        fail "the README's line '$line' leaves no $PACKAGED_PROGRAM in $2"
        return 1
    }
}

# expect_elf PROGRAM: PROGRAM is an ELF program of the class, byte order and
# machine of ELF_TARGET ("ELF64, little endian, AArch64"), linked statically
# when STATIC is ON and dynamically when it is OFF.
expect_elf() {
    require_env READELF STATIC
    local headers got
    headers=$(LC_ALL=C "$READELF" -h -l -d "$1" 2>&1) || harness_error "$READELF cannot read $1"
    got="$(sed -nE 's/^ +Class: +//p' <<<"$headers"), $(sed -nE 's/^ +Data: +[^,]*, //p' <<<"$headers"), $(sed -nE 's/^ +Machine: +//p' <<<"$headers")"
    [ "$got" = "$ELF_TARGET" ] || fail "the packaged program is $got, not $ELF_TARGET (the machine: cmake/architectures.txt's column ELF)"
    if [ -n "$(elf_links "$headers")" ]; then
        [ "$STATIC" = OFF ] || fail "the packaged program is linked dynamically, and the build asks for a static one"
    else
        [ "$STATIC" = ON ] || fail "the packaged program is linked statically, and the build asks for a dynamic one"
    fi
}

# runs_natively: a program for ELF_TARGET runs on this machine's own kernel,
# without an emulator: it is of this machine's architecture, or i686 on an
# x86_64 one, as on a 64-bit PC.
runs_natively() {
    local machine=${ELF_TARGET##*, } host
    host=$(uname -m)
    [ "$host:$machine" = "x86_64:Intel 80386" ] && return 0
    [ "$machine" = "$("$here/../packaging/architecture" UNAME "$host" ELF)" ]
}

# expect_new_addresses PROGRAM: PROGRAM, a PIE, starts at a new address each
# run, as gdb sees its first instruction (with gdb's own ASLR switch off).
# An i686 program's address has 8 bits of randomness: four runs, not two,
# leave a sound program one chance in 2^24 to fail, not one in 256.
expect_new_addresses() {
    [ "$(cat /proc/sys/kernel/randomize_va_space 2>/dev/null)" = 2 ] ||
        harness_error "ASLR is off here (kernel.randomize_va_space is not 2): no run of a PIE moves"
    # personality(2)'s ADDR_NO_RANDOMIZE, as setarch -R sets it for its children.
    if ((16#$(cat /proc/self/personality) & 0x0040000)); then
        harness_error "ASLR is off for this process (ADDR_NO_RANDOMIZE, setarch -R): no run of a PIE moves"
    fi
    local start first="" seen=""
    # gdb's $pc, not the shell's.
    # shellcheck disable=SC2016
    local print_start='printf "start %#lx\n", $pc'
    for _ in 1 2 3 4; do
        start=$(gdb -batch -nx -ex 'set disable-randomization off' -ex starti -ex "$print_start" \
            "$1" </dev/null 2>/dev/null | sed -nE 's/^start (0x[0-9a-f]+)$/\1/p')
        [ -n "$start" ] || harness_error "gdb cannot start $1"
        seen+=" $start"
        [ -n "$first" ] || first=$start
        [ "$start" = "$first" ] || return 0
    done
    fail "the packaged program, built as a PIE, starts at one address each run:$seen"
}

# expect_notices NOTICES: the third-party notices name exactly the packages,
# versions and files that the linker took code from, as its map file
# records it, each package with its copyright file.
expect_notices() {
    require_env LINK_MAP
    [ -f "$LINK_MAP" ] || harness_error "no link map at $LINK_MAP"
    if [ ! -s "$1" ]; then
        fail "the archive has no third-party notices"
        return
    fi
    local file used=() package want="" got build
    build=$(realpath "$(dirname "$LINK_MAP")")
    # Members taken from archives, and the objects loaded, but the build's own.
    mapfile -t used < <({
        sed -nE 's|^(/[^(]+\.a)\(.*|\1|p' "$LINK_MAP"
        sed -nE 's|^LOAD (/.+\.o)$|\1|p' "$LINK_MAP"
    } | while IFS= read -r file; do
        file=$(realpath -e "$file" 2>/dev/null) || continue
        [[ $file == "$build"/* ]] || printf '%s\n' "$file"
    done | sort -u)
    [ ${#used[@]} -gt 0 ] || harness_error "the link map names no library"
    if ! command -v dpkg-query >/dev/null; then
        for file in "${used[@]}"; do
            grep -qxF "File: $file" "$1" || fail "the notices do not name $file"
        done
        return
    fi
    declare -A files=()
    for file in "${used[@]}"; do
        package=$("$here/../packaging/package-of" "$file") || harness_error "no Debian package owns $file"
        files[$package]+="$(basename "$file")"$'\n'
    done
    for package in $(printf '%s\n' "${!files[@]}" | sort); do
        want+="${package%:*} $(dpkg-query -W -f '${Version}' "$package"): $(printf '%s' "${files[$package]}" | sort -u | xargs)"$'\n'
    done
    got=$(sed -nE 's/^Linked from ([^ ]+ [^ ]+) \(source [^)]*\): (.*)$/\1: \2/p' "$1")
    printf '%s\n' "$got" >linked
    expect_bytes "the libraries the notices name" linked "$want"
    local copyright licence source
    for package in "${!files[@]}"; do
        # glibc's corresponding source, by the one command that fetches it,
        # as dpkg records it: the package's source, or for a cross
        # toolchain's C library, the glibc it was built from and its own.
        local offers=() glibc offer
        source=$(dpkg-query -W -f '${source:Package} ${source:Version}' "$package")
        glibc=$(dpkg-query -W -f '${Built-Using}' "$package" | sed -nE 's/(^|.*, )glibc \(= ([^)]+)\).*/\2/p')
        if [ "${source% *}" = glibc ]; then
            offers=("$source")
        elif [ -n "$glibc" ]; then
            offers=("glibc $glibc" "$source")
        fi
        for offer in "${offers[@]}"; do
            grep -qxF "    debsnap --verbose $offer" "$1" ||
                fail "the notices do not offer ${offer}'s source by debsnap, as dpkg records it for ${package%:*}"
        done
        copyright=/usr/share/doc/${package%:*}/copyright
        if ! grep -qxF -- "--- $copyright" "$1"; then
            fail "the notices do not carry ${package%:*}'s copyright file"
            continue
        fi
        # Each licence the copyright file names by its path, whole.
        while read -r licence; do
            [ -f "$licence" ] || harness_error "$copyright names $licence, which is not here"
            contains "$1" "$licence" || fail "the notices do not carry $licence whole, which $copyright names"
        done < <(grep -oE '/usr/share/common-licenses/[A-Za-z0-9._+-]*[A-Za-z0-9+-]' "$copyright" | sort -u)
    done
}

# contains FILE PART: FILE holds the whole of the file PART, byte for byte.
contains() {
    awk 'BEGIN { RS = "\001" } FNR == NR { part = $0; next } { found = index($0, part) > 0 } END { exit !found }' "$2" "$1"
}

# expect_buildinfo ARCHIVE: the .buildinfo beside ARCHIVE vouches for its
# bytes, and names the toolchain packages as they are installed.
expect_buildinfo() {
    require_env VERSION
    local buildinfo=${1%.tar.gz} sum size name package installed
    buildinfo=${buildinfo%.zip}.buildinfo
    if [ ! -f "$buildinfo" ]; then
        fail "no $(basename "$buildinfo") beside the archive"
        return
    fi
    read -r sum size name < <(sed -n '/^Checksums-Sha256:$/{n;p;}' "$buildinfo")
    if [ "$name" != "$(basename "$1")" ] || [ "$sum" != "$(sha256sum <"$1" | cut -d' ' -f1)" ] ||
        [ "$size" != "$(stat -c %s "$1")" ]; then
        fail "$(basename "$buildinfo") does not vouch for $(basename "$1")"
    fi
    grep -qx "Version: $VERSION" "$buildinfo" || fail "$(basename "$buildinfo") does not name version $VERSION"
    command -v dpkg-query >/dev/null || return 0
    while read -r package installed; do
        # Any architecture's: the cross builds' libraries are foreign ones.
        dpkg-query -W -f '${Version}\n' "$package" 2>/dev/null | grep -qxF "$installed" ||
            fail "$(basename "$buildinfo") names $package $installed, which is not what is installed"
    done < <(sed -nE 's/^ ([^ ]+) \(= ([^)]+)\),?$/\1 \2/p' "$buildinfo")
    grep -qE '^ (g\+\+|clang)-' "$buildinfo" || fail "$(basename "$buildinfo") names no compiler package"
    # The archive tools, whose versions also decide the bytes.
    local tool tools=(zip)
    [[ $1 == *.zip ]] || tools=(tar gzip)
    for tool in "${tools[@]}"; do
        grep -qE "^ $tool \(= " "$buildinfo" || fail "$(basename "$buildinfo") does not name the archive tool $tool"
    done
}

case_package() { # any: process,package
    skip_if no-packages "this build makes no packages (STRING_SWAP_DEMO_PACKAGES OFF, or no THIRD-PARTY-NOTICES), or this is an installed program"
    # Its tools first, so that a missing one skips it before any check.
    require_env PACKAGE_NAME
    if [[ $PACKAGE_NAME == *.zip ]]; then
        need zipinfo unzip@windows
    else
        need tar Essential
    fi
    if [ "${PIE:-}" = ON ] && [ -n "${ELF_TARGET:-}" ] && runs_natively; then
        need gdb gdb
    fi
    require_env PACKAGED_PROGRAM NM
    local archives top
    run_cpack "$PWD/packages" || return
    shopt -s nullglob
    archives=(packages/*.zip packages/*.tar.gz)
    shopt -u nullglob
    if [ ${#archives[@]} -ne 1 ]; then
        fail "expected one archive, cpack made: $(ls packages)"
        return
    fi
    [ "$(basename "${archives[0]}")" = "$PACKAGE_NAME" ] ||
        fail "the archive is named $(basename "${archives[0]}"), not $PACKAGE_NAME"
    if [ -n "${ELF_TARGET:-}" ]; then
        # The README's promise: ARCH is what uname -m prints on its machine.
        local machine named=${PACKAGE_NAME##*-Linux-}
        require_env MACHINE_PROBE
        machine=$("${runner[@]}" "$MACHINE_PROBE") || harness_error "$MACHINE_PROBE cannot run here"
        [ "$machine" = "${named%.tar.gz}" ] ||
            fail "the archive is named for ${named%.tar.gz}, and uname -m on its machine says $machine"
    fi
    expect_checksum "${archives[0]}"
    expect_buildinfo "${archives[0]}"
    expect_members "${archives[0]}"

    if [[ ${archives[0]} == *.tar.gz ]]; then
        # Where it will be used, as the README unpacks it.
        top=("$PWD/installed")
        unpack_as_readme "${archives[0]}" "${top[0]}" || return
    else
        mkdir unpacked || harness_error "cannot make a folder"
        (cd unpacked && cmake -E tar xf "../${archives[0]}") || harness_error "cannot unpack ${archives[0]}"
        top=(unpacked/*)
        if [ ${#top[@]} -ne 1 ] || [ ! -d "${top[0]}" ]; then
            fail "the archive has no single top folder"
            return
        fi
        [ -f "${top[0]}/$PACKAGED_PROGRAM" ] || {
            fail "no $PACKAGED_PROGRAM in the archive"
            return
        }
        # Its documents as Windows users open them (zip.txt gives their .txt names).
        expect_crlf "" "${top[0]}"
    fi

    require_env PACKAGED_NOTICES
    # Read as the Unix text it was made as, CR LF or not.
    sed 's/\r$//' "${top[0]}/$PACKAGED_NOTICES" >notices 2>/dev/null || : >notices
    expect_notices notices

    # Symbols stay in the build tree for debugging and are left out of the package.
    [ -n "$("$NM" "$program" 2>/dev/null)" ] || fail "the built program has no symbols"
    expect_stripped "$NM" "${top[0]}/$PACKAGED_PROGRAM"
    if [ -n "${ELF_TARGET:-}" ]; then
        expect_elf "${top[0]}/$PACKAGED_PROGRAM"
        # The objects the link took, for the control-flow note's exemption:
        # the program's own, in the build folder (named from there), and the
        # start files.
        local build file start_files="" objects=""
        build=$(dirname "$LINK_MAP")
        while IFS= read -r file; do
            [[ $file == /* ]] || file=$build/$file
            if [[ $file == "$build"/* ]]; then objects+=$file$'\n'; else start_files+=$file$'\n'; fi
        done < <(sed -nE 's|^LOAD (.+\.o)$|\1|p' "$LINK_MAP")
        # Clang fortifies no fprintf, and glibc fortifies only an optimized
        # build, which Debug is not: their programs may call no fortified
        # function, while their compilers, so asked, fortify none.
        require_env COMPILER
        local exemption=()
        if has_fact clang || [ "${CONFIG:-}" = Debug ]; then
            exemption=(--compiler "$COMPILER")
        fi
        expect_protections "${top[0]}/$PACKAGED_PROGRAM" --pie "${PIE:-}" --readelf "$READELF" \
            --objdump "${OBJDUMP:-objdump}" --linker "${LINKER:-ld}" --start-files "${start_files%$'\n'}" \
            --objects "${objects%$'\n'}" --cxx "$COMPILER" "${exemption[@]}"
        if [ "${PIE:-}" = ON ] && runs_natively; then
            expect_new_addresses "${top[0]}/$PACKAGED_PROGRAM"
        fi
    fi
    check_normal "the unpacked program" "${runner[@]}" "${top[0]}/$PACKAGED_PROGRAM"
    if [ -w /dev/full ]; then
        rm -f err
        "${runner[@]}" "${top[0]}/$PACKAGED_PROGRAM" >/dev/full 2>err
        expect_write_error "the unpacked program, stdout on /dev/full" $? "No space left on device"
    fi
}

case_manual() { # linux: package
    need mandoc mandoc
    [ -f "${MANUAL:-}" ] || harness_error "MANUAL must name the manual page"
    local messages
    messages=$(mandoc -Tlint -Wwarning "$MANUAL" 2>&1)
    [ -z "$messages" ] || fail "mandoc finds fault with the manual page:$nl$messages"
    grep -qE "^\.TH STRING-SWAP-DEMO 1 [0-9]{4}-[0-9]{2}-[0-9]{2} \"string-swap-demo ${VERSION//./\\.}\"" "$MANUAL" ||
        fail "the manual page's header does not carry version $VERSION"
}
