#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Proves one Debian release from scratch, in fresh systems that mmdebstrap
# makes from this machine's own apt mirror:
# - a user's: from empty package lists, the README's update line, its first
#   apt line and then its first command, run as an ordinary user in the
#   unpacked source release; the plain ctest there;
#   the README's second apt line and command; its third apt line and its
#   check of a download (.ci/check-signed-release.sh --judge, on the source
#   release signed here by a key of the run); then, in a git clone, every
#   workflow preset but default (the README's, above), distcheck's two (the
#   source release does not change with the suite) and the cross builds
#   that arm64's stand for (their packages only resolved), with the
#   packages packaging/workflow-packages names, as a builder whose TMPDIR
#   is set. A workflow whose packages the release has no candidate for is
#   skipped, naming them, and fails the proof unless may_skip (below) lets
#   the release skip it; then the start-up goals of bench/startup-goals.txt. On
#   Debian 12, the README's two commands once more, as root in this chroot,
#   where no user namespace can be made, in a clone under the 0700 /root at
#   a path with a space and a non-ASCII letter, for a developer whose locale
#   is translated (French).
# - a build daemon's: sbuild builds the Debian source package, made from
#   the source release, in a buildd chroot tarball (--chroot-mode=unshare),
#   and runs autopkgtest through the unshare runner; blhc reads its log,
#   which is kept beside this one. The release's own lintian is the deb
#   workflow's, in the user's system.
# - piuparts: the package installed and purged in a minimal system, leaving
#   nothing behind, and upgraded from the previous release (NEWS names its
#   commit), whose packages are built once for every suite (--previous).
# With --host-ran-workflows, on the release this machine runs, the work the
# host has done on the same toolchain is not done twice: the workflows
# (and the packages they need), and sbuild's autopkgtest, which
# .ci/check-deb.sh runs on the shipped .deb.
# What sbuild's, piuparts' and the user's logs say is judged by --judge,
# whose refusals tests/checkers.sh's prove-suite rows hold.
# Each system lives in namespaces of its own (mmdebstrap's, sbuild's,
# autopkgtest's, and a mount namespace for piuparts), so its mounts and
# processes end with it; the work, and sbuild's chroot, are in folders
# under /tmp (.ci/throwaway.sh says why), gone on every way out, after
# anything mounted there; the logs are kept in build/suites.
#
# usage: .ci/prove-suite.sh [--host-ran-workflows] SUITE TARBALL [PREVIOUS]
#          as root. SUITE: bookworm, trixie, testing, ...; TARBALL: the
#          source release (the dist workflow's); PREVIOUS: the folder of
#          the previous release's .debs (made here when not given).
#        .ci/prove-suite.sh --previous FOLDER
#          the previous release's .debs, built on this machine without
#          their tests, into FOLDER.
#        .ci/prove-suite.sh --judge [--host-ran-workflows] SUITE FOLDER PREVIOUS
#          the logs a proof of SUITE kept in FOLDER (build/suites) judged,
#          PREVIOUS the version piuparts upgrades from.
# exit status: 0 the release passed, 1 it did not, 2 misuse or no system.
set -euo pipefail

# The workflows each suite, by the name this script is given, may skip for
# want of packages: any other skip fails the proof. Debian's archive moves
# by itself: a listed workflow that runs after all is only noted.
declare -A may_skip=(
    # testing has no wine (nor wine32, wine64), which runs both Windows
    # builds' tests.
    [testing]="windows-x86 windows-x86-wow64"
)

# ---- inside a system made by mmdebstrap, as its root -------------------------
user_id=1000
home=/home/builder

as_user() {
    setpriv --reuid=$user_id --regid=$user_id --clear-groups \
        env -i HOME=$home USER=builder PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin LANG=C.UTF-8 TMPDIR=/tmp \
        ${CI_SLOTS:+CI_SLOTS=$CI_SLOTS} bash -euo pipefail -c "$1"
}

# as_typed LINE: LINE as a user's shell runs it, without -e or pipefail,
# judged by its status alone; for as_user, or as root.
as_typed() {
    printf 'bash -c %q' "$1"
}

# Each step with the seconds since this script began.
step() { echo "=== [$SECONDS s] $*"; }

