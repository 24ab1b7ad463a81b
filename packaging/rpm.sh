#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The RPM and its source RPM, made from the source release by rpmbuild -ta,
# as a Fedora user makes them, and checked.
#
# usage: packaging/rpm.sh [--build-only] TARBALL FOLDER
#   rpmbuild -ta the source release TARBALL, by its string-swap-demo.spec, which runs
#   every test the build registers; then in FOLDER the RPM, its -debuginfo
#   package and the source RPM, each beside its SHA-256 file, and the build
#   log, where CMake warns of nothing. Then rpmlint with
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
# shellcheck source=packaging/lib.sh
. "$here/lib.sh" || exit 2

usage() {
    echo "usage: packaging/rpm.sh [--build-only] TARBALL FOLDER" >&2
    exit 2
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
exit_on_signals

rpm_version=$(tar -xzOf "$tarball" "$name/packaging/rpm/string-swap-demo.spec" | sed -nE 's/^Version:[[:space:]]+//p')
if [ "$rpm_version" != "$version" ]; then
    echo "rpm.sh: packaging/rpm/string-swap-demo.spec is at version ${rpm_version:-none}, the release at $version: update its Version and %changelog" >&2
    exit 1
fi

# find-debuginfo's stripper, which Debian's rpm only suggests.
need eu-strip elfutils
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
# Under no make, as deb.sh builds: one would pass its -s down and hide
# every compile line from the log. The source RPM keeps
# string-swap-demo.spec as rpm expands it, so %{_smp_mflags} is left to
# the shell, not this machine's count of processors. Where /bin/sh is
# dash, rpm's brp-compress stops at its first "read -d", and leaves the
# manual as it is.
# shellcheck disable=SC2016 # $RPM_BUILD_NCPUS is rpmbuild's shell's
(cd "$scratch/top" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u MAKE_TERMOUT -u MAKE_TERMERR rpmbuild -ta --nodeps --noclean "${build_only[@]}" --define "_topdir $scratch/top" \
    --define "_rpmdir $scratch/out" --define "_srcrpmdir $scratch/out" \
    --define '_smp_mflags -j"$RPM_BUILD_NCPUS"' --define '__brp_compress bash %{_rpmconfigdir}/brp-compress %{?_prefix}' \
    --define '_build_name_fmt %%{NAME}-%%{VERSION}-%%{RELEASE}.%%{ARCH}.rpm' "$name.tar.gz") >"$log" 2>&1 || status=$?
shopt -s nullglob
made=("$scratch"/out/*.rpm)
shopt -u nullglob
binary=
for rpm in "${made[@]}"; do
    [[ $rpm == *.src.rpm || $(basename "$rpm") != "$name"-* ]] || binary=$rpm
done
if [ -n "$binary" ]; then
    cp "$log" "$folder/$(basename "$binary").build"
else
    cp "$log" "$folder/$name.rpm.build"
fi
if [ "$status" -ne 0 ] || [ ${#made[@]} -ne 3 ] || [ -z "$binary" ]; then
    tail -n 40 "$log" >&2
    echo "rpm.sh: rpmbuild exited with $status and made ${#made[@]} of the 3 packages (the RPM, its -debuginfo and the source RPM); its log: $folder/$(basename "${binary:-$name.rpm}").build" >&2
    exit 1
fi
for rpm in "${made[@]}"; do
    cp "$rpm" "$folder/"
    write_sha256 "$folder/$(basename "$rpm")"
done
[ ${#build_only[@]} -eq 0 ] || exit 0
binary=$folder/$(basename "$binary")
source_rpm=$(echo "$folder"/*.src.rpm)
debuginfo=$(echo "$folder"/string-swap-demo-debuginfo-*.rpm)

echo "=== the build's log"
# %cmake's folder, which rpm 4.20 builds a folder deeper than 4.18.
tests=$(find "$scratch/top/BUILD" -path '*-build/CTestTestfile.cmake' -printf '%h\n' -quit)
# Its flags read as blhc reads the Debian build's, against Fedora's.
"$here/check-build-log" --hardened "$log" "${tests:-$scratch/top/BUILD}" || failures=$((failures + 1))

echo "=== rpmlint"
lint=$(rpmlint -c "$here/rpm/rpmlint.toml" "$binary" "$debuginfo" "$source_rpm" 2>&1) || true
echo "$lint"
grep -qE '^[[:space:]]*[0-9]+ packages and [0-9]+ specfiles checked; 0 errors, 0 warnings' <<<"$lint" ||
    fail "rpmlint finds errors or warnings in $(basename "$binary"), $(basename "$debuginfo") or $(basename "$source_rpm")"

echo "=== the RPMs' SHA-256 files"
for rpm in "$binary" "$debuginfo" "$source_rpm"; do
    "$here/check-sha256" "$rpm" || failures=$((failures + 1))
done

mkdir "$scratch/payload"
(cd "$scratch/payload" && rpm2cpio "$binary" | cpio -idm --quiet)
program=$scratch/payload/usr/bin/string-swap-demo

echo "=== the RPM's files, against packaging/manifests/rpm.txt"
# Its build-ID link is named by the program's own note.
id=$(readelf -n "$program" | sed -n 's/^[[:space:]]*Build ID: //p')
"$here/check-manifest" "$here/manifests/rpm.txt" "$binary" "BUILD_ID_DIR=${id:0:2}" "BUILD_ID_FILE=${id:2}" ||
    failures=$((failures + 1))

echo "=== hardening-check"
"$here/hardening-check" "$program" "$(dpkg --print-architecture)" ||
    failures=$((failures + 1))

echo "=== installed by rpm, run, and erased"
"$here/check-rpm-install" "$binary" || failures=$((failures + 1))

# Each check that failed said so above.
[ "$failures" -eq 0 ] || exit 1
echo "rpm.sh: $(basename "$binary") and $(basename "$source_rpm") hold"
