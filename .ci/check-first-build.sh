#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the first build a user makes on a system unlike Debian's, in
# scratch folders under build/ of the source tree:
# - without static C and C++ libraries (as on Fedora, RHEL and macOS),
#   without dpkg (as on Fedora, MSYS2 and macOS) and without git (which no
#   README apt line installs), hidden in a private mount namespace, the
#   plain configure, build and ctest of this checkout (its archive among the
#   tests) pass with a program linked against the shared runtimes, and
#   configure, the notices and the .buildinfo say what could not be told;
# - with a linker that refuses -Map= (as Apple's does), the tests but the
#   package case, which skips, for want of the notices that cpack needs;
# - then without bash too (as on FreeBSD; macOS's is 3.2) and with that
#   linker, the plain configure and
#   build make the program, configure says in a line each that it makes no
#   notices and registers no tests, and cpack refuses to pack it;
# - CXXFLAGS and LDFLAGS from the environment reach the compiler and the
#   linker under a preset, beside the preset's own warnings;
# - in a clone, a new commit followed by a build and cpack, without a
#   configure, dates the package and the manual page with the new commit.
#
# usage: .ci/check-first-build.sh
# exit status: 0 all five hold, 1 one does not, 77 the mount namespace is not
# to be had here (neither root nor user namespaces).
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: .ci/check-first-build.sh" >&2; exit 2; }
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=packaging/lib.sh
. "$source_dir/packaging/lib.sh"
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
for tool in dpkg dpkg-query git; do
    path=$(command -v "$tool") && hidden+=("$(realpath "$path")")
done
# /bin is usr/bin on a merged /usr.
mapfile -t shells < <(realpath -e /usr/bin/bash /bin/bash 2>/dev/null | sort -u)
# A compiler whose linker, like Apple's, takes no -Map=, at a path without
# a space, as a compiler's is (protections.sh takes it and its flags as
# words).
bin=$(mktemp -d /tmp/string-swap-demo-cxx.XXXXXXXX)
trap 'rm -rf "$bin"' EXIT
exit_on_signals
cat >"$bin/apple-c++" <<'EOF'
#!/bin/sh
for arg in "$@"; do
    case $arg in
    *-Map=*)
        echo "ld: unknown option: -Map=${arg#*-Map=}" >&2
        exit 1
        ;;
    esac
done
exec c++ "$@"
EOF
chmod +x "$bin/apple-c++"
echo "=== without ${hidden[*]:-any static library, dpkg or git}, then ${shells[*]} too"
# shellcheck disable=SC2016 # expanded by the inner shell
"${namespace[@]}" bash -euo pipefail -c '
    # A check that fails names itself.
    trap "echo \"check-first-build: failed: \$BASH_COMMAND\" >&2" ERR
    scratch=$1 source_dir=$2 bin=$3
    shift 3
    # hide FILE...: each file is removed through an overlay of its folder,
    # one a folder, which whites it out, so that the linker or the shell
    # finds no such file, as where it is not installed.
    declare -A overlay=()
    hide() {
        local file dir
        for file; do
            dir=$(dirname "$file")
            if [ -z "${overlay[$dir]:-}" ]; then
                overlay[$dir]=$scratch/overlay-$((${#overlay[@]} + 1))
                mkdir -p "${overlay[$dir]}/upper" "${overlay[$dir]}/work"
                mount -t overlay overlay -o "lowerdir=$dir,upperdir=${overlay[$dir]}/upper,workdir=${overlay[$dir]}/work" "$dir"
            fi
            # Never through anything but the overlay: rm would remove the file itself.
            [ "$(stat -f -c %T "$dir")" = overlayfs ]
            rm "$file"
            [ ! -e "$file" ]
        done
    }
    hidden=()
    while [ "$1" != -- ]; do
        hidden+=("$1")
        shift
    done
    shift
    hide "${hidden[@]}"
    # Only git dates a checkout, and it is not here.
    unset SOURCE_DATE_EPOCH
    cd "$source_dir"
    cmake -S . -B "$scratch/plain" | tee "$scratch/configure.log"
    cmake --build "$scratch/plain"
    . tests/expected-output.sh
    [ "$("$scratch/plain/string-swap-demo")" = "$(printf "%s\n" "${expected_lines[@]}")" ]
    ctest --test-dir "$scratch/plain" --output-on-failure
    grep -q "Linking against the shared runtimes" "$scratch/configure.log"
    . packaging/lib.sh
    [ -n "$(elf_links "$(readelf -l -d "$scratch/plain/string-swap-demo")")" ]
    # What could not be told is said so.
    [ -z "$(command -v dpkg-query git)" ]
    grep -q "and git, which dates a checkout.s source, is not installed" "$scratch/configure.log"
    (cd "$scratch/plain" && cpack -B "$scratch/packages" >/dev/null)
    grep -q "^ not known: there is no dpkg here" "$scratch"/packages/*.buildinfo
    grep -qx "Source-Commit: not known: git is not installed, and this is a git checkout" "$scratch"/packages/*.buildinfo
    grep -qx "Source-Release-Sha256: not known: git is not installed, and this is a git checkout" "$scratch"/packages/*.buildinfo
    grep -q "^Package: could not be found" "$scratch/plain/THIRD-PARTY-NOTICES"

    # With bash, and a linker that writes no map: the tests run, but the
    # package case, with no notices to pack.
    CXX=$bin/apple-c++ cmake -S . -B "$scratch/no-map" >"$scratch/no-map.log"
    cmake --build "$scratch/no-map"
    ctest --test-dir "$scratch/no-map" --output-on-failure
    grep -qx -- "-- The case package skips in this build: this build makes no packages .*" "$scratch/no-map.log"

    # Then the program alone, without bash (this shell, started before, runs
    # on) and with a linker that writes no map: no notices, no tests, and no
    # package.
    hide "$@"
    CXX=$bin/apple-c++ cmake -S . -B "$scratch/no-bash" | tee "$scratch/no-bash.log"
    cmake --build "$scratch/no-bash"
    [ "$("$scratch/no-bash/string-swap-demo")" = "$(printf "%s\n" "${expected_lines[@]}")" ]
    grep -qx -- "-- No THIRD-PARTY-NOTICES.*: the linker writes no link map (LINKER:-Map=), and bash is not installed" "$scratch/no-bash.log"
    grep -qx -- "-- No tests are registered: .*bash is not installed" "$scratch/no-bash.log"
    if (cd "$scratch/no-bash" && cpack -B "$scratch/no-bash-packages") >"$scratch/cpack.log" 2>&1; then
        echo "cpack packed a program without its notices" >&2
        exit 1
    fi
    grep -q "^ *No package without THIRD-PARTY-NOTICES" "$scratch/cpack.log"
' check-first-build "$scratch" "$source_dir" "$bin" "${hidden[@]}" -- "${shells[@]}"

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
echo "check-first-build: all five hold"
