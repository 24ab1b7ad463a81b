#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# distcheck: proves a source tarball as a user meets it. Its SHA-256 file
# vouches for it, and its members are packaging/manifests/source.txt's. It is
# unpacked, made read-only, found compliant by reuse lint, as distributors'
# licence scanners read a release, configured out of tree with the plain commands a
# user types, built, tested and installed into a staging folder, or, given
# PRESETs, built and tested with each of those instead, all as an
# unprivileged user (nobody, when this runs as root, since root writes
# through read-only modes). A build that writes into its source tree fails
# here, and so does a staged file of another mode than 0755 (a folder or a
# program) or 0644. The README's uninstall commands, run on an install of
# their own, leave only the folders it says.
#
# usage: cmake/scripts/distcheck.sh TARBALL [PRESET...]
#        cmake/scripts/distcheck.sh --judge FOLDER NAME
#          what follows the plain build: FOLDER holds the unpacked source
#          NAME and its built and tested build, build; the install, staged
#          in FOLDER/stage, and the README's, in FOLDER/installed
# exit status: 0 the tarball passed, 1 it did not, 2 distcheck itself failed.
set -euo pipefail
usage() {
    echo "usage: cmake/scripts/distcheck.sh TARBALL [PRESET...] | cmake/scripts/distcheck.sh --judge FOLDER NAME" >&2
    exit 2
}
# modes STAGE PREFIX: whatever the umask, the install staged folders and
# programs 0755, the rest 0644, and nothing but folders and files.
modes() {
    local bin="./${2#/}/bin/*" found
    found=$(cd "$1" && find . -mindepth 1 \( \( -type d ! -perm 0755 \) -o \( -type f -path "$bin" ! -perm 0755 \) \
        -o \( -type f ! -path "$bin" ! -perm 0644 \) -o \( ! -type d ! -type f \) \) -printf "%M %P\n")
    [ -z "$found" ] || { echo "distcheck: the install staged modes other than 0755 for folders and programs and 0644 for the rest:" >&2; echo "$found" >&2; return 1; }
}
# judge FOLDER NAME: the build in FOLDER of the source FOLDER/NAME dates by
# its stamp; its install stages the program, which prints the two lines,
# and the manual page, in their modes; the README's install and uninstall
# leave only the folders it says.
judge() {
    local stamped recorded prefix file line installed left
    cd "$1" || exit 2
    stamped=$(cat "$2/packaging/source-date-epoch")
    recorded=$(sed -n "s/^STRING_SWAP_DEMO_RECORDED_SOURCE_DATE_EPOCH:INTERNAL=//p" build/CMakeCache.txt)
    if ! [[ $stamped =~ ^[0-9]+$ ]] || [ "$recorded" != "$stamped" ]; then
        echo "distcheck: the tarball does not date its own source: it is stamped \"$stamped\", the build dates by \"$recorded\"" >&2
        exit 1
    fi
    DESTDIR="$PWD/stage" cmake --install build >/dev/null
    prefix=$(sed -n "s/^CMAKE_INSTALL_PREFIX:PATH=//p" build/CMakeCache.txt)
    for file in bin/string-swap-demo share/man/man1/string-swap-demo.1; do
        [ -f "stage$prefix/$file" ] || { echo "distcheck: the install staged no $prefix/$file" >&2; exit 1; }
    done
    modes stage "$prefix" || exit 1
    . "$2/tests/expected-output.sh"
    [ "$("stage$prefix/bin/string-swap-demo")" = "$(printf "%s\n" "${expected_lines[@]}")" ] ||
        { echo "distcheck: the staged program does not print the two lines" >&2; exit 1; }
    # The install and uninstall of the README, into a prefix of its own: the
    # manifest names the files under the prefix, never under a DESTDIR. Each
    # line as a user types it: a shell without -e.
    printf -v installed %q "$PWD/installed"
    for line in "^sudo cmake --install .*" "^sudo xargs rm .*" "^sudo rmdir .*"; do
        line=$(readme_line "$2/README.md" "$line") || exit 1
        line=${line#sudo }
        bash -c "${line//\/usr\/local/$installed}" >/dev/null || { echo "distcheck: the README line \"$line\" fails" >&2; exit 1; }
    done
    if [ -n "$(find installed ! -type d)" ]; then
        echo "distcheck: the uninstall of the README leaves files:" >&2
        find installed ! -type d >&2
        exit 1
    fi
    left=$(cd installed && find . -mindepth 1 -type d | LC_ALL=C sort | paste -sd " ")
    [ "$left" = "./bin ./share ./share/doc ./share/man ./share/man/man1" ] ||
        { echo "distcheck: the uninstall of the README leaves $left, not bin, share/doc and share/man/man1" >&2; exit 1; }
}
if [ "${1:-}" = --judge ]; then
    { [ $# -eq 3 ] && [ -d "$2/$3" ]; } || usage
    # shellcheck source=packaging/lib.sh
    . "$(dirname "${BASH_SOURCE[0]}")/../../packaging/lib.sh" || exit 2
    judge "$2" "$3"
    exit
fi
{ [ $# -ge 1 ] && [ -f "$1" ]; } || usage
tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
name=$(basename "$tarball" .tar.gz)

packaging=$(dirname "${BASH_SOURCE[0]}")/../../packaging
# shellcheck source=packaging/lib.sh
. "$packaging/lib.sh" || exit 2
# As a user checks the download: its SHA-256 file.
"$packaging/check-sha256" "$tarball" || exit 1
# Its members, each with its mode and owner, are the manifest's.
"$packaging/check-manifest" "$packaging/manifests/source.txt" "$tarball" "VERSION=${name##*-}" || exit 1

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
cp "$tarball" "$work/"
# Not root in a user namespace: it too writes through read-only modes.
other_user distcheck
[ -z "$other_owner" ] || chown -R "$other_owner:" "$work"
chmod 0755 "$work"

echo "distcheck: $name as $other in $work"
# shellcheck disable=SC2016 # expanded by the inner shell
if ! "${as_other[@]}" env HOME="$work" TMPDIR="$work" NAME="$name" PRESETS="$*" bash -euo pipefail -c '
    cd "$HOME"
    tar -xzf "$NAME.tar.gz"
    chmod -R a-w "$NAME"
    # Each preset from the same read-only tree, into a folder of its own.
    if [ -n "$PRESETS" ]; then
        for preset in $PRESETS; do
            (cd "$NAME" && cmake --preset "$preset" -B "$HOME/$preset" >/dev/null)
            cmake --build "$HOME/$preset" --parallel
            ctest --test-dir "$HOME/$preset" --output-on-failure --parallel 4
        done
        exit
    fi
    # As the licence scanners of distributors read a release.
    reuse --root "$NAME" lint >reuse.log 2>&1 ||
        { cat reuse.log; echo "distcheck: reuse lint finds the release not compliant with REUSE" >&2; exit 1; }
    cmake -S "$NAME" -B build
    cmake --build build --parallel
    ctest --test-dir build --output-on-failure --parallel 4
    bash "$NAME/cmake/scripts/distcheck.sh" --judge "$HOME" "$NAME"
'; then
    # unexercised: it follows the refusal that the release's own build printed above
    echo "distcheck: $name FAILED" >&2
    exit 1
fi
echo "distcheck: $name is ready for distribution"
