#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Proves one Debian release from scratch, in two fresh minimal systems that
# mmdebstrap makes from this machine's own apt mirror:
# - a user's: from empty package lists, the README's update line, its first
#   apt line and then its first command, run as an ordinary user in the
#   unpacked source release; the plain ctest there;
#   the README's second apt line and command; then, in a git clone, every
#   workflow preset, with the packages packaging/debian-packages names. A
#   workflow whose packages the release has no candidate for is skipped,
#   naming them; then the start-up goals of bench/startup-goals.txt.
# - a build daemon's (mmdebstrap's buildd variant: build-essential alone):
#   the package's declared build dependencies, then the .deb built from the
#   source release as an ordinary user, then that release's lintian and
#   autopkgtest.
# Each system lives in mmdebstrap's own mount and PID namespaces, so its
# mounts and processes end with mmdebstrap; mmdebstrap works in a folder
# under build/, which goes on every way out, after anything mounted there.
#
# usage: .ci/debian-release.sh SUITE [TARBALL]      as root
#   SUITE: bookworm, trixie, testing, ...; TARBALL: the source release, made
#   by the dist workflow when none is given.
# exit status: 0 the release passed, 1 it did not, 2 misuse or no system.
set -euo pipefail

# ---- inside a system made by mmdebstrap, as its root -------------------------
user_id=1000
home=/home/builder

as_user() {
    setpriv --reuid=$user_id --regid=$user_id --clear-groups \
        env -i HOME=$home USER=builder PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin LANG=C.UTF-8 \
        bash -euo pipefail -c "$1"
}

step() { echo "=== $*"; }

# make_user TARBALL: an ordinary user, and the source release unpacked in its
# home; prints the release's folder.
make_user() {
    echo "builder:x:$user_id:$user_id:builder:$home:/bin/bash" >>/etc/passwd
    echo "builder:x:$user_id:" >>/etc/group
    mkdir -p $home
    chown $user_id:$user_id $home
    as_user "cd && tar -xzf '$1'" >&2
    echo "$home/$(basename "$1" .tar.gz)"
}

# versions: the tools this release ran with, where it has them.
versions() {
    local tool
    for tool in g++ clang++ cmake wine dpkg lintian; do
        if command -v $tool >/dev/null; then
            printf 'version %-8s %s\n' "$tool" "$($tool --version 2>&1 | head -n 1)"
        else
            printf 'version %-8s %s\n' "$tool" "not installed"
        fi
    done
}

# has_candidate PACKAGE: the release has a version of PACKAGE to install.
has_candidate() {
    local policy
    # Read whole: grep -q would end the pipe early.
    policy=$(apt-cache policy "$1" 2>/dev/null)
    grep -qE '^ +Candidate: [^(]' <<<"$policy"
}

