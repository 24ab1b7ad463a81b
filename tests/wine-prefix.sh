#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Wine tests' first step: makes the prefix WINEPREFIX of the kind
# WINEARCH names, and proves that it is one: win32, a 32-bit Windows, or
# win64, a 64-bit Windows that runs the 32-bit program under WoW64, as
# every Windows 10 and 11 PC does.
#
# usage: tests/wine-prefix.sh WINE      with WINEPREFIX and WINEARCH set
# exit status: 0 made, 1 Wine made another kind or none, 99 misuse.
set -u
if [ $# -ne 1 ] || [ -z "${WINEPREFIX:-}" ] || [ -z "${WINEARCH:-}" ]; then
    echo "usage: tests/wine-prefix.sh WINE, with WINEPREFIX and WINEARCH (win32 or win64) set" >&2
    exit 99
fi
"$1" wineboot --init || { echo "wineboot cannot make a $WINEARCH prefix (is Wine's $WINEARCH half installed?)" >&2; exit 1; }
# What a 32-bit program is told of the machine it runs on: under WoW64, the
# 64-bit processor's name; in a 32-bit Windows, nothing.
seen=$("$1" cmd /c 'echo %PROCESSOR_ARCHITEW6432%' | tr -d '\r')
case $WINEARCH:$seen in
win64:AMD64 | win32:%PROCESSOR_ARCHITEW6432%) ;;
*)
    echo "the prefix is not $WINEARCH: a 32-bit program there sees PROCESSOR_ARCHITEW6432=$seen" >&2
    exit 1
    ;;
esac
