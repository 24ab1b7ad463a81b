#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The RPM and its source RPM, made from the source release by rpmbuild -ta,
# as a Fedora user makes them, and checked.
#
# usage: packaging/rpm.sh [--build-only] TARBALL FOLDER
#   rpmbuild -ta the source release TARBALL, by its string-swap-demo.spec, which runs
#   every test the build registers; then in FOLDER the RPM and the source
#   RPM, each beside its SHA-256 file, and the build log, where CMake warns
#   of nothing. Then rpmlint with
#   packaging/rpm/rpmlint.toml (no error, no warning), the RPM's files
#   against packaging/manifests/rpm.txt, and the RPM installed by rpm into
#   an empty folder, its program run there, and erased, leaving the folder
#   as it was.
#   --build-only: the packages alone, without the tests or the checks (a
#   second build, whose bytes are compared with the first's).
# exit status: 0 done, 1 a check failed, 2 misuse or a tool is missing.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

usage() {
    echo "usage: packaging/rpm.sh [--build-only] TARBALL FOLDER" >&2
    exit 2
}
need() {
    command -v "$1" >/dev/null || { echo "rpm.sh: $1 is not installed (Debian package $2)" >&2; exit 2; }
}
build_only=()
[ "${1:-}" != --build-only ] || { build_only=(--nocheck) && shift; }
{ [ $# -eq 2 ] && [ -f "$1" ]; } || usage
need rpmbuild rpm
need rpmlint rpmlint
need cpio cpio
tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mkdir -p "$2"
folder=$(cd "$2" && pwd)
name=$(basename "$tarball" .tar.gz)
version=${name##*-}

# rpm's folders, and an empty root to install into, out of the way of a
# path with a space, which rpm's own scripts do not quote.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/string-swap-demo-rpm.XXXXXXXX")
trap 'rm -rf --one-file-system "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

rpm_version=$(tar -xzOf "$tarball" "$name/packaging/rpm/string-swap-demo.spec" | sed -nE 's/^Version:[[:space:]]+//p')
if [ "$rpm_version" != "$version" ]; then
    echo "rpm.sh: packaging/rpm/string-swap-demo.spec is at version ${rpm_version:-none}, the release at $version: update its Version and %changelog" >&2
    exit 1
fi

# Without --nodeps rpmbuild stops where the build dependencies are dpkg's,
# which rpm's database does not know. --noclean keeps the build tree for
# the count of its tests.
echo "=== rpmbuild -ta $name.tar.gz"
# The source RPM keeps its files' modes: the tarball's as it lies here, and
# string-swap-demo.spec's as rpmbuild unpacks it, under the umask.
umask 022
mkdir "$scratch/top"
install -m 644 "$tarball" "$scratch/top/"
rm -f "$folder"/string-swap-demo-*.rpm "$folder"/string-swap-demo-*.rpm.sha256 "$folder"/string-swap-demo-*.rpm.build
log=$scratch/build.log
status=0
(cd "$scratch/top" && rpmbuild -ta --nodeps --noclean "${build_only[@]}" --define "_topdir $scratch/top" \
    --define "_rpmdir $scratch/out" --define "_srcrpmdir $scratch/out" \
    --define '_build_name_fmt %%{NAME}-%%{VERSION}-%%{RELEASE}.%%{ARCH}.rpm' "$name.tar.gz") >"$log" 2>&1 || status=$?
shopt -s nullglob
made=("$scratch"/out/*.rpm)
shopt -u nullglob
binary=
for rpm in "${made[@]}"; do
    [[ $rpm == *.src.rpm ]] || binary=$rpm
done
if [ -n "$binary" ]; then
    cp "$log" "$folder/$(basename "$binary").build"
else
    cp "$log" "$folder/$name.rpm.build"
fi
if [ "$status" -ne 0 ] || [ ${#made[@]} -ne 2 ] || [ -z "$binary" ]; then
    tail -n 40 "$log" >&2
    echo "rpm.sh: rpmbuild exited with $status and made ${#made[@]} of the 2 packages (the RPM and the source RPM); its log: $folder/$(basename "${binary:-$name.rpm}").build" >&2
    exit 1
fi
for rpm in "${made[@]}"; do
    cp "$rpm" "$folder/"
    (cd "$folder" && sha256sum "$(basename "$rpm")" >"$(basename "$rpm").sha256")
done
[ ${#build_only[@]} -eq 0 ] || exit 0
binary=$folder/$(basename "$binary")
source_rpm=$(echo "$folder"/*.src.rpm)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Every test the build registered ran and passed: ctest counts a skip as a
# pass, so each skip is shown.
! grep -n -A3 '^CMake Warning' "$log" || fail "the build's configure warns (above)"
echo "=== the build's tests"
# rpm 4.20 builds a folder deeper than 4.18.
tests=$(find "$scratch/top/BUILD" -path '*/rpm-build/CTestTestfile.cmake' -printf '%h\n' -quit)
registered=$( (ctest --test-dir "${tests:-$scratch/top/BUILD}" -N || true) | sed -nE 's/^Total Tests: ([0-9]+)$/\1/p')
ran=$(sed -nE 's/^100% tests passed, 0 tests failed out of ([0-9]+)$/\1/p' "$log")
if [ -z "$registered" ] || [ "$registered" -eq 0 ]; then
    fail "the build registered no tests"
elif [ "$ran" != "$registered" ]; then
    fail "the build registered $registered tests, and its log shows ${ran:-none} run and passed"
else
    echo "$ran passed, skipped: $(sed -nE 's/^[[:space:]]+[0-9]+ - ([^ ]+) \(Skipped\)$/\1/p' "$log" | paste -sd ' ')"
fi

echo "=== rpmlint"
lint=$(rpmlint -c "$here/rpm/rpmlint.toml" "$binary" "$source_rpm" 2>&1) || true
echo "$lint"
grep -qE '^[[:space:]]*[0-9]+ packages and [0-9]+ specfiles checked; 0 errors, 0 warnings' <<<"$lint" ||
    fail "rpmlint finds errors or warnings in $(basename "$binary") or $(basename "$source_rpm")"

echo "=== the RPMs' SHA-256 files"
for rpm in "$binary" "$source_rpm"; do
    "$here/check-sha256" "$rpm" || failures=$((failures + 1))
done

echo "=== the RPM's files, against packaging/manifests/rpm.txt"
"$here/check-manifest" "$here/manifests/rpm.txt" "$binary" || failures=$((failures + 1))

echo "=== hardening-check"
mkdir "$scratch/payload"
(cd "$scratch/payload" && rpm2cpio "$binary" | cpio -idm --quiet)
"$here/hardening-check" "$scratch/payload/usr/bin/string-swap-demo" "$(dpkg --print-architecture)" ||
    failures=$((failures + 1))

# Installed by rpm, as a user installs it, then erased: the folder must be
# as it was, with the folders that every system has (Fedora's filesystem
# package owns them). rpm --root would chroot, which only root may (rpm
# 4.20 does even for a package that runs no scriptlet), so rpm relocates
# the package into the folder instead (--badreloc), as any user, with a
# database of its own.
echo "=== installed by rpm, run, and erased"
# shellcheck source=tests/expected-output.sh
. "$here/../tests/expected-output.sh"
root=$scratch/root
rpm_here() {
    rpm --dbpath "$scratch/database" "$@"
}
tree() {
    (cd "$root" && find . | sort)
}
mkdir -p "$root"/usr/bin "$root"/usr/lib "$root"/usr/share/doc "$root"/usr/share/licenses "$root"/usr/share/man/man1
rpm_here --initdb || { echo "rpm.sh: rpm cannot make a database in $scratch/database" >&2; exit 2; }
before=$(tree)
if rpm_here --nodeps --badreloc --relocate "/usr=$root/usr" -i "$binary"; then
    program=$root/usr/bin/string-swap-demo
    out=$("$program"; echo "status $?")
    [ "$out" = "$(printf '%s\n' "${expected_lines[@]}")"$'\n'"status $expected_status" ] ||
        fail "the installed program printed '$out', not the two lines and status $expected_status"
    "$program" >/dev/full 2>/dev/null && status=0 || status=$?
    [ "$status" -eq "$expected_error_status" ] ||
        fail "the installed program, writing to /dev/full, exited with $status, not $expected_error_status"
    [ "$(rpm_here -q string-swap-demo)" = "$(basename "$binary" .rpm)" ] ||
        fail "rpm -q does not know the installed package as $(basename "$binary" .rpm)"
    rpm_here -e string-swap-demo || fail "rpm -e string-swap-demo fails"
    left=$(diff <(echo "$before") <(tree) | sed -n 's/^[<>] //p') || true
    [ -z "$left" ] || fail "erased, the RPM leaves the folder changed: $(paste -sd ' ' <<<"$left")"
else
    fail "rpm -i $(basename "$binary") fails"
fi

[ "$failures" -eq 0 ] || { echo "rpm.sh: $failures of the checks failed" >&2; exit 1; }
echo "rpm.sh: $(basename "$binary") and $(basename "$source_rpm") hold"
