# shellcheck shell=bash disable=SC2034 # read by the scripts that source it
# SPDX-License-Identifier: MIT
# What the program writes, said once: every test, check and benchmark that
# needs its bytes reads them here. To change the output, change
# src/main.cpp and this file (and the docs that quote it). Sourced.

# The two lines on standard output, in order; the program builds its two
# strings from them the other way round ("give me", then "a cup") and
# swaps them.
expected_lines=("a cup" "give me")
# The line a failed write gives on standard error, before ": REASON".
expected_error="string-swap-demo: write error"
