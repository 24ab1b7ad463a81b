#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package, made the way a distribution makes it.
#
# usage: packaging/deb.sh source TARBALL FOLDER
#          the source release TARBALL becomes FOLDER's orig tarball, its own
#          packaging/debian becomes debian/ of the tree beside it, whose path
#          is printed.
#        packaging/deb.sh build TARBALL FOLDER [ARCH]
#          the same, then dpkg-buildpackage makes the source and binary
#          packages in FOLDER, cross-built for the Debian architecture ARCH
#          when it is given.
#        packaging/deb.sh check FOLDER
#          lintian on the .changes there (source and binary), blhc, the
#          test count and no CMake, debhelper or dpkg warning on the build
#          log, the .deb's files against packaging/manifests/deb.txt, and
#          hardening-check and protections.sh on the packaged program; for a
#          cross-built package, the process cases against its program under
#          qemu.
# exit status: 0 done, 1 a check failed, 2 misuse or a tool is missing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=packaging/lib.sh
. "$here/lib.sh" || exit 2

usage() {
    echo "usage: packaging/deb.sh source TARBALL FOLDER | packaging/deb.sh build TARBALL FOLDER [ARCH] | packaging/deb.sh check FOLDER" >&2
    exit 2
}

# source TARBALL FOLDER: the Debian source tree, FOLDER/NAME-VERSION, beside
# the orig tarball; prints the tree's path.
source_tree() {
    need dpkg-parsechangelog dpkg-dev
    local tarball folder name package version
    tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    folder=$2
    name=$(basename "$tarball" .tar.gz)
    package=${name%-*}
    version=${name##*-}
    mkdir -p "$folder"
    cd "$folder"
    rm -rf "$name" "${package}"_"${version}"[-.]* "${package}"-dbgsym_"${version}"-*
    cp "$tarball" "${package}_${version}.orig.tar.gz"
    tar -xzf "${package}_${version}.orig.tar.gz"
    cp -R "$name/packaging/debian" "$name/debian"

    local debian_version
    debian_version=$(dpkg-parsechangelog -l "$name/debian/changelog" -S Version)
    if [ "${debian_version%-*}" != "$version" ]; then
        echo "debian/changelog is at $debian_version, the release at $version: add a changelog entry" >&2
        exit 1
    fi
    echo "$PWD/$name"
}

# binary TREE [ARCH]: dpkg-buildpackage in the source tree TREE, its whole
# output kept beside the .changes as NAME_VERSION_ARCH.build, as a build
# daemon keeps it.
binary() {
    need dpkg-buildpackage dpkg-dev
    need dh debhelper
    local tree=$1 arch=${2:-} cross=() tools=() triplet version log
    # Cross-built as Debian's cross builds are: the tests cannot run on this
    # machine, so check runs them under qemu against the package. The nocheck
    # profile asks for the option too (Debian's BuildProfileSpec: "Builds that
    # set this profile must also add nocheck to DEB_BUILD_OPTIONS"), and
    # dpkg-architecture holds the host's GNU type to CC's.
    if [ -n "$arch" ]; then
        triplet=$("$here/architecture" DEBIAN "$arch" TRIPLE)
        [ -n "$triplet" ] || { echo "deb.sh: cmake/architectures.txt has no row for $arch" >&2; exit 2; }
        cross=(-a "$arch" "-Pcross,nocheck")
        tools=(CC="$triplet-gcc" CXX="$triplet-g++" DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck")
    fi
    version=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
    log=$(dirname "$tree")/string-swap-demo_${version}_${arch:-$(dpkg --print-architecture)}.build
    # A distribution's build runs under no make: one would pass its -s down
    # and hide every compile line from the log.
    (cd "$tree" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u MAKE_TERMOUT -u MAKE_TERMERR \
        "${tools[@]}" dpkg-buildpackage -us -uc "${cross[@]}") 2>&1 | tee "$log"
    # Each .deb beside its SHA-256 file, as every other package of a release.
    write_sha256 "$(dirname "$tree")"/string-swap-demo*_"${version}"_*.deb
}

build() {
    local tree
    tree=$(source_tree "$1" "$2")
    binary "$tree" "${3:-}"
}

# build_log CHANGES TREE: the build log beside CHANGES shows the compile and
# link lines with the flags Debian asks for (blhc), no CMake, debhelper or
# dpkg warning, and every test the build in TREE registered run and passed,
# unless the build was asked not to test, as the .buildinfo's record of its
# environment says.
build_log() {
    local base=${1%.changes} log tests
    log=$base.build
    [ -f "$log" ] || { echo "deb.sh: no build log $(basename "$log") beside $(basename "$1")" >&2; return 1; }
    echo "=== blhc --all $(basename "$log")"
    blhc --all "$log" || return 1
    tests=("$(echo "$2"/obj-*)")
    if grep -qE '^ DEB_BUILD_(OPTIONS|PROFILES)=".*\bnocheck\b' "$base.buildinfo"; then
        echo "the build was asked for nocheck: no tests ran at build time"
        tests=()
    fi
    "$here/check-build-log" "$log" "${tests[@]}"
}

# emulated_cases FOLDER PROGRAM ARCH: the process cases that can apply, run
# against PROGRAM, the package's own, under qemu-user for ARCH.
emulated_cases() {
    local folder=$1 program=$2 cpu model qemu tree status=0
    cpu=$("$here/architecture" DEBIAN "$3" QEMU)
    model=$("$here/architecture" DEBIAN "$3" QEMU_CPU)
    [ -n "$cpu" ] || { echo "deb.sh: cmake/architectures.txt has no row for $3" >&2; exit 2; }
    qemu=$(command -v "qemu-$cpu" || command -v "qemu-$cpu-static") ||
        { echo "deb.sh: qemu-$cpu is not installed (Debian package qemu-user)" >&2; exit 2; }
    tree=$(echo "$folder"/string-swap-demo-*/tests/cases.sh)
    [ -f "$tree" ] || { echo "deb.sh: no source tree beside the package in $folder" >&2; exit 2; }
    echo "=== the process cases, against the package's program under $qemu"
    rm -rf "$folder/cases"
    mkdir "$folder/cases"
    (cd "$folder/cases" && EOL=lf bash "$tree" --all process "$program" "$qemu" ${model:+-cpu "$model"}) || status=1
    rm -rf "$folder/cases"
    return "$status"
}

check() {
    need lintian lintian
    need blhc blhc
    local folder=$1 changes debs program status=0
    shopt -s nullglob
    changes=("$folder"/*.changes)
    debs=("$folder"/string-swap-demo_*.deb)
    shopt -u nullglob
    if [ ${#changes[@]} -ne 1 ] || [ ${#debs[@]} -ne 1 ]; then
        echo "expected one .changes and one .deb in $folder: build the package first" >&2
        exit 2
    fi

    # Standards-Version is the newest release's Policy. An older release's
    # lintian does not know it yet, and says only that.
    local lintian_options=() standards known
    standards=$(grep -m1 '^Standards-Version:' "$folder"/*.dsc | sed 's/^[^:]*: *//')
    known=$(grep -oE '"version" *: *"[0-9.]+"' /usr/share/lintian/data/debian-policy/releases.json 2>/dev/null |
        grep -oE '[0-9.]+' | head -n 1)
    if [ -n "$known" ] && dpkg --compare-versions "$standards" gt "$known"; then
        echo "lintian knows Debian Policy up to $known: not warning that $standards is newer"
        lintian_options+=(--suppress-tags newer-standards-version)
    fi

    echo "=== lintian ${changes[0]}"
    # From the folder, by its bare name, and with its TMPDIR, where it
    # unpacks the packages, under /tmp: lintian mangles a path's non-ASCII
    # letters ("a b é" became "a b Ã©") and then finds none of the files.
    (
        scratch=$(mktemp -d /tmp/string-swap-demo-lintian.XXXXXXXX) || exit 2
        trap 'rm -rf "$scratch"' EXIT
        exit_on_signals
        cd "$folder" && TMPDIR=$scratch lintian --fail-on error,warning --display-info "${lintian_options[@]}" \
            "$(basename "${changes[0]}")"
    ) || status=1

    build_log "${changes[0]}" "$(echo "$folder"/string-swap-demo-*/)" || status=1
    echo "=== the .debs' SHA-256 files"
    local deb
    for deb in "$folder"/string-swap-demo*.deb; do
        "$here/check-sha256" "$deb" || status=1
    done

    echo "=== the .deb's files, against packaging/manifests/deb.txt"
    "$here/check-manifest" "$here/manifests/deb.txt" "${debs[0]}" ||
        status=1

    echo "=== hardening-check"
    program=$(mktemp -d -p "$folder")
    trap 'rm -rf "$program"' RETURN
    dpkg-deb -x "${debs[0]}" "$program"
    local arch triplet
    arch=$(dpkg-deb -f "${debs[0]}" Architecture)
    "$here/hardening-check" "$program/usr/bin/string-swap-demo" "$arch" || status=1
    # What hardening-check is told to pass over is checked here, with its
    # reason: the start files a dynamic program is linked with.
    echo "=== protections.sh"
    triplet=$(dpkg-architecture -a "$arch" -q DEB_HOST_GNU_TYPE 2>/dev/null)
    local start_files=() file
    for file in Scrt1.o crti.o crtn.o; do
        start_files+=("$("$triplet-g++" -print-file-name=$file)")
    done
    local objects=("$folder"/string-swap-demo-*/obj-*/CMakeFiles/string-swap-demo.dir/src/*.o)
    bash "$here/protections.sh" --pie ON --start-files "$(printf '%s\n' "${start_files[@]}")" \
        --objects "$(printf '%s\n' "${objects[@]}")" --readelf "$triplet-readelf" --objdump "$triplet-objdump" "$program/usr/bin/string-swap-demo" || status=1
    if [ "$arch" != "$(dpkg --print-architecture)" ]; then
        emulated_cases "$(cd "$folder" && pwd)" "$program/usr/bin/string-swap-demo" "$arch" || status=1
    fi
    return "$status"
}

[ $# -ge 1 ] || usage
case $1 in
source) [ $# -eq 3 ] || usage; source_tree "$2" "$3" ;;
build) [ $# -eq 3 ] || [ $# -eq 4 ] || usage; build "$2" "$3" "${4:-}" ;;
check) [ $# -eq 2 ] || usage; check "$2" ;;
*) usage ;;
esac
