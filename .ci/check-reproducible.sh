#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release artefacts of the committed HEAD a second time and
# compares them byte for byte with the workflows' own, the source tarball
# among them.
#
# The first build is the workflows', in build/ of this clean clone. The
# second runs as another user (nobody, when the caller is root; root in a
# user namespace of its own otherwise), later, in another folder (on a
# tmpfs when /dev/shm takes it), under another umask, time zone and
# locale: it makes the source tarball from a clone of its own, then builds
# from that tarball unpacked, without git history, as a user of the
# release would. Neither sees SOURCE_DATE_EPOCH, so
# the commit's time, from git or stamped in the tarball, is the one that
# counts. A cross-built Debian package is rebuilt as Debian rebuilds one: the
# second build unpacks the first's source package with dpkg-source and
# builds the binary packages from it with dpkg-buildpackage; its time is the
# changelog's. The native one is reprotest's (.ci/check-deb.sh). The RPMs
# are rebuilt from the second source tarball by packaging/rpm.sh, in
# another folder and time zone, but as the first build's user: rpm writes
# the builder's user into the source RPM.
#
# usage: .ci/check-reproducible.sh [PRESET...]
#          (default: each workflow that leaves release artefacts, as
#          packaging/check-artefacts --releasing names them, but dist, whose
#          tarball the second build makes itself, and deb, which reprotest
#          rebuilds), each workflow run first
#        .ci/check-reproducible.sh --compare FIRST SECOND
#          the comparison alone, of two files, or of two folders: the
#          same names, each the same bytes
# exit status: 0 identical, 1 an artefact differs, 2 a build failed or a
# workflow has not run.
# On a difference it shows diffoscope's report when diffoscope is installed.
set -euo pipefail
usage() {
    echo "usage: .ci/check-reproducible.sh [PRESET...] | .ci/check-reproducible.sh --compare FIRST SECOND" >&2
    exit 2
}
# compare A B: reports whether files A and B hold the same bytes.
status=0
compare() {
    if cmp -s "$1" "$2"; then
        echo "identical: ${1#"$first"/} $(sha256sum <"$1" | cut -d' ' -f1)"
        return
    fi
    status=1
    echo "DIFFERENT: $1 $2" >&2
    if command -v diffoscope >/dev/null; then
        diffoscope "$1" "$2" >&2 || true
    else
        cmp -l "$1" "$2" | head -n 20 >&2 || true
        echo "(install diffoscope for a readable report)" >&2
    fi
}
# same_names WHAT FIRST SECOND: the lists of names FIRST and SECOND, the two
# builds' WHAT, are the same; or else the script ends, showing how.
same_names() {
    [ "$2" != "$3" ] || return 0
    echo "the two builds made different $1:" >&2
    diff <(echo "$2") <(echo "$3") >&2 || true
    exit 1
}

