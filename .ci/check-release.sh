#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Holds the release that the workflows made (packaging/check-artefacts
# --release) to what the README's package table promises of it, read from
# the README itself: a Linux archive for each architecture its ARCH list
# names and no other, each program static and stripped; the Windows exe a
# stripped 32-bit console program that imports only the DLLs the README
# names; the .msi a 32-bit package of the release's version, its files in
# Program Files and on PATH; the .debs' and the RPM's programs linked
# against the system's runtimes, the RPM's stripped. The archives hold the
# files the README's Install section says the install puts there; each
# package is beside its .sha256, which vouches for it, each Linux archive
# and the zip beside its .buildinfo, which gives its sum and size.
#
# usage: .ci/check-release.sh [RELEASE]
#   after the workflows; RELEASE is a folder that packaging/check-artefacts
#   --release filled, and without it, it gathers one from build/.
# exit status: 0 it keeps its promises, 1 it does not (each on stderr as a
#   FAIL: line), 2 misuse or no release.
set -uo pipefail
export LC_ALL=C
{ [ $# -eq 0 ] || { [ $# -eq 1 ] && [ -d "$1" ]; }; } || { echo "usage: .ci/check-release.sh [RELEASE]" >&2; exit 2; }
release=${1:+$(cd "$1" && pwd)} || exit 2
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 2
# shellcheck source=packaging/lib.sh
. packaging/lib.sh || exit 2
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
if [ -z "$release" ]; then
    release=$work/release
    packaging/check-artefacts --release build "$release" || exit 2
fi

# row NAME: the README's package table row of NAME.
row() {
    grep -F "| \`$1\` |" README.md || { echo "README.md's package table has no row for $1" >&2; exit 2; }
}
linux=$(row 'string-swap-demo-VERSION-Linux-ARCH.tar.gz')
windows=$(row 'string-swap-demo-VERSION-win32.zip')
installer=$(row 'string-swap-demo-VERSION-win32.msi')
debian=$(row 'string-swap-demo_VERSION-1_ARCH.deb')
fedora=$(row 'string-swap-demo-VERSION-1.ARCH.rpm')
# The words in backquotes of TEXT, one a line, sorted.
# shellcheck disable=SC2016 # backquotes, not commands
quoted() { grep -oE '`[^`]+`' <<<"$1" | tr -d '`' | sort; }
# words LINES: the LINES on one line.
words() { paste -sd ' ' <<<"$1"; }
# The README on one line, for its sentences that wrap.
readme=$(tr -s '\n ' '  ' <README.md)
version=$(packaging/version) || exit 2

# What the install puts where, which each archive holds: the program, its
# manual page (PROGRAM.N in manN/) and the documents the README names.
# shellcheck disable=SC2016 # backquotes, not commands
install=$(sed -nE 's/.* puts the program in `([^`]+)`, the manual page in `([^`]+)`, and the ([^`]+) in `([^`]+)`\..*/\1 \2 \4 \3/p' <<<"$readme")
[ -n "$install" ] || { echo "README.md no longer says where the install puts the program, the manual page and the documents" >&2; exit 2; }
read -r bin man doc documents <<<"$install"
documents=$(sed -E 's/,? and |, /\n/g' <<<"$documents" | sort)
section=${man%/}
section=${section##*/man}
installed=$(sort <<<"${bin}string-swap-demo
${man}string-swap-demo.$section
$doc${documents//$'\n'/$'\n'$doc}")
# held DIR TOP DOCS: the regular files unpacked in DIR, by their path in
# its folder TOP; each document the README names, in the folder DOCS, by
# that name, without its extension (README.md is the README, and the zip's
# README.txt).
held() {
    find "$1" -type f -printf '%P\n' | awk -v top="$2/" -v docs="$3" -v names=" $(words "$documents") " '
        index($0, top) == 1 { $0 = substr($0, length(top) + 1) }
        { stem = $0; sub(/\.[^.\/]*$/, "", stem) }
        substr(stem, 1, length(docs)) == docs && index(names, " " substr(stem, length(docs) + 1) " ") { $0 = stem }
        { print }' | sort
}

# A Linux archive for each ARCH the row names, and for no other.
# shellcheck disable=SC2016 # backquotes, not commands
promised=$(quoted "$(sed -nE 's/.*ARCH is what `uname -m` prints: ([^;]*);.*/\1/p' <<<"$linux")")
[ -n "$promised" ] || { echo "README.md's Linux row names no ARCH" >&2; exit 2; }
made=$(find "$release" -name 'string-swap-demo-*-Linux-*.tar.gz' -printf '%f\n' | sed -E 's/.*-Linux-(.*)\.tar\.gz$/\1/' | sort)
[ "$made" = "$promised" ] ||
    fail "the release has Linux archives for $(words "$made"), and the README promises $(words "$promised")"
# shellcheck disable=SC2016 # backquotes, not commands
[[ $linux == *'`bin/string-swap-demo` (static, stripped) and under `share/` the files the install above puts there'* ]] ||
    { echo "README.md's Linux row no longer says it holds bin/string-swap-demo (static, stripped) and under share/ the files the install puts there" >&2; exit 2; }
for archive in "$release"/string-swap-demo-*-Linux-*.tar.gz; do
    name=$(basename "$archive")
    mkdir "$work/unpacked" && tar -xzf "$archive" -C "$work/unpacked" || exit 2
    files=$(held "$work/unpacked" "${name%.tar.gz}" "$doc")
    [ "$files" = "$installed" ] || fail "$name holds $(words "$files"), and the README promises $(words "$installed")"
    program=$(echo "$work"/unpacked/*/bin/string-swap-demo)
    # Read whole: grep -q would end a pipe early, and pipefail take that for no match.
    elf=$(readelf -lW -dW -SW "$program") || exit 2
    links=$(elf_links "$elf")
    [[ $links != *interpreter* ]] || fail "$name: its program has an interpreter, and the README promises it static"
    [[ $links != *needed* ]] || fail "$name: its program needs shared libraries, and the README promises it static"
    grep -q ' \.symtab ' <<<"$elf" && fail "$name: its program keeps its symbols, and the README promises it stripped"
    rm -rf "$work/unpacked"
done

# The exe: 32-bit, console, stripped, and its imports those the README names.
[[ $windows == *"(32-bit console, stripped,"* ]] || { echo "README.md's Windows row no longer says (32-bit console, stripped, ...)" >&2; exit 2; }
[[ $windows == *") and the same four documents"* ]] || { echo "README.md's Windows row no longer says the zip holds the exe and the same four documents" >&2; exit 2; }
dlls=$(quoted "$(grep -oE "needs nothing but Windows' own (\`[^\`]+\`(, | and )?)+" <<<"$readme")")
[ -n "$dlls" ] || { echo "README.md names no DLLs that the exe needs" >&2; exit 2; }
zip=$(echo "$release"/string-swap-demo-*-win32.zip)
mkdir "$work/zip" && unzip -q "$zip" -d "$work/zip" || exit 2
files=$(held "$work/zip" "$(basename "$zip" .zip)" "")
[ "$files" = "$(sort <<<"string-swap-demo.exe
$documents")" ] || fail "$(basename "$zip") holds $(words "$files"), and the README promises the exe and $(words "$documents")"
exe=$(echo "$work"/zip/*/string-swap-demo.exe)
headers=$(i686-w64-mingw32-objdump -p "$exe") || exit 2
imports=$(sed -nE 's/^[[:space:]]*DLL Name: (.*)$/\1/p' <<<"$headers" | sort)
[ "$imports" = "$dlls" ] || fail "$(basename "$zip"): the exe imports $(words "$imports"), and the README names $(words "$dlls")"
grep -q 'file format pei-i386' <<<"$headers" || fail "$(basename "$zip"): the exe is not a 32-bit PE"
grep -qE '^Subsystem[[:space:]]+0*3[[:space:]]' <<<"$headers" || fail "$(basename "$zip"): the exe is not a console program"
grep -q '\.debug_' <<<"$(i686-w64-mingw32-objdump -h "$exe")" && fail "$(basename "$zip"): the exe keeps its debug information, and the README promises it stripped"

# Unsigned, as the README says: the exe's security directory is empty,
# and the .msi has no signature stream.
[[ $readme == *"The .exe and the .msi carry no Authenticode signature"* ]] ||
    { echo "README.md no longer says whether the .exe and the .msi are signed" >&2; exit 2; }
grep -qE '^Entry 4 0+ 0+ Security Directory' <<<"$headers" ||
    fail "$(basename "$zip"): the exe carries an Authenticode signature, and the README says it has none"
# An .msi that msiinfo cannot read lists none: the Template check below refuses it.
streams=$(msiinfo streams "$release/string-swap-demo-$version-win32.msi" 2>/dev/null)
grep -qx $'\005DigitalSignature' <<<"$streams" &&
    fail "string-swap-demo-$version-win32.msi carries an Authenticode signature, and the README says it has none"

# The .msi: a 32-bit Windows Installer package of the release's version,
# into Program Files, with a PATH entry.
# shellcheck disable=SC2016 # backquotes, not commands
[[ $installer == *'into `Program Files\string-swap-demo` (32-bit) and puts that folder on the system PATH'* ]] ||
    { echo "README.md's .msi row no longer says where it installs, 32-bit, and on PATH" >&2; exit 2; }
msi=$release/string-swap-demo-$version-win32.msi
name=$(basename "$msi")
# msiinfo exits 0 even on a file it cannot open (it warns): the Template check refuses that.
summary=$(msiinfo suminfo "$msi" 2>/dev/null)
grep -qx 'Template: Intel;1033' <<<"$summary" ||
    fail "$name: not a 32-bit (Intel) package: $(grep '^Template' <<<"$summary" || echo "msiinfo reads no Template")"
properties=$(msiinfo export "$msi" Property | tr -d '\r')
grep -qxF "ProductVersion	$version" <<<"$properties" || fail "$name: its ProductVersion is not $version"
grep -qxF "ProductName	string-swap-demo" <<<"$properties" || fail "$name: its ProductName is not string-swap-demo"
# Per machine, which Wine, run as root, cannot tell from per user.
[[ $installer == *"installs per machine"* ]] || { echo "README.md's .msi row no longer says it installs per machine" >&2; exit 2; }
grep -qxF "ALLUSERS	1" <<<"$properties" || fail "$name: its ALLUSERS is not 1: it installs per user, and the README promises per machine"
packaging/check-manifest packaging/manifests/msi.txt "$msi" || fail "$name: its files are not packaging/manifests/msi.txt's"
grep -qE $'^[^\t]+\t[=+]?-?\\*PATH\t\\[~\\];\\[INSTALLDIR\\]\t' <<<"$(msiinfo export "$msi" Environment 2>/dev/null | tr -d '\r')" ||
    fail "$name: no entry that appends its folder to the system PATH"

# The .debs and the RPM: the system's runtimes; the RPM's stripped.
[[ $debian == *"linked against the system's runtimes"* ]] || { echo "README.md's .deb row no longer says it is linked against the system's runtimes" >&2; exit 2; }
[[ $fedora == *"linked against the system's runtimes and stripped"* ]] || { echo "README.md's RPM row no longer says it is linked against the system's runtimes and stripped" >&2; exit 2; }
rpms=$(find "$release" -name 'string-swap-demo-[0-9]*.rpm' ! -name '*.src.rpm' -printf '%f\n')
{ [ -n "$rpms" ] && [ "$(wc -l <<<"$rpms")" -eq 1 ]; } || fail "the release has RPMs ($(words "$rpms")), and the README promises one"
for package in "$release"/string-swap-demo_*.deb "$release"/string-swap-demo-[0-9]*.rpm; do
    [[ $package != *.src.rpm ]] || continue
    mkdir "$work/unpacked" || exit 2
    case $package in
    *.deb) dpkg-deb -x "$package" "$work/unpacked" ;;
    *.rpm) (cd "$work/unpacked" && rpm2cpio "$package" | cpio -idm --quiet) ;;
    esac || exit 2
    elf=$(readelf -dW -SW "$work/unpacked/usr/bin/string-swap-demo") || exit 2
    grep -q '(NEEDED).*\[libc\.so\.6\]' <<<"$elf" ||
        fail "$(basename "$package"): its program does not link the system's C library, as the README says"
    if [[ $package == *.rpm ]] && grep -q ' \.symtab ' <<<"$elf"; then
        fail "$(basename "$package"): its program keeps its symbols, and the README promises it stripped"
    fi
    rm -rf "$work/unpacked"
done

# Each package of the table, and the RPM's source RPM, beside its .sha256,
# ARCH each one released; each Linux archive and the zip beside its
# .buildinfo.
# shellcheck disable=SC2016 # backquotes, not commands
[[ $readme == *'From a release, each package beside its `.sha256` (and each Linux archive and the zip beside its `.buildinfo`)'* ]] ||
    { echo "README.md no longer says that each package is beside its .sha256 and each Linux archive and the zip beside its .buildinfo" >&2; exit 2; }
# shellcheck disable=SC2016 # backquotes, not commands
source_rpm=$(sed -nE 's/.*its source RPM is `([^`]+)`.*/\1/p' <<<"$fedora")
[ -n "$source_rpm" ] || { echo "README.md's RPM row no longer names its source RPM" >&2; exit 2; }
# shellcheck disable=SC2016 # backquotes, not commands
debuginfo_rpm=$(sed -nE 's/.*its debug information is `([^`]+)`.*/\1/p' <<<"$fedora")
[ -n "$debuginfo_rpm" ] || { echo "README.md's RPM row no longer names its debug information's RPM" >&2; exit 2; }
# shellcheck disable=SC2016 # backquotes, not commands
while read -r package; do
    package=${package//VERSION/$version}
    found=$(find "$release" -maxdepth 1 -name "${package//ARCH/*}" -printf '%f\n')
    # src is no ARCH: the source RPM is named on its own.
    [[ $package != *ARCH* ]] || found=$(grep -vxF "${package//ARCH/src}" <<<"$found")
    [ -n "$found" ] || { fail "the release has no $package, which the README's package table names"; continue; }
    while read -r file; do
        if [ ! -e "$release/$file.sha256" ]; then
            fail "$file has no .sha256 beside it, as the README promises"
        else
            packaging/check-sha256 "$release/$file" 2>/dev/null || fail "$file is not what its .sha256 says"
        fi
        case $file in
        *-Linux-*.tar.gz | *.zip)
            stem=${file%.tar.gz} && buildinfo=${stem%.zip}.buildinfo
            if [ ! -e "$release/$buildinfo" ]; then
                fail "$file has no .buildinfo beside it, as the README promises"
            else
                # Its Checksums-Sha256 line: the sum, the size and the name.
                grep -qxF " $(sha256sum <"$release/$file" | cut -d' ' -f1) $(stat -c %s "$release/$file") $file" "$release/$buildinfo" ||
                    fail "$buildinfo does not give $file's SHA-256 and size"
            fi
            ;;
        esac
    done <<<"$found"
done < <(sed -nE 's/^\| `([^`]+)` \|.*/\1/p' README.md; echo "$source_rpm"; echo "$debuginfo_rpm")

[ "$failures" -eq 0 ] || exit 1
echo "the release keeps the README's package table: $(words "$made") archives, static and stripped, holding what the install puts there; the exe's imports and the zip's files; the .msi's version, files and PATH entry; the .debs' and the RPM's runtimes; each package's .sha256 and each Linux archive's and the zip's .buildinfo, vouching for it"
