#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release artefacts of the committed HEAD twice and compares them
# byte for byte. The two builds start from clean clones in different folders
# (the second on a tmpfs when /dev/shm takes it), at least two seconds apart
# (a zip's times have two-second steps), under a different umask, time zone
# and locale, and without SOURCE_DATE_EPOCH, so the commit's time is the one
# that counts.
#
# usage: cmake/check-reproducible.sh [PRESET...]   (default: default windows-x86 deb)
# exit status: 0 identical, 1 an artefact differs, 2 a build failed.
# On a difference it shows diffoscope's report when diffoscope is installed.
set -euo pipefail
top=$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default windows-x86 deb)

scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT
first=$(mktemp -d)
scratch+=("$first")
second=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
scratch+=("$second")

# build FOLDER UMASK TZ LOCALE: clones HEAD into FOLDER/src and makes every
# preset's artefacts there.
build() {
    local folder=$1 log=$1/build.log
    echo "building in $folder (umask $2, TZ=$3, LC_ALL=$4)"
    if ! (
        umask "$2"
        export TZ=$3 LC_ALL=$4 LANG=$4
        unset SOURCE_DATE_EPOCH
        git clone -q --no-hardlinks "$top" "$folder/src"
        cd "$folder/src"
        for preset in "${presets[@]}"; do
            cmake --preset "$preset" -DBUILD_TESTING=OFF
            cmake --build --preset "$preset"
            cpack --preset "$preset"
        done
    ) >"$log" 2>&1; then
        cat "$log" >&2
        echo "the build in $folder failed" >&2
        exit 2
    fi
}

# artefacts FOLDER: the release artefacts of every preset, one path a line,
# relative to the clone.
artefacts() {
    (cd "$1/src" && for preset in "${presets[@]}"; do
        find "build/$preset" -maxdepth 1 -type f \( -name string-swap-demo -o -name '*.exe' \
            -o -name '*.tar.gz' -o -name '*.zip' -o -name '*.deb' -o -name '*.sha256' \) -print
    done | LC_ALL=C sort)
}

build "$first" 022 UTC C
sleep 2
build "$second" 077 Pacific/Kiritimati C.UTF-8

mapfile -t made < <(artefacts "$first")
if [ ${#made[@]} -eq 0 ] || [ "$(artefacts "$second")" != "$(printf '%s\n' "${made[@]}")" ]; then
    echo "the two builds made different sets of artefacts:" >&2
    diff <(artefacts "$first") <(artefacts "$second") >&2 || true
    exit 1
fi

status=0
for artefact in "${made[@]}"; do
    if cmp -s "$first/src/$artefact" "$second/src/$artefact"; then
        echo "identical: $artefact $(sha256sum <"$first/src/$artefact" | cut -d' ' -f1)"
        continue
    fi
    status=1
    echo "DIFFERENT: $artefact" >&2
    if command -v diffoscope >/dev/null; then
        diffoscope "$first/src/$artefact" "$second/src/$artefact" >&2 || true
    else
        cmp -l "$first/src/$artefact" "$second/src/$artefact" | head -n 20 >&2 || true
        echo "(install diffoscope for a readable report)" >&2
    fi
done
exit "$status"
