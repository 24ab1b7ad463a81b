#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs workflow presets, each with its log in build/logs/PRESET.log, printed
# whole as it ends, and its build folder held to the artefacts it must leave
# (packaging/check-artefacts). lint, default and dist, where named, run first, one at
# a time: they are cheap, so a mistake fails in a minute, and distcheck
# shares dist's folder. The rest run side by side, half as many as there
# are cores, and two even on two cores: much of a workflow's time is spent
# waiting on Wine, qemu and strace. Each one's tests run as many at once as
# there are cores, unless CTEST_PARALLEL_LEVEL says otherwise. Each workflow
# holds one of CI's slots while it runs, where CI gives them (.ci/slot); its
# time counts its wait for one.
#
# usage: .ci/workflows.sh PRESET...
# exit status: 0 every workflow passed, 1 one did not, 2 misuse.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: .ci/workflows.sh PRESET..." >&2; exit 2; }
cores=$(nproc)
jobs=$((cores > 2 ? cores / 2 : 2))
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 2
mkdir -p build/logs
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$cores}

first=() rest=()
for preset in lint default dist; do
    [[ " $* " != *" $preset "* ]] || first+=("$preset")
done
for preset in "$@"; do
    [[ " ${first[*]} " == *" $preset "* ]] || rest+=("$preset")
done

declare -A pid_of=() started=()
failed=()
finish() {
    local preset=$1 status=0
    wait "${pid_of[$preset]}" || status=$?
    echo "=== cmake --workflow --preset $preset ($(($(date +%s) - started[$preset])) s)"
    cat "build/logs/$preset.log"
    # What it leaves for a release, as the list names it.
    [ "$status" -ne 0 ] || packaging/check-artefacts "$preset" "build/$preset" || status=1
    [ "$status" -eq 0 ] || failed+=("$preset")
    unset "pid_of[$preset]"
}
start() {
    started[$1]=$(date +%s)
    # Its log ends with the processor time it took, its children's included.
    (
        TIMEFORMAT="processor time of $1: %U s user, %S s system"
        time .ci/slot cmake --workflow --preset "$1"
    ) >"build/logs/$1.log" 2>&1 &
    pid_of[$1]=$!
}
for preset in "${first[@]}"; do
    start "$preset"
    finish "$preset"
    [ ${#failed[@]} -eq 0 ] || break
done
if [ ${#failed[@]} -eq 0 ]; then
    for preset in "${rest[@]}"; do
        while [ ${#pid_of[@]} -ge "$jobs" ]; do
            wait -n || true
            for running in "${!pid_of[@]}"; do
                kill -0 "${pid_of[$running]}" 2>/dev/null || finish "$running"
            done
        done
        start "$preset"
    done
    for running in "${!pid_of[@]}"; do finish "$running"; done
fi
echo "workflows: $#, failed: ${#failed[@]} ${failed[*]}"
[ ${#failed[@]} -eq 0 ]
