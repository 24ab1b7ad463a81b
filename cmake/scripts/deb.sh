#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package, made the way a distribution makes it.
#
# usage: cmake/scripts/deb.sh build TARBALL FOLDER
#          the source release TARBALL becomes FOLDER's orig tarball, its own
#          packaging/debian becomes debian/, and dpkg-buildpackage makes the
#          source and binary packages in FOLDER.
#        cmake/scripts/deb.sh check FOLDER
#          lintian on the .changes there (source and binary), and
#          hardening-check on the packaged program.
# exit status: 0 done, 1 a check failed, 2 misuse or a tool is missing.
set -euo pipefail

usage() {
    echo "usage: deb.sh build TARBALL FOLDER | deb.sh check FOLDER" >&2
    exit 2
}

need() {
    command -v "$1" >/dev/null || { echo "deb.sh: $1 is not installed (Debian package $2)" >&2; exit 2; }
}

# covered TREE: every file of TREE matches a Files: pattern of its
# debian/copyright, so that none ships without its licence.
covered() {
    local tree=$1 file pattern matched uncovered=0 patterns
    mapfile -t patterns < <(awk '
        /^[^ \t]/ { field = $1; sub(/^[^:]*:/, "") }
        field == "Files:" { for (i = 1; i <= NF; i++) print $i }
    ' "$tree/debian/copyright")
    [ ${#patterns[@]} -gt 0 ] || { echo "debian/copyright has no Files: field" >&2; return 1; }
    while IFS= read -r file; do
        matched=0
        for pattern in "${patterns[@]}"; do
            # shellcheck disable=SC2053 # the pattern is a glob
            if [[ $file == $pattern ]]; then
                matched=1
                break
            fi
        done
        if [ "$matched" -eq 0 ]; then
            echo "no Files: pattern of debian/copyright covers $file" >&2
            uncovered=1
        fi
    done < <(cd "$tree" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    return "$uncovered"
}

build() {
    need dpkg-buildpackage dpkg-dev
    need dh debhelper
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
    covered "$name" || exit 1
    (cd "$name" && dpkg-buildpackage -us -uc)
}

check() {
    need lintian lintian
    need hardening-check devscripts
    local folder=$1 changes debs program status=0
    shopt -s nullglob
    changes=("$folder"/*.changes)
    debs=("$folder"/string-swap-demo_*.deb)
    shopt -u nullglob
    if [ ${#changes[@]} -ne 1 ] || [ ${#debs[@]} -ne 1 ]; then
        echo "expected one .changes and one .deb in $folder: build the package first" >&2
        exit 2
    fi

    echo "=== lintian ${changes[0]}"
    # lintian leaves files of its own in TMPDIR.
    local scratch
    scratch=$(cd "$folder" && pwd)/lintian-tmp
    rm -rf "$scratch"
    mkdir "$scratch"
    TMPDIR=$scratch lintian --fail-on error,warning --display-info "${changes[0]}" || status=1
    rm -rf "$scratch"

    # dpkg-shlibdeps finds them from the program.
    local depends names name
    depends=$(dpkg-deb -f "${debs[0]}" Depends)
    # The package names, without versions or alternatives' bars.
    names=$(sed -E 's/[,|]/\n/g' <<<"$depends" | sed -E 's/^ +//; s/[ (].*//')
    for name in libc6 libstdc++6; do
        grep -qxF "$name" <<<"$names" || { echo "Depends does not name $name: $depends" >&2; status=1; }
    done

    echo "=== hardening-check"
    program=$(mktemp -d -p "$folder")
    trap 'rm -rf "$program"' RETURN
    dpkg-deb -x "${debs[0]}" "$program"
    # The ELF marking of control-flow protection needs every object linked
    # in to carry it, and Debian 12's C runtime objects do not: the flag is
    # on, the marking cannot be.
    hardening-check --nocfprotection "$program/usr/bin/string-swap-demo" || status=1
    return "$status"
}

[ $# -ge 1 ] || usage
case $1 in
build) [ $# -eq 3 ] || usage; build "$2" "$3" ;;
check) [ $# -eq 2 ] || usage; check "$2" ;;
*) usage ;;
esac
