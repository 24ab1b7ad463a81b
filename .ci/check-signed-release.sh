#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A release checked as its downloader checks it: the README's lines for a
# download, run as a user's shell runs them (no -e, no pipefail) and judged
# by their status and output, in a folder that holds the whole release.
# With keys made for the run, a clone's KEYS holds the releaser's key:
# - signed: the release as packaging/sign-release signs it. The README's
#   line must pass, print that key's fingerprint and check every file.
# - forged: one artefact changed by a byte, its SHA256SUMS written anew and
#   signed by another key, which lies wherever a download can put a key
#   (KEYS and the old key file in the folder, KEYS in the unpacked source);
#   and altered: SHA256SUMS changed by a byte under the releaser's
#   signature. The README's line must fail, with sqv's own line.
# Then, in the signed folder, the README's lines that pick one download
# each (the source's unpack, the .deb's install, the archive's install and
# removal) must find exactly the user's file; the archive's install and
# removal run, under a private /usr/local, and must leave it as it was.
# sign-release's refusals are tests/checkers.sh's sign rows. The gpg-agents
# it starts, and its folder, go on every way out.
#
# usage: .ci/check-signed-release.sh
#          all of it, on the release packaging/check-artefacts --release
#          gathers from build/ (after the workflows, from the clone's root)
#        .ci/check-signed-release.sh --make FOLDER ARTEFACT...
#          the three folders and the clone's KEYS, made in FOLDER (new) of
#          the ARTEFACTs, which needs gpg
#        .ci/check-signed-release.sh --judge FOLDER
#          the README's verification, judged in FOLDER as --make left it,
#          which needs only what the README installs
# exit status: 0 as it must, 1 not, 2 misuse or no artefacts.
set -uo pipefail
export LC_ALL=C
usage() {
    echo "usage: .ci/check-signed-release.sh | .ci/check-signed-release.sh --make FOLDER ARTEFACT... | .ci/check-signed-release.sh --judge FOLDER" >&2
    exit 2
}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd) || exit 2
readme=$top/README.md
# shellcheck source=packaging/lib.sh
. "$top/packaging/lib.sh" || exit 2
exit_on_signals

# make_cases FOLDER ARTEFACT...: FOLDER/clone/KEYS, FOLDER/signed, forged and
# altered, and FOLDER/fingerprint, the releaser's.
make_cases() {
    local folder=$1 name homes first
    shift
    mkdir "$folder" "$folder/clone" "$folder/signed" || exit 2
    # gpg-agent's socket path must be short: not under the build folder.
    homes=$(mktemp -d /tmp/string-swap-demo-sign.XXXXXXXX) || exit 2
    # shellcheck disable=SC2064,SC2154 # the folder made above; the loop's own home
    trap "for home in '$homes'/*; do gpgconf --homedir \"\$home\" --kill all 2>/dev/null; done; rm -rf '$homes'" EXIT
    for name in releaser other; do
        mkdir -m 0700 "$homes/$name" || exit 2
        GNUPGHOME=$homes/$name gpg --batch --quiet --passphrase '' \
            --quick-generate-key "string-swap-demo CI $name <ci@string-swap-demo.invalid>" ed25519 sign never ||
            { echo "gpg cannot make a key" >&2; exit 2; }
    done
    # keys NAME: a KEYS file of NAME's key, as HACKING's release steps add one.
    keys() {
        GNUPGHOME=$homes/$1 gpg --batch --quiet --fingerprint 2>/dev/null && GNUPGHOME=$homes/$1 gpg --batch --armor --export
    }
    keys releaser >"$folder/clone/KEYS" || exit 2
    GNUPGHOME=$homes/releaser gpg --batch --with-colons --fingerprint | awk -F: '$1 == "fpr" { print $10; exit }' \
        >"$folder/fingerprint" || exit 2
    for name in "$@"; do
        cp "$name" "$folder/signed/" || exit 2
        write_sha256 "$folder/signed/$(basename "$name")" || exit 2
    done
    GNUPGHOME=$homes/releaser "$top/packaging/sign-release" "$folder/signed" >/dev/null ||
        # unexercised: --make's, whose failure checkers.sh takes for a fixture it cannot make
        fail "sign-release did not sign the release"
    cp -a "$folder/signed" "$folder/forged" && cp -a "$folder/signed" "$folder/altered" || exit 2
    first=$(head -n 1 "$folder/signed/SHA256SUMS" | sed 's/^[0-9a-f]*  //')
    # flip FILE: FILE with its first byte changed.
    flip() {
        printf '%s' "$([ "$(head -c 1 "$1")" = 0 ] && echo 1 || echo 0)" | dd of="$1" bs=1 count=1 conv=notrunc status=none
    }
    flip "$folder/forged/$first"
    rm "$folder/forged/SHA256SUMS" && write_sha256 "$folder/forged/$first" || exit 2
    GNUPGHOME=$homes/other "$top/packaging/sign-release" "$folder/forged" >/dev/null ||
        # unexercised: --make's, whose failure checkers.sh takes for a fixture it cannot make
        fail "sign-release did not sign the forged release"
    for name in KEYS string-swap-demo-release-key.gpg "string-swap-demo-$("$top/packaging/version")/KEYS"; do
        mkdir -p "$(dirname "$folder/forged/$name")" && keys other >"$folder/forged/$name" || exit 2
    done
    flip "$folder/altered/SHA256SUMS"
    chmod -R a+rX "$folder"
}