inside_user() {
    local release readme lines apt commands i output
    release=$(make_user "$1")
    readme=$release/README.md
    # The README's apt lines, each with the command below it in its block.
    mapfile -t lines < <(grep -A1 -E '^sudo apt-get install --no-install-recommends ' "$readme" | grep -v '^--$')
    [ ${#lines[@]} -eq 4 ] || { echo "the README does not have two apt lines, each above its command" >&2; exit 1; }
    apt=("${lines[0]}" "${lines[2]}")
    commands=("${lines[1]}" "${lines[3]}")
    # As on a system whose package lists were never fetched: the README's
    # own update line fetches them.
    rm -rf /var/lib/apt/lists/* /var/cache/apt/*.bin
    ! apt-cache show cmake >/dev/null 2>&1 ||
        { echo "apt still knows cmake with no package lists: the README's update line is not proved" >&2; exit 1; }
    while read -r update; do
        step "README, as root: $update"
        eval "${update#sudo }"
    done < <(grep -E '^sudo apt-get update$' "$readme")
    for i in 0 1; do
        step "README, as root: ${apt[i]}"
        eval "${apt[i]#sudo }"
        step "README, as builder in $release: ${commands[i]}"
        output=$(as_user "cd '$release' && ${commands[i]}") || { echo "$output"; exit 1; }
        echo "$output"
        if [ "$i" -eq 0 ]; then
            # shellcheck source=tests/expected-output.sh
            . "$release/tests/expected-output.sh"
            [ "$(tail -n 2 <<<"$output")" = "$(printf '%s\n' "${expected_lines[@]}")" ] ||
                { echo "the README's first command did not end with the two lines" >&2; exit 1; }
            step "the plain build's tests, with only the README's first line installed"
            as_user "cd '$release' && ctest --test-dir build --output-on-failure"
        fi
    done

    step "the workflows' packages"
    local source=$home/source workflow package missing=() available=() skipped=() failed=()
    declare -A lacks=()
    mapfile -t workflows < <(as_user "cd '$release' && cmake --list-presets=workflow" | sed -nE 's/^ +"([^"]+)".*/\1/p')
    for workflow in "${workflows[@]}"; do
        missing=()
        for package in $("$release/packaging/debian-packages" "$workflow"); do
            if has_candidate "$package"; then
                available+=("$package")
            else
                missing+=("$package")
            fi
        done
        [ ${#missing[@]} -eq 0 ] || lacks[$workflow]="${missing[*]}"
    done
    mapfile -t available < <(printf '%s\n' "${available[@]}" | sort -u)
    echo "workflows: ${workflows[*]}"
    echo "installing: ${available[*]}"
    apt-get install --no-install-recommends "${available[@]}"
    (cd "$release" && apt-get build-dep ./packaging)
    versions

    as_user "git clone -q /srv/source.bundle '$source'"
    for workflow in "${workflows[@]}"; do
        if [ -n "${lacks[$workflow]:-}" ]; then
            echo "SKIP: workflow $workflow: this release has no ${lacks[$workflow]}"
            skipped+=("$workflow")
            continue
        fi
        step "cmake --workflow --preset $workflow"
        as_user "cd '$source' && cmake --workflow --preset '$workflow'" || failed+=("$workflow")
    done
    # The start-up goals, each preset's on this release's own toolchain.
    local preset goal goal_printf figures line
    while read -r preset goal goal_printf; do
        [ -x "$source/build/$preset/string-swap-demo" ] || continue
        step "start-up instructions of $preset"
        figures=$(as_user "cd '$source' && bench/startup.sh 'build/$preset/string-swap-demo' $goal $goal_printf") ||
            failed+=("startup-$preset")
        while IFS= read -r line; do echo "startup $preset: $line"; done <<<"$figures"
    done < <(grep -v '^#' "$source/bench/startup-goals.txt")
    echo "workflows: ${#workflows[@]}, failed: ${#failed[@]} ${failed[*]}, skipped: ${#skipped[@]} ${skipped[*]}"
    [ ${#failed[@]} -eq 0 ]
}

inside_buildd() {
    local release folder=$home/deb tree
    release=$(make_user "$1")
    step "the Debian source tree"
    tree=$(as_user "bash '$release/packaging/deb.sh' source '$1' '$folder'")
    step "its declared build dependencies, and nothing else"
    apt-get build-dep "$tree"
    step "dpkg-buildpackage, as builder"
    as_user "cd '$tree' && dpkg-buildpackage -us -uc"
    step "the checks, with this release's tools"
    # shellcheck disable=SC2046 # one package a word
    apt-get install --no-install-recommends $("$release/packaging/debian-packages" deb) autopkgtest
    as_user "bash '$release/packaging/deb.sh' check '$folder'"
    autopkgtest "$folder"/*.changes -- null
}

if [ "${1:-}" = --inside ]; then
    export DEBIAN_FRONTEND=noninteractive
    case ${2:-} in
    user) inside_user "$3" ;;
    buildd) inside_buildd "$3" ;;
    *) exit 2 ;;
    esac
    exit
fi

# ---- on the host ---------------------------------------------------------------
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: .ci/debian-release.sh SUITE [TARBALL]" >&2
    exit 2
fi
[ "$(id -u)" -eq 0 ] || { echo "debian-release.sh: mmdebstrap's systems need root" >&2; exit 2; }
command -v mmdebstrap >/dev/null || { echo "debian-release.sh: mmdebstrap is not installed" >&2; exit 2; }
suite=$1
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$top/build/debian-release/$suite

# Whatever was mounted under the folder is unmounted before it goes.
cleanup() {
    local mount
    [ -d "$work" ] || return 0
    findmnt -rn -o TARGET | { grep -F "$work/" || true; } | sort -r | while read -r mount; do umount -l "$mount"; done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
cleanup
mkdir -p "$work"

tarball=${2:-}
if [ -z "$tarball" ]; then
    (cd "$top" && cmake --workflow --preset dist) >"$work/dist.log" 2>&1 || { cat "$work/dist.log" >&2; exit 2; }
    tarball=$(echo "$top"/build/dist/string-swap-demo-*.tar.gz)
fi
[ -f "$tarball" ] || { echo "debian-release.sh: no source release at $tarball" >&2; exit 2; }
cp "$tarball" "${BASH_SOURCE[0]}" "$work/"
git -C "$top" bundle create -q "$work/source.bundle" HEAD
name=$(basename "$tarball")

# The mirror this machine's own Debian sources name.
mirror=$(apt-cache policy | sed -nE 's|^ +[0-9]+ (https?://[^ ]+) [a-z-]+/main amd64 Packages$|\1|p' |
    grep -v -- '-security' | head -n 1)
[ -n "$mirror" ] || { echo "debian-release.sh: no Debian mirror in this machine's apt sources" >&2; exit 2; }

# A testing or unstable Release on a snapshot mirror may be past its
# Valid-Until date: the check would refuse it.
# The systems are thrown away: dpkg need not sync each file it writes.
options=(--mode=unshare --aptopt='Acquire::Check-Valid-Until "false"' --aptopt='APT::Get::Assume-Yes "true"'
    --dpkgopt=force-unsafe-io
    --customize-hook="copy-in $work/$name $work/debian-release.sh $work/source.bundle /srv")
inside() {
    echo "chroot \"\$1\" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 bash /srv/debian-release.sh --inside $1 /srv/$name"
}
export TMPDIR=$work
status=0
echo "### $suite: a user's system"
# This machine's architecture, and those of the packages the list names as
# PACKAGE:ARCH.
arches=$(dpkg --print-architecture)
for arch in $("$top/packaging/debian-packages" --architectures); do
    arches+=,$arch
done
mmdebstrap "${options[@]}" --variant=minbase --architectures="$arches" \
    --customize-hook="$(inside user)" "$suite" /dev/null "$mirror" || status=1
echo "### $suite: a build daemon's system"
mmdebstrap "${options[@]}" --variant=buildd \
    --customize-hook="$(inside buildd)" "$suite" /dev/null "$mirror" || status=1
if [ "$status" -eq 0 ]; then
    echo "### $suite: PASS"
else
    echo "### $suite: FAILED"
fi
exit "$status"
