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
# The builds leave what they printed and made in their scratch folder, and
# --judge, whose refusals tests/checkers.sh's first-build rows hold, reads
# it there; a build or a test that fails stops them.
#
# usage: .ci/check-first-build.sh
#          the builds, then their judgement
#        .ci/check-first-build.sh --judge FOLDER
#          the judgement of FOLDER, the builds' scratch folder
# exit status: 0 all five hold, 1 one does not, 2 misuse, 77 the mount
# namespace is not to be had here (neither root nor user namespaces).
set -euo pipefail
export LC_ALL=C
usage() {
    echo "usage: .ci/check-first-build.sh | .ci/check-first-build.sh --judge FOLDER" >&2
    exit 2
}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=packaging/lib.sh
. "$source_dir/packaging/lib.sh"
# shellcheck source=tests/expected-output.sh
. "$source_dir/tests/expected-output.sh"
# What the environment gives the preset's build, and the date of the
# clone's later commit.
probes=(-DSTRING_SWAP_DEMO_PROBE "-Wl,--defsym=string_swap_demo_probe=0")
later=2000000000

# judge FOLDER: the builds' findings, read from what they left in FOLDER.
judge() {
    local folder=$1 line flag times
    local -a buildinfo warnings
    # Without static libraries, dpkg and git.
    printf '%s\n' "${expected_lines[@]}" | cmp -s - "$folder/plain.out" ||
        fail "the plain build's program did not print the two lines"
    grep -q "^-- Linking against the shared runtimes: " "$folder/configure.log" ||
        fail "configure did not say that it links against the shared runtimes"
    [ -n "$(elf_links "$(readelf -l -d "$folder/plain/string-swap-demo")")" ] ||
        fail "the plain build's program is static, where no static library is installed"
    grep -q "and git, which dates a checkout's source, is not installed" "$folder/configure.log" ||
        fail "configure did not say that git, which dates a checkout, is not installed"
    buildinfo=("$folder"/packages/*.buildinfo)
    { [ ${#buildinfo[@]} -eq 1 ] && [ -f "${buildinfo[0]}" ]; } || fail "cpack made no one .buildinfo"
    for line in "^ not known: there is no dpkg here" \
        "^Source-Commit: not known: git is not installed, and this is a git checkout\$" \
        "^Source-Release-Sha256: not known: git is not installed, and this is a git checkout\$"; do
        grep -q -- "$line" "${buildinfo[0]}" 2>/dev/null || fail "the .buildinfo has no line $line"
    done
    grep -q "^Package: could not be found" "$folder/plain/THIRD-PARTY-NOTICES" ||
        fail "the notices do not say that no package manager tells where a library came from"
    # With a linker that writes no map.
    grep -qx -- "-- The case package skips in this build: this build makes no packages .*" "$folder/no-map.log" ||
        fail "without a link map, the package case does not skip"
    # Without bash too.
    printf '%s\n' "${expected_lines[@]}" | cmp -s - "$folder/no-bash.out" ||
        fail "the build without bash made a program that did not print the two lines"
    grep -qx -- "-- No THIRD-PARTY-NOTICES.*: the linker writes no link map (LINKER:-Map=), and bash is not installed" "$folder/no-bash.log" ||
        fail "configure without bash did not say why it makes no notices"
    grep -qx -- "-- No tests are registered: .*bash is not installed" "$folder/no-bash.log" ||
        fail "configure without bash did not say that it registers no tests"
    [ "$(cat "$folder/cpack.status")" != 0 ] || fail "cpack packed a program without its notices"
    grep -q "^ *No package without THIRD-PARTY-NOTICES" "$folder/cpack.log" ||
        fail "cpack did not say why it packs no program without its notices"
    # The environment's flags beside the preset's warnings, as its cache lists them.
    mapfile -t warnings < <(sed -n 's/^STRING_SWAP_DEMO_WARNING_FLAGS:INTERNAL=//p' "$folder/flags/CMakeCache.txt" | tr ';' '\n')
    [ ${#warnings[@]} -gt 0 ] || fail "the build's cache lists no warning flags"
    for flag in "${probes[@]}" "${warnings[@]}"; do
        grep -qF -- "$flag" "$folder/flags.log" || fail "the build did not pass $flag"
    done
    # The later commit's date, on each packed file and in the manual page.
    times=$(TZ=UTC tar --numeric-owner --full-time -tvzf "$folder"/clone/build/*.tar.gz | awk '{ print $4 " " $5 }' | sort -u)
    [ "$times" = "$(date -u -d "@$later" '+%Y-%m-%d %H:%M:%S')" ] ||
        fail "the package is dated $times, not by the later commit"
    grep -q "^\.TH .* $(date -u -d "@$later" +%F) " "$folder/clone/build/string-swap-demo.1" ||
        fail "the manual page is not dated by the later commit"
}

if [ "${1:-}" = --judge ]; then
    { [ $# -eq 2 ] && [ -d "$2" ]; } || usage
    set +e
    judge "$2"
    [ "$failures" -eq 0 ]
    exit
fi
[ $# -eq 0 ] || usage
# A build or a test that fails is a finding like the judge's: 1, whatever
# its own status.
trap 'exit 1' ERR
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
        # unexercised: the stand-in linker's, which the builds' probe for -Map= meets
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
    # A step that fails names itself.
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
    "$scratch/plain/string-swap-demo" >"$scratch/plain.out"
    ctest --test-dir "$scratch/plain" --output-on-failure
    # Hidden, as where they are not installed.
    [ -z "$(command -v dpkg-query git)" ]
    (cd "$scratch/plain" && cpack -B "$scratch/packages" >/dev/null)

    # With bash, and a linker that writes no map: the tests run, but the
    # package case, with no notices to pack.
    CXX=$bin/apple-c++ cmake -S . -B "$scratch/no-map" >"$scratch/no-map.log"
    cmake --build "$scratch/no-map"
    ctest --test-dir "$scratch/no-map" --output-on-failure

    # Then the program alone, without bash (this shell, started before, runs
    # on) and with a linker that writes no map: no notices, no tests, and no
    # package.
    hide "$@"
    CXX=$bin/apple-c++ cmake -S . -B "$scratch/no-bash" | tee "$scratch/no-bash.log"
    cmake --build "$scratch/no-bash"
    "$scratch/no-bash/string-swap-demo" >"$scratch/no-bash.out"
    status=0
    (cd "$scratch/no-bash" && cpack -B "$scratch/no-bash-packages") >"$scratch/cpack.log" 2>&1 || status=$?
    echo "$status" >"$scratch/cpack.status"
' check-first-build "$scratch" "$source_dir" "$bin" "${hidden[@]}" -- "${shells[@]}"

echo "=== CXXFLAGS and LDFLAGS under the default preset"
CXXFLAGS=${probes[0]} LDFLAGS=${probes[1]} cmake --preset default -B "$scratch/flags" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$scratch/flags" --verbose >"$scratch/flags.log" 2>&1

echo "=== a new commit dates the next build"
(
    unset SOURCE_DATE_EPOCH
    git clone -q "$source_dir" "$scratch/clone"
    cd "$scratch/clone"
    cmake -S . -B build -DBUILD_TESTING=OFF >/dev/null
    cmake --build build >/dev/null
    (cd build && cpack >/dev/null)
    export GIT_COMMITTER_DATE=@$later GIT_AUTHOR_DATE=@$later
    git -c user.name=check -c user.email=check@invalid commit -q --allow-empty -m "a later commit"
    rm build/*.tar.gz
    cmake --build build >/dev/null
    (cd build && cpack >/dev/null)
)
set +e
judge "$scratch"
[ "$failures" -eq 0 ] || exit 1
rm -rf "$scratch"
echo "check-first-build: all five hold"