# judge_cases FOLDER: the README's line in each of FOLDER's three folders.
judge_cases() {
    local folder=$1 line out kind listed file
    command -v sqv >/dev/null || { echo "sqv is not installed: the README's line cannot run (Debian package sqv)" >&2; exit 2; }
    line=$(readme_line "$readme" '^sqv --keyring CLONE/KEYS .*') || exit 2
    line=${line//CLONE\/KEYS/\"\$clone\/KEYS\"}
    out=$(mktemp) || exit 2
    # shellcheck disable=SC2064 # the file made above
    trap "rm -f '$out'" EXIT
    for kind in signed forged altered; do
        (cd "$folder/$kind" && clone=$folder/clone bash -c "$line") >"$out" 2>&1
        status=$?
        case $kind in
        signed)
            listed=$(wc -l <"$folder/signed/SHA256SUMS")
            [ "$status" -eq 0 ] || fail "the README's line refuses a release signed by the key in KEYS: $(tr '\n' ' ' <"$out")"
            grep -qxF "$(cat "$folder/fingerprint")" "$out" || fail "the README's line does not print the fingerprint of the key that signed"
            [ "$(grep -c ': OK$' "$out")" -eq "$listed" ] || fail "the README's line checked not every one of the $listed files listed"
            for file in "$folder/signed"/*; do
                case $file in *.sha256 | */SHA256SUMS | */SHA256SUMS.asc) continue ;; esac
                grep -qxF "$(basename "$file")" <<<"$(sed 's/^[0-9a-f]*  //' "$folder/signed/SHA256SUMS")" ||
                    fail "SHA256SUMS does not list $(basename "$file")"
            done
            ;;
        forged | altered)
            [ "$status" -ne 0 ] || fail "the README's line passes the $kind release"
            ! grep -q ': OK$' "$out" || fail "the README's line went on to check the files of the $kind release"
            ;;
        esac
        echo "$kind: the README's line exits $status: $(head -n 1 "$out"), $(wc -l <"$out") lines"
    done
}

