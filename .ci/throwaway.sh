# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# What the checks that make throwaway Debian systems share: their folder,
# gone on every way out, and mmdebstrap from this machine's own mirror.
# Sourced by .ci/check-deb.sh and .ci/prove-suite.sh.
# shellcheck source=packaging/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../packaging/lib.sh"

# throwaway_folder NAME: sets $throwaway to a new folder under /tmp, removed
# on every way out, after whatever was mounted under it is unmounted. Not
# under the build folder, whose path may hold a space: Debian's tools split
# the paths they pass on at spaces (autopkgtest's runner arguments,
# reprotest's testbed protocol, apt's file: sources in piuparts).
throwaway_folder() {
    trap throwaway_cleanup EXIT
    exit_on_signals
    throwaway=$(mktemp -d "/tmp/string-swap-demo-$1.XXXXXXXX")
}

throwaway_cleanup() {
    local mount folder
    for folder in ${throwaway:+"$throwaway"} ${throwaway_shared:+"$throwaway_shared"}; do
        [ -d "$folder" ] || continue
        findmnt -rn -o TARGET | { grep -F "$folder/" || true; } | sort -r | while read -r mount; do umount -l "$mount"; done
        rm -rf --one-file-system "$folder"
    done
}

# throwaway_shared_folder: sets $throwaway_shared to a new folder under
# /tmp that every user can pass through, removed with the throwaway folder. sbuild unpacks its chroot
# as a subordinate id, which cannot enter a build folder below a private
# one (a clone in /root, or in a folder mktemp -d made).
throwaway_shared_folder() {
    throwaway_shared=$(mktemp -d /tmp/string-swap-demo-shared.XXXXXXXX) && chmod 0755 "$throwaway_shared"
}

# machine_mirror: the Debian mirror this machine's own apt sources name.
machine_mirror() {
    apt-cache policy | sed -nE 's|^ +[0-9]+ (https?://[^ ]+) [a-z-]+/main amd64 Packages$|\1|p' |
        grep -v -- '-security' | head -n 1
}

# system_tarball VARIANT SUITE OUTPUT MIRROR: a fresh system of SUITE, of
# mmdebstrap's VARIANT, as the tarball OUTPUT. A testing or unstable Release
# on a snapshot mirror may be past its Valid-Until date: the check would
# refuse it.
system_tarball() {
    mmdebstrap --quiet --mode=unshare --variant="$1" --aptopt='Acquire::Check-Valid-Until "false"' "$2" "$3" "$4"
}