# make_user TARBALL: an ordinary user, and the source release unpacked in its
# home; prints the release's folder.
make_user() {
    echo "builder:x:$user_id:$user_id:builder:$home:/bin/bash" >>/etc/passwd
    echo "builder:x:$user_id:" >>/etc/group
    mkdir -p $home
    chown $user_id:$user_id $home
    # Unpacked by the README's own line, where the user downloaded it
    # beside the release's other archives.
    local unpack version
    version=$(basename "$1" .tar.gz) && version=${version#string-swap-demo-}
    # shellcheck source=packaging/lib.sh
    . <(tar -xzOf "$1" --wildcards '*/packaging/lib.sh')
    # shellcheck disable=SC2016 # backquotes, not commands
    unpack=$(readme_line <(tar -xzOf "$1" --wildcards '*/README.md') '`tar -xzf string-swap-demo-[^`]*`') || exit 1
    install -o $user_id -g $user_id -m 0644 "$1" $home/
    install -o $user_id -g $user_id -m 0644 /dev/null "$home/string-swap-demo-$version-Linux-$(uname -m).tar.gz"
    unpack=${unpack//VERSION/$version}
    as_user "cd && $(as_typed "$unpack")" >&2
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

# may_skip_on SUITE WORKFLOW: may_skip lets SUITE skip WORKFLOW.
may_skip_on() {
    [[ " ${may_skip[$1]:-} " == *" $2 "* ]]
}

inside_user() {
    local release readme apt=() commands=() i output
    release=$(make_user "$1")
    readme=$release/README.md
    # The README's two apt lines, as the package list gives them (the lint
    # holds the README to it), each with the command below it.
    local n line
    for n in 1 2; do
        line=$("$release/packaging/workflow-packages" --readme "$n")
        # unexercised: inside a new system of the suite, which only a whole proof makes
        grep -qxF -- "$line" "$readme" || { echo "the README does not show '$line'" >&2; exit 1; }
        apt+=("$line")
        commands+=("$(grep -A1 -xF -- "$line" "$readme" | sed -n 2p)")
    done
    # As on a system whose package lists were never fetched: the README's
    # own update line fetches them.
    rm -rf /var/lib/apt/lists/* /var/cache/apt/*.bin
    ! apt-cache show cmake >/dev/null 2>&1 ||
        # unexercised: inside a new system of the suite, which only a whole proof makes
        { echo "apt still knows cmake with no package lists: the README's update line is not proved" >&2; exit 1; }
    while read -r update; do
        step "README, as root: $update"
        eval "$(as_typed "${update#sudo }")"
    done < <(grep -E '^sudo apt-get update$' "$readme")
    for i in 0 1; do
        step "README, as root: ${apt[i]}"
        eval "$(as_typed "${apt[i]#sudo }")"
        step "README, as builder in $release: ${commands[i]}"
        output=$(as_user "cd '$release' && $(as_typed "${commands[i]}")") || { echo "$output"; exit 1; }
        echo "$output"
        if [ "$i" -eq 0 ]; then
            # shellcheck source=tests/expected-output.sh
            . "$release/tests/expected-output.sh"
            [ "$(tail -n 2 <<<"$output")" = "$(printf '%s\n' "${expected_lines[@]}")" ] ||
                # unexercised: inside a new system of the suite, which only a whole proof makes
                { echo "the README's first command did not end with the two lines" >&2; exit 1; }
            step "the plain build's tests, with only the README's first line installed"
            as_user "cd '$release' && ctest --test-dir build --output-on-failure"
        fi
    done
    # The README's check of a download, with its own apt line, on a
    # release signed by a key of this run (made on the host).
    line=$("$release/packaging/workflow-packages" --readme 3)
    # unexercised: inside a new system of the suite, which only a whole proof makes
    grep -qxF -- "$line" "$readme" || { echo "the README does not show '$line'" >&2; exit 1; }
    step "README, as root: $line"
    eval "$(as_typed "${line#sudo }")"
    step "README, as builder: its check of a download, signed, forged and altered"
    as_user "bash '$release/.ci/check-signed-release.sh' --judge /srv/signed"

    local source=$home/source workflow package missing=() available=() skipped=() failed=() runnable=()
    if [ "$3" = yes ]; then
        # The host ran them, on this same release's toolchain; the run as
        # root below needs the default workflow's packages and git.
        workflows=()
        echo "workflows: run by the host, on this release's own toolchain"
        mapfile -t available < <("$release/packaging/workflow-packages" default)
        apt-get install --no-install-recommends git "${available[@]}"
    else
        step "the workflows' packages"
        mapfile -t workflows < <(as_user "cd '$release' && cmake --list-presets=workflow" | sed -nE 's/^ +"([^"]+)".*/\1/p')
        # Not run here: default, which the README's second command ran above;
        # distcheck's two, since the source release is the same on every
        # suite; and the cross builds but the first cross row's of
        # cmake/architectures.txt, which stand for the others, whose packages
        # are only resolved. The host, Debian 12, runs them all, and builds
        # the release.
        local elsewhere=() resolved=() here first
        first=$("$release/packaging/architecture" DEBIAN | grep -vx -m 1 amd64)
        for workflow in "${workflows[@]}"; do
            case $workflow in
            default | distcheck | distcheck-presets) elsewhere+=("$workflow") && continue ;;
            "linux-$first" | "deb-$first") here=yes ;;
            linux-* | deb-*) here=no && elsewhere+=("$workflow") ;;
            *) here=yes ;;
            esac
            missing=()
            for package in $("$release/packaging/workflow-packages" "$workflow"); do
                if ! has_candidate "$package"; then
                    missing+=("$package")
                elif [ "$here" = yes ]; then
                    available+=("$package")
                else
                    resolved+=("$package")
                fi
            done
            if [ ${#missing[@]} -gt 0 ]; then
                # The judge holds it to may_skip.
                echo "SKIP: workflow $workflow: this release has no ${missing[*]}"
                skipped+=("$workflow")
            else
                ! may_skip_on "$2" "$workflow" ||
                    echo "note: workflow $workflow runs on $2 now: take it off .ci/prove-suite.sh's may_skip"
                [ "$here" = no ] || runnable+=("$workflow")
            fi
        done
        echo "workflows run elsewhere: ${elsewhere[*]}"
        step "the packages of the cross builds that arm64's stand for, resolved"
        apt-get install --simulate --no-install-recommends "${resolved[@]}" >/dev/null
        mapfile -t available < <(printf '%s\n' "${available[@]}" | sort -u)
        echo "workflows: ${workflows[*]}"
        echo "installing: ${available[*]}"
        apt-get install --no-install-recommends "${available[@]}"
        (cd "$release" && apt-get build-dep ./packaging)
        versions

        as_user "git clone -q /srv/source.bundle '$source'"
        as_user "cd '$source' && .ci/workflows.sh ${runnable[*]}" ||
            failed+=(workflows)
        # The start-up goals, each preset's on this release's own toolchain,
        # and its row of docs/benchmarks.md where that names this toolchain.
        local preset goal goal_printf figures line program
        while read -r preset goal goal_printf; do
            program=$source/build/$preset/string-swap-demo
            [ "$preset" != default ] || program=$release/build/default/string-swap-demo
            # A workflow this release cannot run said so above.
            [ -x "$program" ] || continue
            step "start-up instructions of $preset"
            figures=$(as_user "cd '$source' && bench/startup.sh --check docs/benchmarks.md '$program' $goal $goal_printf" 2>&1) ||
                failed+=("startup-$preset")
            while IFS= read -r line; do echo "startup $preset: $line"; done <<<"$figures"
        done < <(grep -v '^#' "$source/bench/startup-goals.txt")
    fi
    if [ "$2" = bookworm ]; then
        as_root_in_a_container "/root/a b é/string-swap-demo" "${commands[@]}" || failed+=(readme-as-root-in-a-container)
    fi
    [ "$3" = yes ] || echo "workflows: ${#workflows[@]}, run here: ${#runnable[@]}, failed: ${#failed[@]} ${failed[*]}, skipped: ${#skipped[@]} ${skipped[*]}"
    [ ${#failed[@]} -eq 0 ]
}

# as_root_in_a_container FOLDER COMMAND...: the README's COMMANDs, in a
# fresh clone in FOLDER, a path with a space and a non-ASCII letter under
# the 0700 /root, as root in this chroot, where no user namespace can be
# made (a container's case), for a developer whose messages are French:
# the tools whose output the checks read translate it (readelf: "Classe:").
# They end in the packed tarball, which its .sha256 vouches for.
as_root_in_a_container() {
    local folder=$1 command
    shift
    step "as root in a container: no user namespace, a 0700 /root, a French locale"
    localedef -i fr_FR -f UTF-8 fr_FR.UTF-8
    [[ $(LANG=fr_FR.UTF-8 LANGUAGE=fr readelf -h /bin/sh) == *Classe:* ]] ||
        # unexercised: a condition of the chroot that the proof makes, not of the release
        { echo "readelf does not speak French here: the run would not prove the C locale" >&2; return 1; }
    ! unshare --user true 2>/dev/null ||
        # unexercised: a condition of the chroot that the proof makes, not of the release
        { echo "a user namespace can be made in this chroot: the run would not be a container's" >&2; return 1; }
    # unexercised: a condition of the chroot that the proof makes, not of the release
    [ "$(stat -c %a /root)" = 700 ] || { echo "/root is not 0700 here" >&2; return 1; }
    git clone -q /srv/source.bundle "$folder" || return 1
    for command in "$@"; do
        step "README, as root in $folder, in French: $command"
        (cd "$folder" && LANG=fr_FR.UTF-8 LANGUAGE=fr bash -c "$command") || return 1
    done
    (cd "$folder"/build/default && sha256sum -c string-swap-demo-*-Linux-"$(uname -m)".tar.gz.sha256) || return 1
}

if [ "${1:-}" = --inside ]; then
    export DEBIAN_FRONTEND=noninteractive
    case ${2:-} in
    user) inside_user "$3" "$4" "$5" ;;
    *) exit 2 ;;
    esac
    exit
fi

# ---- on the host ---------------------------------------------------------------
usage() {
    echo "usage: .ci/prove-suite.sh [--host-ran-workflows] SUITE TARBALL [PREVIOUS] | .ci/prove-suite.sh --previous FOLDER | .ci/prove-suite.sh --judge [--host-ran-workflows] SUITE FOLDER PREVIOUS" >&2
    exit 2
}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=.ci/throwaway.sh
. "$top/.ci/throwaway.sh"

# sbuild_says LOG FIELD VALUE: sbuild's summary in LOG gives FIELD as VALUE.
sbuild_says() {
    local got
    got=$(sed -n "s/^$2: //p" "$1" | tail -n 1)
    if [ "$got" = "$3" ]; then
        echo "sbuild: $2: $got"
    else
        fail "sbuild's summary gives $2: ${got:-nothing}, not $3"
    fi
}

# judge SUITE FOLDER PREVIOUS: the logs of SUITE's proof kept in FOLDER say
# that the release passed: sbuild's summary, piuparts' two tests (the
# upgrade from PREVIOUS), and the workflows the user's system skipped.
judge() {
    local suite=$1 folder=$2 previous=$3 test workflow
    sbuild_says "$folder/$suite-sbuild.build" Status successful
    if [ "$host_ran_workflows" = yes ]; then
        echo "sbuild: autopkgtest: on this machine's own release, .ci/check-deb.sh's judges the shipped .deb"
    else
        sbuild_says "$folder/$suite-sbuild.build" Autopkgtest pass
    fi
    for test in "Installation and purging test" "Installation, upgrade and purging tests"; do
        if grep -q "INFO: PASS: $test\.\$" "$folder/$suite-piuparts.log"; then
            echo "piuparts: PASS: $test"
        else
            fail "piuparts did not pass its $test"
        fi
    done
    # The upgrade is from the previous release, not from the new one twice.
    grep -q "Setting up string-swap-demo ($previous-" "$folder/$suite-piuparts.log" ||
        fail "piuparts never installed string-swap-demo $previous: no upgrade was tested"
    while read -r workflow; do
        may_skip_on "$suite" "$workflow" ||
            fail "workflow $workflow skips on $suite, and .ci/prove-suite.sh's may_skip does not let it"
    done < <(sed -n 's/^SKIP: workflow \([^:]*\): .*/\1/p' "$folder/$suite-user.log")
    [ "$failures" -eq 0 ]
}

host_ran_workflows=no
if [ "${1:-}" = --judge ]; then
    shift
    if [ "${1:-}" = --host-ran-workflows ]; then
        host_ran_workflows=yes
        shift
    fi
    { [ $# -eq 3 ] && [ -d "$2" ]; } || usage
    judge "$@" || exit 1
    exit 0
fi

# source_package TARBALL FOLDER: the Debian source package of the source
# release TARBALL, as its own packaging/deb.sh makes it, in FOLDER; prints
# its .dsc.
source_package() {
    local tree
    tree=$(bash "$top/packaging/deb.sh" source "$1" "$2") || return 1
    (cd "$2" && dpkg-source -b "$(basename "$tree")" >&2) || return 1
    echo "$2"/*.dsc
}

# The previous release: the first version NEWS.md names after this one, and
# the commit it names for it.
previous_release() {
    # No {40}: mawk, Debian's default awk, has no intervals.
    awk '/^## / { n++; version = $2 } n == 2 && /^Released from commit [0-9a-f]+\.$/ {
        sub(/\.$/, "", $4); if (length($4) == 40) print version, $4; exit }' "$top/NEWS.md"
}

# previous_packages FOLDER: the previous release's .debs in FOLDER, built
# once here, without their tests, for every suite's upgrade test.
previous_packages() {
    local folder=$1 previous commit
    # No line to read is no commit: said below.
    read -r previous commit < <(previous_release) || true
    [ -n "${commit:-}" ] || { echo "NEWS.md names no commit for the release before this one" >&2; return 1; }
    echo "the previous release, $previous, from commit $commit"
    rm -rf "$folder"
    mkdir -p "$folder/source"
    git -C "$top" -c tar.umask=022 archive --format=tar "--prefix=string-swap-demo-$previous/" "$commit" |
        gzip -9n >"$folder/source/string-swap-demo-$previous.tar.gz" || return 1
    DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck \
        bash "$top/packaging/deb.sh" build "$folder/source/string-swap-demo-$previous.tar.gz" "$folder/source" ||
        return 1
    mv "$folder"/source/string-swap-demo*_"$previous"-*.deb "$folder/"
    rm -rf "$folder/source"
    echo "$previous" >"$folder/version"
}

if [ "${1:-}" = --previous ]; then
    [ $# -eq 2 ] || usage
    previous_packages "$2"
    exit
fi
[ "$(id -u)" -eq 0 ] || { echo "prove-suite.sh: mmdebstrap's systems need root" >&2; exit 2; }

if [ "${1:-}" = --host-ran-workflows ]; then
    host_ran_workflows=yes
    shift
fi
{ [ $# -eq 2 ] || [ $# -eq 3 ]; } || usage
command -v mmdebstrap >/dev/null || { echo "prove-suite.sh: mmdebstrap is not installed" >&2; exit 2; }
suite=$1
tarball=$2
[ -f "$tarball" ] || { echo "prove-suite.sh: no source release at $tarball" >&2; exit 2; }
tarball=$(cd "$(dirname "$tarball")" && pwd)/$(basename "$tarball")
previous_debs=${3:-}
[ -z "$previous_debs" ] || previous_debs=$(cd "$previous_debs" && pwd)
throwaway_folder "$suite"
work=$throwaway
mkdir -p "$top/build/suites"
if [ -z "$previous_debs" ]; then
    previous_debs=$work/previous
    previous_packages "$previous_debs" >"$work/previous.log" 2>&1 || { cat "$work/previous.log" >&2; exit 2; }
fi
cp "$tarball" "${BASH_SOURCE[0]}" "$work/"
# A release of the source alone, signed by a key of this run, and its
# forgeries, for the README's check of a download.
bash "$top/.ci/check-signed-release.sh" --make "$work/signed" "$tarball" >"$work/signed.log" 2>&1 ||
    { cat "$work/signed.log" >&2; exit 2; }
git -C "$top" bundle create -q "$work/source.bundle" HEAD
name=$(basename "$tarball")

mirror=$(machine_mirror)
[ -n "$mirror" ] || { echo "prove-suite.sh: no Debian mirror in this machine's apt sources" >&2; exit 2; }

# A testing or unstable Release on a snapshot mirror may be past its
# Valid-Until date: the check would refuse it.
# The systems are thrown away: dpkg need not sync each file it writes.
options=(--mode=unshare --aptopt='Acquire::Check-Valid-Until "false"' --aptopt='APT::Get::Assume-Yes "true"'
    --dpkgopt=force-unsafe-io
    --customize-hook="copy-in $work/$name $work/prove-suite.sh $work/source.bundle $work/signed /srv")
# CI's slots (.ci/slot), which the workflows inside take too, read-only.
slots_inside="" slots_out=()
if [ -n "${CI_SLOTS:-}" ]; then
    slots_inside=CI_SLOTS=/srv/slots
    # shellcheck disable=SC2016 # the hooks' own $1, the system's folder
    options+=(--setup-hook='mkdir -p "$1/srv/slots"' --setup-hook="mount -o ro,bind '$CI_SLOTS' \"\$1/srv/slots\"")
    # shellcheck disable=SC2016
    slots_out=(--customize-hook='umount "$1/srv/slots"')
fi
inside() {
    echo "chroot \"\$1\" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 $slots_inside bash /srv/prove-suite.sh --inside $1 /srv/$name $suite $host_ran_workflows"
}
export TMPDIR=$work

# run_sbuild DSC FOLDER [OPTION...]: sbuild builds DSC in this release's
# buildd chroot (made once), into FOLDER, with the OPTIONs; its log is
# FOLDER/*.build. sbuild unpacks the chroot under $throwaway_shared.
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
        SBUILD_CONFIG=$work/sbuild.conf "$top/.ci/slot" sbuild --chroot-mode=unshare --chroot="$work/buildd.tar" \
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

build_daemon() {
    local folder=$work/sbuild dsc status=0
    throwaway_shared_folder || return 1
    # shellcheck disable=SC2016 # perl's variable
    printf '$unshare_tmpdir_template = "%s/tmp.sbuild.XXXXXXXXXX";\n1;\n' "$throwaway_shared" >"$work/sbuild.conf"
    dsc=$(source_package "$work/$name" "$work/source") || return 1
    # lintian is the deb workflow's, with this release's lintian, in the
    # user's system (or the host's, on its own release), which fails on its
    # warnings too; autopkgtest is .ci/check-deb.sh's on the host's release.
    local judges=(--no-run-lintian --run-autopkgtest --autopkgtest-root-args=
        --autopkgtest-opts="--apt-upgrade -- unshare --tarball $work/buildd.tar")
    [ "$host_ran_workflows" = no ] || judges=(--no-run-lintian --no-run-autopkgtest)
    run_sbuild "$dsc" "$folder" "${judges[@]}" || status=1
    cp "$folder/build.log" "$top/build/suites/$suite-sbuild.build"
    echo "sbuild's log: build/suites/$suite-sbuild.build"
    # What the build daemon's log shows of the compile and link lines.
    blhc --all --buildd "$folder/build.log" || status=1
    return "$status"
}

piuparts_tests() {
    local previous folder=$work/piuparts status=0 changes
    changes=$(echo "$work"/sbuild/string-swap-demo_*.changes)
    # unexercised: only where sbuild failed, which the judge finds in its log
    [ -f "$changes" ] || { echo "piuparts: no .changes from sbuild to test" >&2; return 1; }
    previous=$(cat "$previous_debs/version") || return 1
    echo "piuparts: the upgrade from $previous"
    mkdir -p "$folder/repository"
    cp "$previous_debs"/string-swap-demo_*.deb "$folder/repository/"
    (cd "$folder/repository" && apt-ftparchive packages . >Packages) || return 1
    system_tarball minbase "$suite" "$folder/base.tar.gz" "$mirror" || return 1
    # piuparts mounts /proc and more in its chroots: a mount namespace of
    # its own ends them with it. debconf from Debian 13 on leaves a scratch folder
    # of its own behind, owned by no package, which Debian 12's piuparts
    # does not yet know to pass over.
    "$top/.ci/slot" unshare --mount --propagation private piuparts --basetgz="$folder/base.tar.gz" -d "$suite" \
        --ignore=/var/cache/debconf/tmp.ci/ \
        --mirror="$mirror main" --tmpdir="$folder" \
        --bindmount="$folder/repository" --extra-repo="deb [trusted=yes] file://$folder/repository ./" \
        --log-file="$folder/piuparts.log" "$changes" >"$folder/piuparts.out" 2>&1 || status=1
    cp "$folder/piuparts.log" "$top/build/suites/$suite-piuparts.log"
    [ "$status" -eq 0 ] || tail -n 60 "$folder/piuparts.out"
    return "$status"
}

status=0
# This machine's architecture, and those of the packages the list names as
# PACKAGE:ARCH.
arches=$(dpkg --print-architecture)
for arch in $("$top/packaging/workflow-packages" --architectures); do
    arches+=,$arch
done
# The user's system beside the build daemon's and piuparts, which need
# nothing of it; its log follows theirs.
mmdebstrap "${options[@]}" --variant=minbase --architectures="$arches" \
    --customize-hook="$(inside user)" "${slots_out[@]}" "$suite" /dev/null "$mirror" >"$work/user.log" 2>&1 &
user=$!
echo "### $suite: a build daemon's system"
build_daemon || status=1
echo "### $suite: piuparts"
piuparts_tests || status=1
echo "### $suite: a user's system"
wait "$user" || status=1
cat "$work/user.log"
cp "$work/user.log" "$top/build/suites/$suite-user.log"
echo "### $suite: the logs judged"
judge "$suite" "$top/build/suites" "$(cat "$previous_debs/version")" || status=1
times >"$work/times"
echo "processor time of the $suite proof: $(awk 'NR == 2' "$work/times")"
if [ "$status" -eq 0 ]; then
    echo "### $suite: PASS"
else
    echo "### $suite: FAILED"
fi
exit "$status"
