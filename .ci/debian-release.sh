#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Proves one Debian release from scratch, in fresh systems that mmdebstrap
# makes from this machine's own apt mirror:
# - a user's: from empty package lists, the README's update line, its first
#   apt line and then its first command, run as an ordinary user in the
#   unpacked source release; the plain ctest there;
#   the README's second apt line and command; then, in a git clone, every
#   workflow preset, with the packages packaging/debian-packages names. A
#   workflow whose packages the release has no candidate for is skipped,
#   naming them; then the start-up goals of bench/startup-goals.txt. On
#   Debian 12, the default workflow once more, as root in this chroot, where
#   no user namespace can be made, for a developer whose locale is
#   translated (French).
# - a build daemon's: sbuild builds the Debian source package, made from
#   the source release, in a buildd chroot tarball (--chroot-mode=unshare),
#   runs the release's own lintian in it, and autopkgtest through the
#   unshare runner; blhc reads its log, which is kept beside this one.
# - piuparts: the package installed and purged in a minimal system, leaving
#   nothing behind, and upgraded from the previous release (NEWS names its
#   commit), built by sbuild the same way.
# Each system lives in namespaces of its own (mmdebstrap's, sbuild's,
# autopkgtest's, and a mount namespace for piuparts), so its mounts and
# processes end with it; all work in a folder under build/, which goes on
# every way out, after anything mounted there.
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
    local release readme apt=() commands=() i output
    release=$(make_user "$1")
    readme=$release/README.md
    # The README's two apt lines, as the package list gives them (the lint
    # holds the README to it), each with the command below it.
    local n line
    for n in 1 2; do
        line=$("$release/packaging/debian-packages" --readme "$n")
        grep -qxF -- "$line" "$readme" || { echo "the README does not show '$line'" >&2; exit 1; }
        apt+=("$line")
        commands+=("$(grep -A1 -xF -- "$line" "$readme" | sed -n 2p)")
    done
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
    if [ "$2" = bookworm ]; then
        translated_as_root "$home/translated" || failed+=(default-as-root-in-french)
    fi
    echo "workflows: ${#workflows[@]}, failed: ${#failed[@]} ${failed[*]}, skipped: ${#skipped[@]} ${skipped[*]}"
    [ ${#failed[@]} -eq 0 ]
}

# translated_as_root FOLDER: the default workflow, in a fresh clone in
# FOLDER, as root in this chroot, where no user namespace can be made, for a
# developer whose messages are French: the tools whose output the checks
# read translate it (readelf: "Classe:"), and cpack must become an ordinary
# user another way.
translated_as_root() {
    step "a French locale, and no user namespace"
    localedef -i fr_FR -f UTF-8 fr_FR.UTF-8
    [[ $(LANG=fr_FR.UTF-8 LANGUAGE=fr readelf -h /bin/sh) == *Classe:* ]] ||
        { echo "readelf does not speak French here: the run would not prove the C locale" >&2; return 1; }
    ! unshare --user true 2>/dev/null ||
        { echo "a user namespace can be made in this chroot: the run would not prove cpack's other way" >&2; return 1; }
    step "the default workflow as root, in French (LANG=fr_FR.UTF-8)"
    git clone -q /srv/source.bundle "$1"
    (cd "$1" && LANG=fr_FR.UTF-8 LANGUAGE=fr cmake --workflow --preset default)
}

if [ "${1:-}" = --inside ]; then
    export DEBIAN_FRONTEND=noninteractive
    case ${2:-} in
    user) inside_user "$3" "$4" ;;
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
# shellcheck source=.ci/throwaway.sh
. "$top/.ci/throwaway.sh"
throwaway_folder "$work"

tarball=${2:-}
if [ -z "$tarball" ]; then
    (cd "$top" && cmake --workflow --preset dist) >"$work/dist.log" 2>&1 || { cat "$work/dist.log" >&2; exit 2; }
    tarball=$(echo "$top"/build/dist/string-swap-demo-*.tar.gz)
fi
[ -f "$tarball" ] || { echo "debian-release.sh: no source release at $tarball" >&2; exit 2; }
cp "$tarball" "${BASH_SOURCE[0]}" "$work/"
git -C "$top" bundle create -q "$work/source.bundle" HEAD
name=$(basename "$tarball")

