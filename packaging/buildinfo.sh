#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the .buildinfo of a binary archive, in the spirit of Debian's: what
# it was built from and with, so that anyone can rebuild it and compare. The
# same source release and the same toolchain give the same bytes; this
# names both.
#
# usage: packaging/buildinfo.sh ARCHIVE OUTPUT NOTICES COMPILER SOURCE_DIR NAME VERSION EPOCH
#   NOTICES: the program's third-party notices, whose "Linked from" lines
#   name the C and C++ library packages; COMPILER: the C++ compiler's path;
#   NAME-VERSION.tar.gz is the source release, whose sum is git's archive of
#   the commit in a checkout, or the tarball's own where it lies beside the
#   unpacked SOURCE_DIR.
# exit status: 0 written, 1 a fact could not be found (named on stderr), 2 misuse.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ $# -ne 8 ] || [ ! -f "$1" ]; then
    echo "usage: packaging/buildinfo.sh ARCHIVE OUTPUT NOTICES COMPILER SOURCE_DIR NAME VERSION EPOCH" >&2
    exit 2
fi
archive=$1 output=$2 notices=$3 compiler=$4 source_dir=$5 name=$6 version=$7 epoch=$8
release=$name-$version.tar.gz
die() {
    echo "buildinfo.sh: $*" >&2
    exit 1
}

# The source release: its commit, and its sum where it can be had.
commit="" release_sum=""
if [ -e "$source_dir/.git" ] && ! command -v git >/dev/null; then
    commit="not known: git is not installed, and this is a git checkout"
    release_sum=$commit
elif git -C "$source_dir" rev-parse --verify --quiet HEAD >/dev/null 2>&1 &&
    [ "$(git -C "$source_dir" rev-parse --show-toplevel)" = "$(cd "$source_dir" && pwd -P)" ]; then
    commit=$(git -C "$source_dir" rev-parse HEAD)
    # As dist makes it.
    release_sum=$(git -C "$source_dir" -c tar.umask=022 archive --format=tar "--prefix=$name-$version/" HEAD |
        gzip -9n | sha256sum | cut -d' ' -f1)
    [ -z "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ] ||
        commit="$commit, with uncommitted changes"
else
    commit=$(cat "$source_dir/packaging/source-commit" 2>/dev/null || true)
    [[ $commit =~ ^[0-9a-f]{40}$ ]] || commit="not known (neither a git checkout nor a source release)"
    if [ -f "$source_dir/../$release" ]; then
        release_sum=$(sha256sum <"$source_dir/../$release" | cut -d' ' -f1)
    fi
fi
[ -n "$release_sum" ] || release_sum="not known: $release does not lie beside the source folder"

# package_of FILE: the Debian package and version that installed FILE.
package_of() {
    local package
    package=$("$here/package-of" "$(realpath -e "$1")") || die "no Debian package owns $1"
    echo "${package%:*} (= $(dpkg-query -W -f '${Version}' "$package"))"
}

linker=$("$compiler" -print-prog-name=ld)
[[ $linker == /* ]] || linker=$(command -v "$linker") || die "no linker found for $compiler"
toolchain=()
if command -v dpkg-query >/dev/null; then
    toolchain=("$(package_of "$(command -v "$compiler" || echo "$compiler")")" "$(package_of "$linker")"
        "$(package_of "$(command -v cmake)")")
    # The archive tools, as cmake/cpack/sorted-archive.cmake chooses them
    # (cpack's own, cmake's, where they are missing).
    case $archive in
    *.tar.gz)
        if [[ $(tar --version 2>/dev/null) == *"GNU tar"* ]] && command -v gzip >/dev/null; then
            toolchain+=("$(package_of "$(command -v tar)")" "$(package_of "$(command -v gzip)")")
        fi
        ;;
    *.zip)
        if command -v zip >/dev/null; then
            toolchain+=("$(package_of "$(command -v zip)")")
        fi
        ;;
    esac
    # The C and C++ libraries, as the notices name them.
    while read -r package package_version; do
        toolchain+=("$package (= $package_version)")
    done < <(sed -nE 's/^Linked from ([^ ]+) ([^ ]+) .*/\1 \2/p' "$notices")
    grep -q '^Linked from ' "$notices" || die "$notices names no library"
    architecture=$(dpkg --print-architecture)
else
    # Without dpkg nothing here tells which package installed a tool: said
    # so, with what the tools say of themselves.
    toolchain=("not known: there is no dpkg here to tell which packages installed the tools"
        "$(basename "$linker"): $("$linker" --version 2>/dev/null | head -n 1)"
        "cmake: $(cmake --version | head -n 1)")
    architecture="$(uname -m) (no dpkg here to name it as Debian does)"
fi

system=$(. /etc/os-release 2>/dev/null && echo "${PRETTY_NAME:-}")
{
    echo "Format: 1.0"
    echo "Source: $name"
    echo "Version: $version"
    echo "Source-Release: $release"
    echo "Source-Release-Sha256: $release_sum"
    echo "Source-Commit: $commit"
    echo "Source-Date-Epoch: $epoch"
    echo "Build-System: ${system:-not known}"
    echo "Build-Architecture: $architecture"
    echo "Compiler: $("$compiler" --version | head -n 1)"
    echo "Toolchain:"
    printf ' %s\n' "${toolchain[@]}" | LC_ALL=C sort -u | sed '$!s/$/,/'
    echo "Checksums-Sha256:"
    echo " $(sha256sum <"$archive" | cut -d' ' -f1) $(stat -c %s "$archive") $(basename "$archive")"
} >"$output.part"
mv "$output.part" "$output"
