#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Signs the workflows' release artefacts as a releaser does
# (packaging/sign-release), with a key made for this run in a GNUPGHOME of
# its own, and checks them as the README's line checks a download, with
# the exported key alone. A changed byte of SHA256SUMS and a key that did
# not sign it must each fail that line (sign-release's refusals are
# tests/checkers.sh's sign rows). The gpg-agent it starts, and its folder,
# go on every way out.
#
# usage: .ci/check-signed-release.sh
#   after the workflows, from the clone's root: the artefacts are those
#   packaging/check-artefacts --release gathers from build/.
# exit status: 0 as it must, 1 not, 2 misuse or no artefacts.
set -uo pipefail
export LC_ALL=C
[ $# -eq 0 ] || { echo "usage: .ci/check-signed-release.sh" >&2; exit 2; }
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 2
command -v gpg >/dev/null || { echo "gpg is not installed (Debian package gnupg)" >&2; exit 2; }
# gpg-agent's socket path must be short: not under the build folder.
work=$(mktemp -d /tmp/string-swap-demo-sign.XXXXXXXX) || exit 2
cleanup() {
    local home
    for home in "$work"/gnupg-*; do gpgconf --homedir "$home" --kill all 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# key NAME: a new signing key, without a passphrase, in its own GNUPGHOME.
key() {
    mkdir -m 0700 "$work/gnupg-$1" || exit 2
    GNUPGHOME=$work/gnupg-$1 gpg --batch --quiet --passphrase '' \
        --quick-generate-key "string-swap-demo CI $1 <ci@string-swap-demo.invalid>" ed25519 sign never ||
        { echo "gpg cannot make a key" >&2; exit 2; }
}
key releaser
key other

release=$work/release
packaging/check-artefacts --release build "$release" || exit 2
GNUPGHOME=$work/gnupg-releaser packaging/sign-release "$release" || fail "sign-release did not sign the release"

# The README's line, as it stands, in the release folder, the key under
# the name it gives.
line=$(grep -E '^gpgv --keyring ' README.md) || { echo "README.md shows no gpgv line" >&2; exit 1; }
keyring=${line#gpgv --keyring }
keyring=$(basename "${keyring%% *}")
readme_line() {
    (cd "$release" && bash -euc "$line") >"$work/out" 2>&1
}
# export KEY: the key the README's line reads, as a release publishes it.
export_key() {
    GNUPGHOME=$work/gnupg-$1 gpg --batch --export >"$release/$keyring" || exit 2
}
export_key releaser
readme_line || { cat "$work/out" >&2; fail "the README's line refuses a release signed by its key"; }
listed=$(wc -l <"$release/SHA256SUMS")
[ "$(grep -c ': OK$' "$work/out")" -eq "$listed" ] || fail "sha256sum checked not every one of the $listed artefacts listed"
for artefact in "$release"/*; do
    case $artefact in *.sha256 | */SHA256SUMS | */SHA256SUMS.asc | */"$keyring") continue ;; esac
    grep -q "  $(basename "$artefact")$" "$release/SHA256SUMS" || fail "SHA256SUMS does not list $(basename "$artefact")"
done

cp "$release/SHA256SUMS" "$work/SHA256SUMS.signed"
# Its first hex digit, another.
first=$(head -c 1 "$release/SHA256SUMS")
printf '%s' "$([ "$first" = 0 ] && echo 1 || echo 0)" | dd of="$release/SHA256SUMS" bs=1 count=1 conv=notrunc status=none
! readme_line || fail "the README's line passes a SHA256SUMS with a changed byte"
cp "$work/SHA256SUMS.signed" "$release/SHA256SUMS"
export_key other
! readme_line || fail "the README's line passes a signature by a key that is not the one given"
export_key releaser
readme_line || fail "the README's line refuses the release once more"

[ "$failures" -eq 0 ] || exit 1
echo "signed, and checked as the README checks a download"
