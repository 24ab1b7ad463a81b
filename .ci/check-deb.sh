#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package of the deb workflow, tried as Debian's CI tries one,
# without touching this machine's own packages:
# - autopkgtest through the unshare runner, in a minimal system of this
#   machine's release that mmdebstrap makes, and throws away;
# - reprotest on the source package: two builds, their tests running, the
#   second under reprotest's variations (a faked clock among them), whose
#   .debs must be the same, byte for byte.
# Everything works in a folder under /tmp, which goes on every way out;
# reprotest's mounts (disorderfs) live in a mount namespace of its own.
#
# usage: .ci/check-deb.sh FOLDER      as root, FOLDER holding the deb
#   workflow's .dsc and .changes (build/deb)
# exit status: 0 both passed, 1 one did not, 2 misuse or a tool is missing.
set -euo pipefail
export LC_ALL=C

{ [ $# -eq 1 ] && [ -d "$1" ]; } || { echo "usage: .ci/check-deb.sh FOLDER" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "check-deb.sh: the unshare runner and reprotest's variations need root" >&2; exit 2; }
for tool in mmdebstrap autopkgtest reprotest disorderfs faketime; do
    command -v "$tool" >/dev/null || { echo "check-deb.sh: $tool is not installed" >&2; exit 2; }
done
folder=$(cd "$1" && pwd)
shopt -s nullglob
changes=("$folder"/string-swap-demo_*.changes)
dsc=("$folder"/string-swap-demo_*.dsc)
shopt -u nullglob
if [ ${#changes[@]} -ne 1 ] || [ ${#dsc[@]} -ne 1 ]; then
    echo "check-deb.sh: expected one .changes and one .dsc in $folder" >&2
    exit 2
fi

# shellcheck source=.ci/throwaway.sh
. "$(dirname "${BASH_SOURCE[0]}")/throwaway.sh"
throwaway_folder check-deb
work=$throwaway
export TMPDIR=$work
status=0

# This machine's release and mirror, as its apt sources name them.
# shellcheck disable=SC1091 # the system's own
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(machine_mirror)
if [ -z "$suite" ] || [ -z "$mirror" ]; then
    echo "check-deb.sh: no release or mirror in this machine's apt sources" >&2
    exit 2
fi

echo "=== autopkgtest $(basename "${changes[0]}") -- unshare, in a minimal $suite"
system_tarball minbase "$suite" "$work/testbed.tar" "$mirror"
# The tarball has no package lists: --apt-upgrade fetches them.
mkdir "$work/packages"
cp "$folder"/string-swap-demo*.deb "$folder"/string-swap-demo_*.buildinfo "${changes[0]}" "${dsc[0]}" \
    "$folder"/string-swap-demo_*.orig.tar.gz "$folder"/string-swap-demo_*.debian.tar.xz "$work/packages/"
autopkgtest --apt-upgrade "$work/packages/$(basename "${changes[0]}")" -- unshare --tarball "$work/testbed.tar" || status=1

echo "=== reprotest $(basename "${dsc[0]}")"
# One variation cannot run here, and is named: the second user and group.
echo "SKIP: reprotest's user_group variation: reprotest $(dpkg-query -W -f '${Version}' reprotest) runs the build as another user by 'sudo -h localhost', which sudo $(dpkg-query -W -f '${Version}' sudo 2>/dev/null || echo '(not installed)') refuses ('sudo: a remote host may only be specified when listing privileges.')"
mkdir "$work/source"
cp "${dsc[0]}" "$folder"/string-swap-demo_*.orig.tar.gz "$folder"/string-swap-demo_*.debian.tar.xz "$work/source/"
# Every other default variation but num_cpus, which --min-cpus at every
# core turns off (the builds run their tests: one core would double the
# time); the clock always faked, not only half the time, so that the tests
# meet a preloaded libfaketime in each run.
(cd "$work/source" && unshare --mount --propagation private reprotest --verbosity 1 --min-cpus="$(nproc)" \
    --vary=time.faketimes+=+400days --store-dir="$work/reprotest" "$(basename "${dsc[0]}")") ||
    status=1
exit "$status"
