#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the first build a user makes on a system unlike Debian's, in
# scratch folders under build/ of the source tree:
# - without static C and C++ libraries (as on Fedora, RHEL and macOS) and
#   without dpkg (as on Fedora, MSYS2 and macOS), hidden in a private mount
#   namespace, the plain configure, build and ctest (its archive among the
#   tests) pass with a program linked against the shared runtimes, and the
#   notices and the .buildinfo say what could not be told;
# - CXXFLAGS and LDFLAGS from the environment reach the compiler and the
#   linker under a preset, beside the preset's own warnings;
# - in a clone, a new commit followed by a build and cpack, without a
#   configure, dates the package and the manual page with the new commit.
#
# usage: .ci/check-first-build.sh
# exit status: 0 all three hold, 1 one does not, 77 the mount namespace is not
# to be had here (neither root nor user namespaces).
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: .ci/check-first-build.sh" >&2; exit 2; }
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$source_dir/build/check-first-build
rm -rf "$scratch"
mkdir -p "$scratch"

# A private mount namespace: root's own, or one in a user namespace.
namespace=(unshare --mount)
if [ "$(id -u)" -ne 0 ]; then
    namespace=(unshare --map-root-user --mount)
    if ! "${namespace[@]}" true 2>/dev/null; then
        echo "SKIP: hiding the static libraries needs root or user namespaces (unshare)"
        exit 77
    fi
fi
hidden=()
for lib in libc.a libstdc++.a; do
    path=$(c++ -print-file-name="$lib")
    [ -f "$path" ] && hidden+=("$(realpath "$path")")
done
for tool in dpkg dpkg-query; do
    path=$(command -v "$tool") && hidden+=("$(realpath "$path")")
done
echo "=== without ${hidden[*]:-any static library or dpkg}"
# shellcheck disable=SC2016 # expanded by the inner shell
"${namespace[@]}" bash -euo pipefail -c '
    scratch=$1 source_dir=$2
    shift 2
    # Each file is taken out of its folder by an overlay that whites it
    # out, so that the linker or the shell finds no such file, as where it
    # is not installed.
    i=0
    for lib in "$@"; do
        i=$((i + 1))
        mkdir -p "$scratch/overlay-$i/upper" "$scratch/overlay-$i/work"
        mknod "$scratch/overlay-$i/upper/$(basename "$lib")" c 0 0
        mount -t overlay overlay -o "lowerdir=$(dirname "$lib"),upperdir=$scratch/overlay-$i/upper,workdir=$scratch/overlay-$i/work" "$(dirname "$lib")"
        [ ! -e "$lib" ]
    done
    cd "$source_dir"
    cmake -S . -B "$scratch/plain" | tee "$scratch/configure.log"
    cmake --build "$scratch/plain"
    . tests/expected-output.sh
    [ "$("$scratch/plain/string-swap-demo")" = "$(printf "%s\n" "${expected_lines[@]}")" ]
    ctest --test-dir "$scratch/plain" --output-on-failure
    grep -q "Linking against the shared runtimes" "$scratch/configure.log"
    grep -q "Requesting program interpreter" <<<"$(readelf --program-headers "$scratch/plain/string-swap-demo")"
    # What could not be told is said so.
    ! command -v dpkg-query >/dev/null
    (cd "$scratch/plain" && cpack -B "$scratch/packages" >/dev/null)
    grep -q "^ not known: there is no dpkg here" "$scratch"/packages/*.buildinfo
    grep -q "^Package: could not be found" "$scratch/plain/THIRD-PARTY-NOTICES"
' check-first-build "$scratch" "$source_dir" "${hidden[@]}"

echo "=== CXXFLAGS and LDFLAGS under the default preset"
CXXFLAGS=-DSTRING_SWAP_DEMO_PROBE LDFLAGS=-Wl,--defsym=string_swap_demo_probe=0 \
    cmake --preset default -B "$scratch/flags" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$scratch/flags" --verbose >"$scratch/flags.log" 2>&1
# The preset's own warnings, as the build's cache lists them, beside them.
mapfile -t warnings < <(sed -n 's/^STRING_SWAP_DEMO_WARNING_FLAGS:INTERNAL=//p' "$scratch/flags/CMakeCache.txt" | tr ';' '\n')
[ ${#warnings[@]} -gt 0 ] || { echo "the build's cache lists no warning flags" >&2; exit 1; }
for flag in -DSTRING_SWAP_DEMO_PROBE -Wl,--defsym=string_swap_demo_probe=0 "${warnings[@]}"; do
    grep -qF -- "$flag" "$scratch/flags.log" || { echo "the build did not pass $flag" >&2; exit 1; }
done

echo "=== a new commit dates the next build"
(
    unset SOURCE_DATE_EPOCH
    git clone -q "$source_dir" "$scratch/clone"
    cd "$scratch/clone"
    cmake -S . -B build -DBUILD_TESTING=OFF >/dev/null
    cmake --build build >/dev/null
    (cd build && cpack >/dev/null)
    export GIT_COMMITTER_DATE=@2000000000 GIT_AUTHOR_DATE=@2000000000
    git -c user.name=check -c user.email=check@invalid commit -q --allow-empty -m "a later commit"
    cmake --build build >/dev/null
    (cd build && cpack >/dev/null)
    times=$(tar --numeric-owner --full-time -tvzf build/*.tar.gz | awk '{ print $4 " " $5 }' | sort -u)
    [ "$times" = "2033-05-18 03:33:20" ] || { echo "the package is dated $times, not by the new commit" >&2; exit 1; }
    grep -q '^\.TH .* 2033-05-18 ' build/string-swap-demo.1 || { echo "the manual page keeps the old date" >&2; exit 1; }
)
rm -rf "$scratch"
echo "check-first-build: all three hold"
