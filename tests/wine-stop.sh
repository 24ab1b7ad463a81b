#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Wine tests' last step: stops the wineserver of WINEPREFIX, then removes
# the folder it kept its socket in. Wine makes that folder in /tmp, named
# server-DEVICE-INODE after the prefix, inside a folder of the user's
# (.wine-UID, or wine-XXXXXX since Wine 10), and leaves it behind; the user's
# folder goes too once it is empty. (Wine 10 crashes when TMPDIR is set, so
# the folder cannot be moved out of /tmp.)
#
# usage: tests/wine-stop.sh WINESERVER      with WINEPREFIX set
# exit status: 0 stopped and clean, 1 a folder could not be removed, 99 misuse.
set -u
if [ $# -ne 1 ] || [ ! -d "${WINEPREFIX:-}" ]; then
    echo "usage: tests/wine-stop.sh WINESERVER, with WINEPREFIX set" >&2
    exit 99
fi
"$1" --wait
# Wine names it by the prefix's device and inode, both in hex.
server=server-$(stat -c %D "$WINEPREFIX")-$(printf '%x' "$(stat -c %i "$WINEPREFIX")")
status=0
for dir in "/tmp/.wine-$(id -u)" /tmp/wine-*; do
    if [ ! -O "$dir" ] || [ ! -d "$dir/$server" ]; then
        continue
    fi
    rm -rf "${dir:?}/$server" || status=1
    rmdir "$dir" 2>/dev/null || true
done
exit "$status"
