# shellcheck shell=bash disable=SC2034 # read by the scripts that source it
# SPDX-License-Identifier: MIT
# What the program writes, and its exit statuses, said once: every test,
# check and benchmark that needs them reads them here, and lint.sh quotes
# holds the docs' quotes to them. To change one, change src/main.cpp, this
# file and the docs. Sourced.

# The two lines on standard output, in order; the program builds its two
# strings from them the other way round ("give me", then "a cup") and
# swaps them.
expected_lines=("a cup" "give me")
# The line a failed write gives on standard error, before ": REASON".
expected_error="string-swap-demo: write error"
# The exit status when both lines were written, and when a write failed.
expected_status=0
expected_error_status=1
# A shell's status for a program that SIGPIPE ends: 128 + 13.
expected_sigpipe_status=141