mirror=$(machine_mirror)
[ -n "$mirror" ] || { echo "debian-release.sh: no Debian mirror in this machine's apt sources" >&2; exit 2; }

# A testing or unstable Release on a snapshot mirror may be past its
# Valid-Until date: the check would refuse it.
# The systems are thrown away: dpkg need not sync each file it writes.
options=(--mode=unshare --aptopt='Acquire::Check-Valid-Until "false"' --aptopt='APT::Get::Assume-Yes "true"'
    --dpkgopt=force-unsafe-io
    --customize-hook="copy-in $work/$name $work/debian-release.sh $work/source.bundle /srv")
inside() {
    echo "chroot \"\$1\" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 bash /srv/debian-release.sh --inside $1 /srv/$name $suite"
}
export TMPDIR=$work

# source_package TARBALL FOLDER: the Debian source package of the source
# release TARBALL, as its own packaging/deb.sh makes it, in FOLDER; prints
# its .dsc.
source_package() {
    local tree
    tree=$(bash "$top/packaging/deb.sh" source "$1" "$2") || return 1
    (cd "$2" && dpkg-source -b "$(basename "$tree")" >&2) || return 1
    echo "$2"/*.dsc
}

# run_sbuild DSC FOLDER [OPTION...]: sbuild builds DSC in this release's
# buildd chroot (made once), into FOLDER, with the OPTIONs; its log is
# FOLDER/*.build. sbuild's own temporary folders are under $work too.
run_sbuild() {
    local dsc=$1 folder=$2
    shift 2
    if [ ! -f "$work/buildd.tar" ]; then
        system_tarball buildd "$suite" "$work/buildd.tar" "$mirror" || return 1
    fi
    mkdir -p "$folder"
    local attempt status
    for attempt in 1 2; do
        # The changelog's distribution, not the chroot's name: lintian compares them.
        SBUILD_CONFIG=$work/sbuild.conf sbuild --chroot-mode=unshare --chroot="$work/buildd.tar" \
            --dist=unstable --build-dir="$folder" --no-run-piuparts "$@" "$dsc" >"$folder/sbuild.out" 2>&1
        status=$?
        # The log sbuild keeps, NAME_VERSION_ARCH.build, a link to the last one.
        cp -L "$(ls "$folder"/string-swap-demo_*_"$(dpkg --print-architecture)".build)" "$folder/build.log" ||
            cp "$folder/sbuild.out" "$folder/build.log"
        # sbuild once failed to unpack its chroot here ("copy() failed:
        # Broken pipe"), before any build: that stage, and only that, is
        # tried again, and said so.
        if [ "$attempt" -eq 2 ] || ! grep -qx 'Fail-Stage: create-session' "$folder/build.log"; then
            break
        fi
        echo "sbuild: could not make its chroot session (Fail-Stage: create-session): once more"
    done
    return "$status"
}

# sbuild_says FOLDER FIELD VALUE: sbuild's summary gives FIELD as VALUE.
sbuild_says() {
    local got
    got=$(sed -nE "s/^$2: //p" "$1/build.log" | tail -n 1)
    echo "sbuild: $2: ${got:-none}"
    [ "$got" = "$3" ]
}

build_daemon() {
    local folder=$work/sbuild dsc status=0 lintian_options=()
    throwaway_shared_folder || return 1
    # shellcheck disable=SC2016 # perl's variable
    printf '$unshare_tmpdir_template = "%s/tmp.sbuild.XXXXXXXXXX";\n1;\n' "$throwaway_shared" >"$work/sbuild.conf"
    dsc=$(source_package "$work/$name" "$work/source") || return 1
    # Debian 12's lintian knows Policy up to 4.6.2 only, and says so of 4.7.2.
    [ "$suite" != bookworm ] || lintian_options=(--lintian-opts="--suppress-tags newer-standards-version")
    run_sbuild "$dsc" "$folder" --run-lintian "${lintian_options[@]}" \
        --run-autopkgtest --autopkgtest-root-args= \
        --autopkgtest-opts="--apt-upgrade -- unshare --tarball $work/buildd.tar" || status=1
    cp "$folder/build.log" "$top/build/debian-release/$suite-sbuild.build"
    echo "sbuild's log: build/debian-release/$suite-sbuild.build"
    sbuild_says "$folder" Status successful || status=1
    sbuild_says "$folder" Lintian pass || status=1
    sbuild_says "$folder" Autopkgtest pass || status=1
    # What the build daemon's log shows of the compile and link lines.
    blhc --all --buildd "$folder/build.log" || status=1
    return "$status"
}

# The previous release: the first version NEWS.md names after this one, and
# the commit it names for it.
previous_release() {
    awk '/^## / { n++ } n == 2 && /^## / { version = $2 } n == 2 && /^Released from commit [0-9a-f]{40}\.$/ {
        sub(/\.$/, "", $4); print version, $4; exit }' "$top/NEWS.md"
}

piuparts_tests() {
    local previous commit folder=$work/piuparts status=0 changes
    changes=$(echo "$work"/sbuild/string-swap-demo_*.changes)
    [ -f "$changes" ] || { echo "piuparts: no .changes from sbuild to test" >&2; return 1; }
    read -r previous commit < <(previous_release)
    [ -n "${commit:-}" ] || { echo "piuparts: NEWS.md names no commit for the release before this one" >&2; return 1; }
    echo "piuparts: the upgrade from $previous, built from commit $commit"
    mkdir -p "$folder/old-source"
    git -C "$top" -c tar.umask=022 archive --format=tar "--prefix=string-swap-demo-$previous/" "$commit" |
        gzip -9n >"$folder/string-swap-demo-$previous.tar.gz" || return 1
    local dsc
    dsc=$(source_package "$folder/string-swap-demo-$previous.tar.gz" "$folder/old-source") || return 1
    # The previous release as a build daemon made it, without its tests.
    run_sbuild "$dsc" "$folder/old" --profiles=nocheck --no-run-lintian ||
        { tail -n 40 "$folder/old/build.log"; return 1; }
    mkdir -p "$folder/repository"
    cp "$folder"/old/string-swap-demo_*.deb "$folder/repository/"
    (cd "$folder/repository" && apt-ftparchive packages . >Packages) || return 1
    system_tarball minbase "$suite" "$folder/base.tar.gz" "$mirror" || return 1
    # piuparts mounts /proc and more in its chroots: a mount namespace of
    # its own ends them with it. debconf from Debian 13 on leaves a scratch folder
    # of its own behind, owned by no package, which Debian 12's piuparts
    # does not yet know to pass over.
    unshare --mount --propagation private piuparts --basetgz="$folder/base.tar.gz" -d "$suite" \
        --ignore=/var/cache/debconf/tmp.ci/ \
        --mirror="$mirror main" --tmpdir="$folder" \
        --bindmount="$folder/repository" --extra-repo="deb [trusted=yes] file://$folder/repository ./" \
        --log-file="$folder/piuparts.log" "$changes" >"$folder/piuparts.out" 2>&1 || status=1
    cp "$folder/piuparts.log" "$top/build/debian-release/$suite-piuparts.log"
    local test
    for test in "Installation and purging test" "Installation, upgrade and purging tests"; do
        if grep -q "INFO: PASS: $test\.$" "$folder/piuparts.log"; then
            echo "piuparts: PASS: $test"
        else
            echo "piuparts: FAIL: $test" >&2
            status=1
        fi
    done
    # The upgrade is from the previous release, not from the new one twice.
    grep -q "Setting up string-swap-demo ($previous-" "$folder/piuparts.log" ||
        { echo "piuparts: string-swap-demo $previous was never installed: no upgrade was tested" >&2; status=1; }
    [ "$status" -eq 0 ] || tail -n 60 "$folder/piuparts.out"
    return "$status"
}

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
build_daemon || status=1
echo "### $suite: piuparts"
piuparts_tests || status=1
if [ "$status" -eq 0 ]; then
    echo "### $suite: PASS"
else
    echo "### $suite: FAILED"
fi
exit "$status"
