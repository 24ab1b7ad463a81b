#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release's checkers held to their word: each is given a package made
# here with one fault, and must refuse it with the line the table names;
# made whole, the same package must pass. The packages are made from the
# manifests themselves, of placeholder files, so that a manifest's change
# changes the fixtures with it.
#
# usage: tests/checkers.sh FOLDER KIND...
#   the table's rows of each KIND (tarball, zip, deb, source, notices), in a
#   folder of its own made in FOLDER, removed at the end.
# environment: SKIP_REASON, when set, says why this build cannot run them.
# exit status: 0 every checker refused every fault, 1 one did not, 2 misuse,
#   77 skipped.
set -u
export LC_ALL=C
{ [ $# -ge 2 ] && [ -d "$1" ]; } || { echo "usage: checkers.sh FOLDER KIND..." >&2; exit 2; }
[ -z "${SKIP_REASON:-}" ] || { echo "SKIP: $SKIP_REASON"; exit 77; }
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$(mktemp -d "$(cd "$1" && pwd)/checkers.XXXXXX") || exit 2
shift
kinds=" $* "
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 2
values=(VERSION=9.9.9 UNAME=fixture)
failures=0 ran=0

# package KIND FAULT MEMBER: the package of KIND (tarball, zip, deb or
# source) as its manifest names it, but with FAULT (none, extra, missing
# or mode) on MEMBER; prints its path.
package() {
    local kind=$1 fault=$2 member=$3 mode path top out
    rm -rf tree list
    mkdir tree
    while read -r mode _ path; do
        case $mode in
        d*) mkdir -p "tree/$path" ;;
        -*) mkdir -p "$(dirname "tree/$path")" && echo "$path" >"tree/$path" ;;
        esac
        case $mode in
        drwxr-xr-x | -rwxr-xr-x) chmod 0755 "tree/$path" ;;
        -rw-r--r--) chmod 0644 "tree/$path" ;;
        *) echo "checkers.sh: no fixture for mode $mode" >&2; exit 2 ;;
        esac
        [ "$fault:$path" = "missing:$member" ] || echo "$path" >>list
    done < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' -e "s/@VERSION@/9.9.9/g; s/@UNAME@/fixture/g" \
        "$root/packaging/manifests/$kind.txt")
    case $fault in
    extra) echo extra >"tree/$member" && chmod 0644 "tree/$member" && echo "$member" >>list ;;
    missing) rm -rf "tree/$member" ;;
    mode) chmod 0600 "tree/$member" ;;
    esac
    top=$(head -n 1 list)
    top=${top%%/*}
    case $kind in
    tarball | source)
        out=$PWD/$top.tar.gz
        [ "$kind" = source ] || out=$PWD/string-swap-demo-9.9.9-Linux-fixture.tar.gz
        tar -C tree --create --gzip --no-recursion --owner=0 --group=0 --numeric-owner \
            --files-from="$PWD/list" --file="$out" ;;
    zip)
        out=$PWD/string-swap-demo-9.9.9-win32.zip
        rm -f "$out"
        (cd tree && zip -q -X -D "$out" -@ <../list) ;;
    deb)
        out=$PWD/fixture.deb
        mkdir -m 0755 tree/DEBIAN
        printf '%s\n' 'Package: fixture' 'Version: 1' 'Architecture: all' 'Maintainer: none <none@invalid>' \
            'Description: a fixture' >tree/DEBIAN/control
        dpkg-deb -Znone --root-owner-group --build tree "$out" >/dev/null ;;
    esac || { echo "checkers.sh: cannot make the $kind fixture" >&2; exit 2; }
    echo "$out"
}

# notices_fixture: a link map whose one library's package names a licence
# that is not here, as notices.sh sees it through a dpkg-query of the
# fixture's own; prints the command that runs notices.sh on it.
notices_fixture() {
    rm -rf notices && mkdir -p notices/bin notices/build notices/pkg || exit 2
    # The package's name leads its copyright file, /usr/share/doc/NAME/copyright, here.
    local name=../../..$PWD/notices/pkg
    cat >notices/bin/dpkg-query <<EOF
#!/bin/sh
case \$1 in
-S) echo "$name: \$2" ;;
-W) echo "1 fixture=1" ;;
esac
EOF
    chmod 0755 notices/bin/dpkg-query
    echo x >notices/libfixture.a
    echo "$PWD/notices/libfixture.a(fixture.o)" >notices/map
    echo "License: see /usr/share/common-licenses/No-Such-Licence" >notices/pkg/copyright
}

# The fixtures, split by |: KIND, FAULT, MEMBER, and the line the checker
# must print (- where it must pass).
while IFS='|' read -r kind fault member want; do
    [[ $kinds == *" $kind "* ]] || continue
    label="$kind, $fault${member:+ $member}"
    ran=$((ran + 1))
    if [ "$kind" = notices ]; then
        notices_fixture
        PATH=$PWD/notices/bin:$PATH bash "$root/packaging/notices.sh" notices/map notices/out fixture 1 notices/build \
            >/dev/null 2>err
    else
        pkg=$(package "$kind" "$fault" "$member") || exit 2
        "$root/packaging/check-manifest" "$root/packaging/manifests/$kind.txt" "$pkg" "${values[@]}" >/dev/null 2>err
    fi
    status=$?
    if [ "$want" = - ]; then
        [ "$status" -eq 0 ] && [ ! -s err ] && { echo "pass: $label: passed"; continue; }
        echo "FAIL: $label: refused, with status $status:" >&2
    else
        want=${want//@HERE@/$PWD}
        [ "$status" -eq 1 ] && grep -qxF -- "$want" err && { echo "pass: $label: refused"; continue; }
        echo "FAIL: $label: status $status, and not the line '$want':" >&2
    fi
    cat err >&2
    failures=$((failures + 1))
done <<'EOF'
tarball|none||-
tarball|extra|string-swap-demo-9.9.9-Linux-fixture/share/doc/string-swap-demo/extra|FAIL: string-swap-demo-9.9.9-Linux-fixture.tar.gz holds string-swap-demo-9.9.9-Linux-fixture/share/doc/string-swap-demo/extra, which packaging/manifests/tarball.txt does not name
tarball|missing|string-swap-demo-9.9.9-Linux-fixture/share/man/man1/string-swap-demo.1|FAIL: packaging/manifests/tarball.txt names string-swap-demo-9.9.9-Linux-fixture/share/man/man1/string-swap-demo.1, which string-swap-demo-9.9.9-Linux-fixture.tar.gz does not hold
tarball|mode|string-swap-demo-9.9.9-Linux-fixture/share/doc/string-swap-demo/README.md|FAIL: string-swap-demo-9.9.9-Linux-fixture.tar.gz holds string-swap-demo-9.9.9-Linux-fixture/share/doc/string-swap-demo/README.md as -rw------- 0/0, and packaging/manifests/tarball.txt names it as -rw-r--r-- 0/0
zip|none||-
zip|extra|string-swap-demo-9.9.9-win32/extra|FAIL: string-swap-demo-9.9.9-win32.zip holds string-swap-demo-9.9.9-win32/extra, which packaging/manifests/zip.txt does not name
zip|missing|string-swap-demo-9.9.9-win32/LICENSE|FAIL: packaging/manifests/zip.txt names string-swap-demo-9.9.9-win32/LICENSE, which string-swap-demo-9.9.9-win32.zip does not hold
zip|mode|string-swap-demo-9.9.9-win32/string-swap-demo.exe|FAIL: string-swap-demo-9.9.9-win32.zip holds string-swap-demo-9.9.9-win32/string-swap-demo.exe as -rw------- -, and packaging/manifests/zip.txt names it as -rwxr-xr-x -
deb|none||-
deb|extra|./usr/share/doc/string-swap-demo/extra|FAIL: fixture.deb holds ./usr/share/doc/string-swap-demo/extra, which packaging/manifests/deb.txt does not name
deb|missing|./usr/share/man/man1/string-swap-demo.1.gz|FAIL: packaging/manifests/deb.txt names ./usr/share/man/man1/string-swap-demo.1.gz, which fixture.deb does not hold
deb|mode|./usr/bin/string-swap-demo|FAIL: fixture.deb holds ./usr/bin/string-swap-demo as -rw------- 0/0, and packaging/manifests/deb.txt names it as -rwxr-xr-x 0/0
source|none||-
source|extra|string-swap-demo-9.9.9/CMakeUserPresets.json|FAIL: string-swap-demo-9.9.9.tar.gz holds string-swap-demo-9.9.9/CMakeUserPresets.json, which packaging/manifests/source.txt does not name
source|missing|string-swap-demo-9.9.9/packaging/source-date-epoch|FAIL: packaging/manifests/source.txt names string-swap-demo-9.9.9/packaging/source-date-epoch, which string-swap-demo-9.9.9.tar.gz does not hold
source|mode|string-swap-demo-9.9.9/tests/cases.sh|FAIL: string-swap-demo-9.9.9.tar.gz holds string-swap-demo-9.9.9/tests/cases.sh as -rw------- 0/0, and packaging/manifests/source.txt names it as -rwxr-xr-x 0/0
notices|licence|/usr/share/common-licenses/No-Such-Licence|notices.sh: /usr/share/doc/../../..@HERE@/notices/pkg/copyright names /usr/share/common-licenses/No-Such-Licence, which is not here
EOF
[ "$ran" -gt 0 ] || { echo "checkers.sh: the table has no rows of$kinds" >&2; exit 2; }
[ "$failures" -eq 0 ] || exit 1