if [ "${1:-}" = --compare ]; then
    [ $# -eq 3 ] || usage
    if [ -d "$2" ] && [ -d "$3" ]; then
        first=$2
        names=$(cd "$2" && find . -type f | LC_ALL=C sort)
        same_names "sets of files" "$names" "$(cd "$3" && find . -type f | LC_ALL=C sort)"
        while IFS= read -r name; do compare "$2/${name#./}" "$3/${name#./}"; done <<<"$names"
    else
        { [ -f "$2" ] && [ -f "$3" ]; } || usage
        first=$(dirname "$2")
        compare "$2" "$3"
    fi
    exit "$status"
fi
case ${1:-} in -*) usage ;; esac
top=$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)
# shellcheck source=packaging/lib.sh
. "$top/packaging/lib.sh" || exit 2
presets=("$@")
if [ ${#presets[@]} -eq 0 ]; then
    mapfile -t presets < <("$top/packaging/check-artefacts" --releasing | grep -vx -e dist -e deb)
    [ ${#presets[@]} -gt 0 ] || exit 2
fi
# The Debian packages are rebuilt from their source package, each for its
# architecture ("" for this machine's); the other presets' artefacts are the
# release's.
deb=no rpm=no
deb_presets=() deb_arches=() release_presets=()
for preset in "${presets[@]}"; do
    if [ "$preset" = rpm ]; then
        rpm=yes
    elif [[ $preset == deb* ]]; then
        deb=yes
        deb_presets+=("$preset")
        deb_arches+=("$(jq -r --arg name "$preset" '.configurePresets[] | select(.name == $name)
            | .cacheVariables.STRING_SWAP_DEMO_DEB_ARCH // ""' "$top/CMakePresets.json")")
    else
        release_presets+=("$preset")
    fi
done

scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT
first=$top
[ -z "$(git -C "$top" status --porcelain --untracked-files=no)" ] ||
    { echo "the tree has changes that are not committed: the second build is of HEAD" >&2; exit 2; }
head=$(git -C "$top" rev-parse HEAD)
for preset in "${release_presets[@]}"; do
    grep -qx "Source-Commit: $head" "$first/build/$preset"/*.buildinfo 2>/dev/null ||
        { echo "build/$preset holds no archive of HEAD ($head): run its workflow first" >&2; exit 2; }
done
rpm_presets=()
[ "$rpm" = no ] || rpm_presets=(rpm)
for preset in "${deb_presets[@]}" "${rpm_presets[@]}" dist; do
    [ -d "$first/build/$preset" ] || { echo "no build/$preset: run its workflow first" >&2; exit 2; }
done
second=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
scratch+=("$second")

other_user check-reproducible --namespace
[ ${#as_other[@]} -gt 0 ] || other+=" (no user namespaces here: the builder does not vary)"

# The tests ran in the workflows; here only the bytes count.
export DEB_BUILD_OPTIONS=nocheck

# build FOLDER UMASK TZ LOCALE: clones HEAD into FOLDER/src, makes the
# source tarball there and the release from it, unpacked in FOLDER/release,
# as the other user; the cross-built Debian packages from the first build's
# source package, in FOLDER/debsrc.
build() {
    local folder=$1 log=$1/build.log
    echo "building in $folder from the source tarball (umask $2, TZ=$3, LC_ALL=$4), as $other"
    git clone -q --no-hardlinks "$top" "$folder/src"
    if [ "$deb" = yes ]; then
        mkdir "$folder/debsrc"
        cp "$first/build/${deb_presets[0]}"/*.dsc "$first/build/${deb_presets[0]}"/*.orig.tar.gz \
            "$first/build/${deb_presets[0]}"/*.debian.tar.* "$folder/debsrc/"
    fi
    [ -z "$other_owner" ] || chown -R "$other_owner:" "$folder"
    export PRESETS="${release_presets[*]}" FOLDER=$folder DEB=$deb DEB_ARCHES="${deb_arches[*]:-}"
    # shellcheck disable=SC2016 # expanded by the other user's shell
    if ! (
        umask "$2"
        export TZ=$3 LC_ALL=$4 LANG=$4 HOME=$folder
        unset SOURCE_DATE_EPOCH
        "${as_other[@]}" bash -euo pipefail -c '
            read -ra release_presets <<<"$PRESETS"
            cd "$FOLDER/src" && cmake --workflow --preset dist
            # As a user unpacks it: the tarball beside its folder, where
            # the .buildinfo finds it.
            cp "$FOLDER"/src/build/dist/*.tar.gz "$FOLDER/"
            mkdir "$FOLDER/release" && cd "$FOLDER/release"
            tar -xzf "$FOLDER"/*.tar.gz --strip-components=1
            for preset in "${release_presets[@]}"; do
                cmake --preset "$preset" -DBUILD_TESTING=OFF
                cmake --build --preset "$preset"
                cpack --preset "$preset"
            done
            if [ "$DEB" = yes ]; then
                dpkg-source -x "$FOLDER"/debsrc/*.dsc "$FOLDER/debsrc/tree"
                cd "$FOLDER/debsrc/tree"
                for arch in $DEB_ARCHES; do
                    dpkg-buildpackage -us -uc -B -a "$arch" -Pcross,nocheck
                done
            fi'
    ) >"$log" 2>&1; then
        cat "$log" >&2
        echo "the build in $folder failed" >&2
        exit 2
    fi
}

# artefacts FOLDER: the release presets' artefacts, one path a line,
# relative to FOLDER.
artefacts() {
    (cd "$1" && for preset in "${release_presets[@]}"; do
        find "build/$preset" -maxdepth 1 -type f \( -name string-swap-demo -o -name '*.exe' \
            -o -name '*.tar.gz' -o -name '*.zip' -o -name '*.msi' -o -name '*.sha256' -o -name '*.buildinfo' \) -print
    done | LC_ALL=C sort)
}

build "$second" 077 Pacific/Kiritimati C.UTF-8
if [ "$rpm" = yes ]; then
    echo "building the RPMs in $second/rpm from the second source tarball (TZ=Pacific/Kiritimati)"
    TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 bash "$top/packaging/rpm.sh" --build-only "$second"/*.tar.gz "$second/rpm" \
        >"$second/rpm.log" 2>&1 || { cat "$second/rpm.log" >&2; echo "the RPM build in $second/rpm failed" >&2; exit 2; }
fi

made=()
[ ${#release_presets[@]} -eq 0 ] || mapfile -t made < <(artefacts "$first")
# A release workflow that made nothing is a set that differs, however
# little the second made.
[ ${#release_presets[@]} -eq 0 ] || [ ${#made[@]} -gt 0 ] ||
    same_names "sets of artefacts" "(none)" "$(artefacts "$second/release")"
same_names "sets of artefacts" "$(artefacts "$first")" "$(artefacts "$second/release")"
for artefact in "${made[@]}"; do
    compare "$first/$artefact" "$second/release/$artefact"
done
for tarball in "$first"/build/dist/*.tar.gz*; do
    compare "$tarball" "$second/src/build/dist/$(basename "$tarball")"
done
if [ "$rpm" = yes ]; then
    for package in "$first"/build/rpm/*.rpm; do
        compare "$package" "$second/rpm/$(basename "$package")"
    done
fi
if [ "$deb" = yes ]; then
    debs=()
    for preset in "${deb_presets[@]}"; do debs+=("$first/build/$preset"/*.deb); done
    same_names "Debian packages" "$(for package in "${debs[@]}"; do basename "$package"; done | LC_ALL=C sort)" \
        "$(cd "$second/debsrc" && LC_ALL=C ls -- *.deb)"
    for package in "${debs[@]}"; do
        compare "$package" "$second/debsrc/$(basename "$package")"
    done
fi
exit "$status"
