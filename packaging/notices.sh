#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the third-party notices of a statically linked program: every
# library and start file that the linker took code from, as its map file
# records it, each named with the distribution package it came from, that
# package's version and source, and its licence as the package states it.
# glibc's LGPL asks for the means to relink: its corresponding source, and
# how to build the program again from its own source release.
#
# usage: packaging/notices.sh MAPFILE OUTPUT NAME VERSION BUILD_DIR
#   MAPFILE is the linker's (-Wl,-Map), NAME and VERSION the program's;
#   files under BUILD_DIR are the program's own and left out.
# exit status: 0 written, 1 a file's package could not be told or a licence
#   is missing (named on stderr), 2 misuse.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# used MAPFILE BUILD_DIR: the archives that gave members, and the objects
# loaded, by their real paths, sorted.
used() {
    local build file
    build=$(realpath -e "$2")
    {
        # "ARCHIVE(MEMBER)" at the start of a line: a member the link took.
        sed -nE 's|^(/[^(]+\.a)\([^)]*\)$|\1|p; s|^(/[^(]+\.a)\([^)]*\) .*|\1|p' "$1"
        sed -nE 's|^LOAD (/.+\.o)$|\1|p' "$1"
    } | while IFS= read -r file; do
        file=$(realpath -e "$file" 2>/dev/null) || continue
        [[ $file == "$build"/* ]] || printf '%s\n' "$file"
    done | LC_ALL=C sort -u
}

if [ $# -ne 5 ] || [ ! -f "$1" ]; then
    echo "usage: packaging/notices.sh MAPFILE OUTPUT NAME VERSION BUILD_DIR" >&2
    exit 2
fi
map=$1 output=$2 name=$3 version=$4 build_dir=$5
mapfile -t files < <(used "$map" "$build_dir")
[ ${#files[@]} -gt 0 ] || { echo "notices.sh: $map names no library or start file" >&2; exit 1; }

part=$output.part
trap 'rm -f "$part"' EXIT
{
    echo "$name $version: third-party notices"
    echo
    echo "The program in this package holds code of the libraries below, as the"
    echo "linker took it from them when the program was built. Each is named with"
    echo "the distribution package it came from, that package's version and source"
    echo "package, and its licence as that package states it."
} >"$part"

if ! command -v dpkg-query >/dev/null; then
    # Without dpkg, the package manager this system has, or plainly nothing.
    {
        echo
        for file in "${files[@]}"; do
            if command -v rpm >/dev/null && owner=$(rpm -qf "$file" 2>/dev/null); then
                echo "File: $file"
                echo "Package: $owner"
                echo "License: $(rpm -q --qf '%{LICENSE}' -f "$file")"
            else
                echo "File: $file"
                echo "Package: could not be found: no package manager here tells where this file came from"
            fi
            echo
        done
    } >>"$part"
    mv "$part" "$output"
    exit 0
fi

declare -A members=()
for file in "${files[@]}"; do
    package=$("$here/package-of" "$file") || { echo "notices.sh: no Debian package owns $file, which the program is linked with" >&2; exit 1; }
    members[$package]+=" $(basename "$file")"
done
mapfile -t packages < <(printf '%s\n' "${!members[@]}" | LC_ALL=C sort)
declare -A versions=() sources=()
{
    echo
    for package in "${packages[@]}"; do
        read -r version_of source_of < <(dpkg-query -W -f '${Version} ${source:Package}=${source:Version}\n' "$package")
        versions[$package]=$version_of sources[$package]=$source_of
        echo "Linked from ${package%:*} ${versions[$package]} (source ${sources[$package]/=/ }): $(tr ' ' '\n' <<<"${members[$package]}" | LC_ALL=C sort -u | xargs)"
    done
} >>"$part"

for package in "${packages[@]}"; do
    source=${sources[$package]%%=*} source_version=${sources[$package]#*=}
    copyright=/usr/share/doc/${package%:*}/copyright
    [ -f "$copyright" ] || { echo "notices.sh: $package has no $copyright to take its licence from" >&2; exit 1; }
    {
        echo
        echo "=== ${package%:*} ${versions[$package]}"
        # A cross toolchain's C library is built by a source package of its
        # own from glibc's, whose version dpkg records in Built-Using.
        built_by=""
        if [ "$source" != glibc ]; then
            glibc=$(dpkg-query -W -f '${Built-Using}' "$package" | sed -nE 's/(^|.*, )glibc \(= ([^)]+)\).*/\2/p')
            [ -z "$glibc" ] || built_by="$source $source_version" source=glibc source_version=$glibc
        fi
        if [ "$source" = glibc ]; then
            echo
            echo "The GNU C Library is under the GNU Lesser General Public License, version"
            echo "2.1 or later. Its corresponding source is Debian's source package"
            echo "glibc $source_version, which Debian's snapshot archive keeps for good. One"
            echo "command fetches it from there (debsnap, from devscripts), into"
            echo "source-glibc/: its signed .dsc and the files the .dsc lists. dscverify"
            echo "checks the .dsc's signature, and dpkg-source -x each file's checksum:"
            echo
            echo "    debsnap --verbose glibc $source_version"
            echo
            if [ -n "$built_by" ]; then
                echo "This architecture's build of it comes from that source by Debian's"
                echo "source package $built_by, whose own source is fetched the same way:"
                echo
                echo "    debsnap --verbose $built_by"
                echo
            fi
            echo "To relink $name with a modified C library, install that library as the"
            echo "system's static C library and build the program again from its own source"
            echo "release, $name-$version.tar.gz, offered from the same place as this"
            echo "package:"
            echo
            echo "    cmake -S . -B build && cmake --build build"
        fi
        echo
        echo "--- $copyright"
        cat "$copyright"
        # The licences the copyright file names by their common path, whole.
        grep -oE '/usr/share/common-licenses/[A-Za-z0-9._+-]+' "$copyright" | sed 's/[.]$//' | LC_ALL=C sort -u |
            while read -r licence; do
                [ -f "$licence" ] || { echo "notices.sh: $copyright names $licence, which is not here" >&2; exit 1; }
                echo
                echo "--- $licence"
                cat "$licence"
            done
    } >>"$part"
done
mv "$part" "$output"