if [ "${1:-}" = --make ]; then
    [ $# -ge 3 ] || usage
    make_cases "$2" "${@:3}"
    [ "$failures" -eq 0 ]
    exit
elif [ "${1:-}" = --judge ]; then
    { [ $# -eq 2 ] && [ -d "$2" ]; } || usage
    judge_cases "$(cd "$2" && pwd)"
    [ "$failures" -eq 0 ]
    exit
fi
[ $# -eq 0 ] || usage
cd "$top" || exit 2
work=$(mktemp -d "$top/build/check-signed-release.XXXXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
"$top/packaging/check-artefacts" --release build "$work/release" || exit 2
(bash "$0" --make "$work/cases" "$work"/release/*) || exit 1
(bash "$0" --judge "$work/cases") || failures=$((failures + 1))

# The lines that pick one download: each in the signed folder, VERSION the
# project's, with the whole release beside it and an older source release.
version=$(packaging/version) || exit 2
downloads=$work/cases/signed
cp "$downloads/string-swap-demo-$version.tar.gz" "$downloads/string-swap-demo-0.9.0.tar.gz" || exit 2
# download PATTERN: the README's line (or a table's quoted command) that matches PATTERN, VERSION filled in.
download() {
    local line
    line=$(readme_line "$readme" "$1") || exit 2
    echo "${line//VERSION/$version}"
}
# shellcheck disable=SC2016 # backquotes, not commands
unpack=$(download '`tar -xzf string-swap-demo-[^`]*`')
(cd "$downloads" && bash -c "$unpack && test -f CMakeLists.txt") >"$work/out" 2>&1 ||
    # unexercised: the full mode's, on a release gathered from every workflow
    fail "the README's unpack line, in a folder of the whole release: $(tr '\n' ' ' <"$work/out")"
# shellcheck disable=SC2016 # backquotes, not commands
deb=$(download '`sudo apt install \./string-swap-demo_[^`]*`')
# Simulated: it shows what apt would install, and installs nothing here.
(cd "$downloads" && bash -c "${deb/sudo apt install/apt-get install --simulate}") >"$work/out" 2>&1
grep -qE "^Inst string-swap-demo \($version-1 " "$work/out" ||
    # unexercised: the full mode's, on a release gathered from every workflow
    fail "the README's .deb line, in a folder of the whole release: $(grep -E '^(E|Inst)' "$work/out" | tr '\n' ' ')"
# The archive's install line, and its removal line.
install=$(download '^sudo tar -xzf string-swap-demo-.*-C /usr/local$')
remove=$(download '^tar -tzf string-swap-demo-.* sudo rmdir /usr/local/.*')
# shellcheck source=tests/expected-output.sh
. tests/expected-output.sh
# A private /usr/local, with this machine's folders and links, for the
# install and the removal, each as the README gives it: what is left that
# was not there is the empty folders that the README says stay.
namespace=(unshare --mount --propagation private)
[ "$(id -u)" -eq 0 ] || namespace=(unshare --map-root-user --mount --propagation private)
# shellcheck disable=SC2016 # the inner shell's
"${namespace[@]}" bash -c '
    skeleton=$(cd /usr/local && find . -mindepth 1 \( -type d -printf "d %p\n" -o -type l -printf "l %p %l\n" \) | sort)
    mount -t tmpfs tmpfs /usr/local || exit 2
    while read -r kind path target; do
        if [ "$kind" = d ]; then mkdir -p "/usr/local/$path"; else ln -s "$target" "/usr/local/$path"; fi
    done <<<"$skeleton"
    cd "$1" || exit 2
    bash -c "${2//sudo /}" || { echo "the install line failed"; exit 1; }
    [ "$(/usr/local/bin/string-swap-demo)" = "$4" ] || { echo "the installed program does not print the two lines"; exit 1; }
    bash -c "${3//sudo /}" || { echo "the removal line failed"; exit 1; }
    left=$(cd /usr/local && find . -mindepth 1 ! -empty -type d -printf "d %p\n" -o -type d -o -type l -printf "l %p %l\n" -o -printf "f %p\n" | sort)
    kept=$(grep -vxF -f <(echo "$skeleton") <<<"$left")
    [ -z "$kept" ] || { echo "the removal leaves in /usr/local:" $kept; exit 1; }
' check-signed-release "$downloads" "$install" "$remove" "$(printf '%s\n' "${expected_lines[@]}")" >"$work/out" 2>&1 ||
    # unexercised: the full mode's, on a release gathered from every workflow
    fail "the README's archive lines: $(tr '\n' ' ' <"$work/out")"
[ "$failures" -eq 0 ] || exit 1
echo "checked as the README checks a download: signed, forged and altered; each download line picks its one file; the archive's install and removal leave /usr/local as it was"
