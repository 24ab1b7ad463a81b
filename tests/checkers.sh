#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The checkers held to their word: each is given a package, a program, a
# release or a copy of this tree made here with one fault, and must refuse
# it with the line the table names; made whole, the same must pass. Each
# row runs its kind's checker (checker_of), so that lint.sh fixtures can
# tell each checker's rows from --list. The packages are made from
# the manifests themselves, of placeholder files, so that a manifest's
# change changes the fixtures with it. The programs are built by the
# build's own compiler, each without one protection, or with an
# exemption's reason made false.
#
# usage: tests/checkers.sh FOLDER KIND...
#   the tables' rows of each KIND (tarball, zip, msi, deb, rpm, source,
#   notices, artefacts, release (.ci/check-release.sh, each row on a
#   copy of a gathered release), distcheck (its judgement of a small
#   project's build, and its reuse lint of a release of placeholders),
#   hardening (packaging/hardening-check), startup (--check's comparison, and whole
#   runs of a small program),
#   reproducible (its comparison), sha256, sign (packaging/sign-release),
#   signed-release (.ci/check-signed-release.sh's judgement of the
#   README's line for a download, changed in a copy of this tree),
#   first-build (.ci/check-first-build.sh's judgement of what its builds
#   leave), prove-suite (.ci/prove-suite.sh's judgement of the logs of
#   testing's proof), plot (bench/plot.sh, on a stand-in benchmark's output,
#   drawn by a stand-in gnuplot),
#   harness (tests/cases.sh's own rules, in a copy of tests/ with two cases
#   more, against a program that writes both lines at once), deb-sh and
#   rpm-sh (packaging/deb.sh and rpm.sh, their own refusals),
#   build-log, rpm-install, msi-build (packaging/msi.cmake), dist
#   (cmake/scripts/dist.cmake), lint, elf, elf-static, whose programs are
#   static PIEs, and pe), in a folder of its own made in FOLDER, removed at
#   the end.
#        tests/checkers.sh --list
#   the checker of each row that must be refused, one a line.
#        tests/checkers.sh --rows
#   every row, after its checker and a |: lint.sh refusals reads them.
# environment: REQUIRE_TEST_TOOLS, as the cases take it (tests/harness.sh);
#   CMAKE, for the CMake scripts' kinds, artefacts (its workflows) and lint;
#   for artefacts and release: VERSION, the project's, as CMake read it;
#   for release: RELEASE, the absolute path of a folder that
#   packaging/check-artefacts --release filled, of this version; for lint, whose
#   faults are made in a copy of this source tree: CLANG_FORMAT, SHELLCHECK
#   and CLANG_QUERY as lint.sh takes them, and reuse, dpkg-architecture
#   and gpg on PATH;
#   for elf, elf-static and pe: CXX (GCC, for Linux or MinGW-w64), STRIP, OBJDUMP, and
#   READELF (elf) or HEADERS (pe, the C library's header folders).
# exit status: 0 every checker refused every fault, 1 one did not, 2 misuse,
#   77 skipped.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# checker_of KIND FAULT: the checker that a row of KIND runs (as lint.sh
# fixtures names it); check runs it.
checker_of() {
    case $1 in
    tarball | zip | msi | deb | rpm | source) echo packaging/check-manifest ;;
    notices) echo packaging/notices.sh ;;
    lint) echo "tests/lint.sh $2" ;;
    sha256) echo packaging/check-sha256 ;;
    harness) echo tests/cases.sh ;;
    deb-sh) echo packaging/deb.sh ;;
    rpm-sh) echo packaging/rpm.sh ;;
    signed-release) echo .ci/check-signed-release.sh ;;
    first-build) echo .ci/check-first-build.sh ;;
    prove-suite) echo .ci/prove-suite.sh ;;
    plot) echo bench/plot.sh ;;
    distcheck) echo cmake/scripts/distcheck.sh ;;
    hardening) echo packaging/hardening-check ;;
    startup) echo bench/startup.sh ;;
    reproducible) echo .ci/check-reproducible.sh ;;
    artefacts) echo packaging/check-artefacts ;;
    release) echo .ci/check-release.sh ;;
    sign) echo packaging/sign-release ;;
    rpm-install) echo packaging/check-rpm-install ;;
    build-log) echo packaging/check-build-log ;;
    msi-build) echo packaging/msi.cmake ;;
    dist) echo cmake/scripts/dist.cmake ;;
    elf | elf-static | pe) echo packaging/protections.sh ;;
    *) echo "checkers.sh: no checker for the kind $1" >&2; exit 2 ;;
    esac
}
# check ARG...: the row's checker, run with ARGs, its output in out and
# its errors in err, where a CMake error's text, which CMake reflows, is
# joined into one line again, without the call stack after it, and with
# one space after a sentence, as its source has, not the reflow's two.
check() {
    local status joined
    case $checker in
    *.cmake) "${CMAKE:-cmake}" "$@" -P "$root/$checker" ;;
    "tests/lint.sh "*) bash "$root/tests/lint.sh" "${checker#* }" "$@" ;;
    *) bash "$root/$checker" "$@" ;;
    esac >"$scratch/out" 2>"$scratch/err"
    status=$?
    if [[ $checker == *.cmake ]]; then
        joined=$(awk '/^CMake Error/ { text = ""; stack = 0; next } /^Call Stack/ { stack = 1 }
            /^  / && !stack { sub(/^ +/, ""); text = text (text == "" ? "" : " ") $0 }
            END { gsub(/\.  /, ". ", text); print text }' "$scratch/err")
        [ -z "$joined" ] || echo "$joined" >>"$scratch/err"
    fi
    return "$status"
}
if [ "${1:-}" = --list ] || [ "${1:-}" = --rows ]; then
    # Each row that must be refused, by its checker; or every row, after its checker.
    sed -n '/^done <<.EOF.$/,/^EOF$/p' "${BASH_SOURCE[0]}" | grep -v '^done\|^EOF$' |
        while IFS='|' read -r kind fault rest; do
            checker=$(checker_of "$kind" "$fault") || exit 2
            if [ "$1" = --rows ]; then echo "$checker|$kind|$fault|$rest"; elif [ "${rest##*|}" != - ]; then echo "$checker"; fi
        done | sort -u
    exit
fi
{ [ $# -ge 2 ] && [ -d "$1" ]; } || { echo "usage: tests/checkers.sh FOLDER KIND... | tests/checkers.sh --list | tests/checkers.sh --rows" >&2; exit 2; }
# shellcheck source=tests/harness.sh
. "$root/tests/harness.sh" || exit 2
# shellcheck source=tests/expected-output.sh
. "$root/tests/expected-output.sh" || exit 2
need tar Essential
need gzip Essential
need dpkg-deb Essential
if [[ " $* " == *" lint "* ]]; then
    need reuse
    need dpkg-architecture
    need gpg gnupg@lint
fi
if [[ " $* " == *" rpm "* || " $* " == *" rpm-install "* || " $* " == *" rpm-sh "* ]]; then
    need rpmbuild rpm@lint
fi
if [[ " $* " == *" rpm-sh "* ]]; then
    need rpmlint rpmlint@lint
    need cpio cpio@lint
fi
if [[ " $* " == *" deb-sh "* ]]; then
    need dpkg-parsechangelog dpkg-dev@lint
fi
if [[ " $* " == *" hardening "* || " $* " == *" lint "* || " $* " == *" first-build "* ]]; then
    need c++ g++@lint
fi
if [[ " $* " == *" hardening "* ]]; then
    need hardening-check devscripts@lint
fi
if [[ " $* " == *" zip "* || " $* " == *" release "* ]]; then
    need zip zip@windows
    need zipinfo unzip@windows
fi
if [[ " $* " == *" release "* ]]; then
    need msiinfo msitools@windows
    need msibuild msitools@windows
fi
if [[ " $* " == *" dist "* ]]; then
    need git
fi
if [[ " $* " == *" msi "* || " $* " == *" msi-build "* ]]; then
    need wixl wixl@windows
    need msiinfo msitools@windows
fi
if [[ " $* " == *" signed-release "* ]]; then
    need gpg gnupg@lint
    need sqv sqv@lint
fi
if [[ " $* " == *" plot "* ]]; then
    need jq jq@lint
fi
if [[ " $* " == *" msi-build "* ]]; then
    need osslsigncode osslsigncode@windows
    need openssl openssl@windows
fi
scratch=$(mktemp -d "$(cd "$1" && pwd)/checkers.XXXXXX") || exit 2
shift
kinds=" $* "
judged=""
trap 'rm -rf "$scratch" ${judged:+"$judged"}' EXIT
cd "$scratch" || exit 2
values=(VERSION=9.9.9 UNAME=fixture BUILD_ID_DIR=00 BUILD_ID_FILE=fixture)
# The values, as sed puts them in a manifest.
placeholders=$(for value in "${values[@]}"; do printf 's/@%s@/%s/g;' "${value%%=*}" "${value#*=}"; done)
failures=0 ran=0 cf_flag=""

# package KIND FAULT MEMBER: the package of KIND (tarball, zip, deb, rpm
# or source) as its manifest names it, but with FAULT (none, extra, missing,
# mode or twice: listed twice, for a tarball) on MEMBER; prints its path.
package() {
    local kind=$1 fault=$2 member=$3 mode path top out
    rm -rf tree list
    mkdir tree
    while read -r mode _ path; do
        case $mode in
        d*) mkdir -p "tree/$path" ;;
        -*) mkdir -p "$(dirname "tree/$path")" && echo "$path" >"tree/$path" ;;
        l*) mkdir -p "$(dirname "tree/$path")" && ln -s /dev/null "tree/$path" ;;
        esac
        case $mode in
        drwxr-xr-x | -rwxr-xr-x) chmod 0755 "tree/$path" ;;
        -rw-r--r--) chmod 0644 "tree/$path" ;;
        lrwxrwxrwx) ;;
        *) echo "checkers.sh: no fixture for mode $mode" >&2; exit 2 ;;
        esac
        [ "$fault:$path" = "missing:$member" ] || echo "$path" >>list
    done < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' -e "$placeholders" "$root/packaging/manifests/$kind.txt")
    case $fault in
    extra) echo extra >"tree/$member" && chmod 0644 "tree/$member" && echo "$member" >>list ;;
    missing) rm -rf "tree/$member" ;;
    mode) chmod 0600 "tree/$member" ;;
    twice) echo "$member" >>list ;;
    esac
    # Named after its top folder, as the release's archives are.
    top=$(head -n 1 list)
    top=${top%%/*}
    case $kind in
    tarball | source)
        out=$PWD/$top.tar.gz
        tar -C tree --create --gzip --no-recursion --owner=0 --group=0 --numeric-owner --hard-dereference \
            --files-from="$PWD/list" --file="$out" ;;
    zip)
        out=$PWD/$top.zip
        rm -f "$out"
        (cd tree && zip -q -X -D "$out" -@ <../list) ;;
    deb)
        out=$PWD/fixture.deb
        mkdir -m 0755 tree/DEBIAN
        printf '%s\n' 'Package: fixture' 'Version: 1' 'Architecture: all' 'Maintainer: none <none@invalid>' \
            'Description: a fixture' >tree/DEBIAN/control
        dpkg-deb -Znone --root-owner-group --build tree "$out" >/dev/null ;;
    rpm) out=$(fixture_rpm fixture) ;;
    esac || { echo "checkers.sh: cannot make the $kind fixture" >&2; exit 2; }
    echo "$out"
}

# fixture_rpm NAME: the RPM NAME-1-1.noarch.rpm of tree/, owning each path
# of list: a folder as %dir, every other path itself; prints its path.
fixture_rpm() {
    local path
    {
        # shellcheck disable=SC2016 # expanded by rpmbuild's shell
        printf '%s\n' "Name: $1" 'Version: 1' 'Release: 1' 'Summary: a fixture' 'License: MIT' \
            'BuildArch: noarch' '%description' 'a fixture' '%install' 'cp -a "$TREE"/. "$RPM_BUILD_ROOT"/' \
            '%files' '%defattr(-,root,root,-)'
        while read -r path; do
            if [ -d "tree/$path" ] && [ ! -L "tree/$path" ]; then echo "%dir $path"; else echo "$path"; fi
        done <list
    } >fixture.spec
    TREE=$PWD/tree rpmbuild -bb --quiet --define "_topdir $PWD/rpm" --define "_rpmdir $PWD" \
        --define '_build_name_fmt %%{NAME}-%%{VERSION}-%%{RELEASE}.%%{ARCH}.rpm' fixture.spec >rpmbuild.log 2>&1 ||
        { cat rpmbuild.log >&2; return 1; }
    echo "$PWD/$1-1-1.noarch.rpm"
}

# msi_fixture FAULT MEMBER: an .msi of placeholder files as
# packaging/manifests/msi.txt names them, each in its component, with FAULT
# (none, extra, missing, or mode: in another component) on MEMBER; prints
# its path.
msi_fixture() {
    local component path folder="" files="" refs="" n=0
    local -A parts=()
    rm -rf msi && mkdir msi || exit 2
    while read -r component _ path; do
        [ "$1:$path" != "missing:$2" ] || continue
        [ "$1:$path" != "mode:$2" ] || component=Other
        folder=${path#*/} folder=${folder%/*}
        n=$((n + 1))
        echo "$path" >"msi/f$n"
        parts[$component]+="<File Id=\"f$n\" Name=\"${path##*/}\" Source=\"f$n\"/>"
    done < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/packaging/manifests/msi.txt"
        [ "$1" != extra ] || echo "Extra - $2")
    for component in "${!parts[@]}"; do
        files+="<Component Id=\"$component\" Guid=\"*\">${parts[$component]}</Component>"
        refs+="<ComponentRef Id=\"$component\"/>"
    done
    cat >msi/fixture.wxs <<WXS
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Product Id="*" Name="fixture" Version="1.0.0"
Manufacturer="none" UpgradeCode="00000000-0000-4000-8000-000000000000" Language="1033"><Package/>
<Media Id="1" Cabinet="f.cab" EmbedCab="yes"/><Directory Id="TARGETDIR" Name="SourceDir">
<Directory Id="ProgramFilesFolder"><Directory Id="INSTALLDIR" Name="$folder">$files</Directory></Directory>
</Directory><Feature Id="All" Level="1">$refs</Feature></Product></Wix>
WXS
    (cd msi && wixl -o ../fixture.msi fixture.wxs) >/dev/null || { echo "checkers.sh: cannot make the msi fixture" >&2; exit 2; }
    echo "$PWD/fixture.msi"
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

# artefacts_fixture FAULT PATH...: build/, a folder for each workflow that
# leaves each name packaging/manifests/artefacts.txt gives it, with FAULT on
# each PATH in build/: none, extra (made), missing (removed: a file or a
# workflow's folder) or differs (given bytes).
artefacts_fixture() {
    local fault=$1 path
    shift
    rm -rf build && mkdir build || exit 2
    # The workflow presets, then the list, where a pattern's * is awk's .*.
    (cd "$root" && "${CMAKE:-cmake}" --workflow --list-presets) | sed -n 's/^  "\([^"]*\)".*$/\1/p' |
        awk 'NR == FNR { presets[$1]; next }
            $1 !~ /^#/ && NF == 2 { gsub(/\*/, ".*", $1); n = split($1, patterns, ","); sub(/^-/, "", $2)
                for (preset in presets) for (i = 1; i <= n; i++) if (preset ~ "^" patterns[i] "$") print preset "/" $2 }' \
        - "$root/packaging/manifests/artefacts.txt" |
        sed -e "s/@VERSION@/$VERSION/g" -e 's/@ARCH@/fixture/g' |
        while read -r path; do mkdir -p "build/${path%/*}" && : >"build/$path" || exit 2; done || exit 2
    for path; do
        case $fault in
        extra) : >"build/$path" ;;
        missing) rm -r "build/$path" ;;
        differs) echo differs >"build/$path" ;;
        esac || exit 2
    done
}

# repack ARCHIVE COMMAND...: ARCHIVE, a .tar.gz or a .zip of one top
# folder, with COMMAND run in that folder, unpacked.
repack() {
    local archive=$1
    shift
    rm -rf unpacked && mkdir unpacked || return
    case $archive in
    *.zip) unzip -q "$archive" -d unpacked ;;
    *) tar -xzf "$archive" -C unpacked ;;
    esac && (cd unpacked/* && "$@") && rm "$archive" || return
    case $archive in
    *.zip) (cd unpacked && zip -q -X -r "../$archive" .) ;;
    *) tar -czf "$archive" -C unpacked . ;;
    esac && rm -r unpacked
}

# source_copy FILE EXPRESSION: a copy of this source tree, as an unpacked
# release holds it, with sed's EXPRESSION applied to its FILE (none where
# FILE is empty).
source_copy() {
    rm -rf copy && mkdir copy || exit 2
    (
        cd "$root" || exit 2
        if [ -e .git ] && command -v git >/dev/null; then
            git ls-files
        else
            find . -path ./build -prune -o -type f -print
        fi | while IFS= read -r file; do cp --parents -- "$file" "$OLDPWD/copy/"; done
    ) || { echo "checkers.sh: cannot copy the source tree" >&2; exit 2; }
    [ -z "$1" ] || sed -i -e "$2" "copy/$1" || exit 2
}

# first_build_fixture: first-build/, what .ci/check-first-build.sh's builds
# leave where each holds, of placeholders: their logs' lines, the programs'
# output, a .buildinfo, the notices, a dynamic program, and the clone's
# package and manual page of the later commit.
first_build_fixture() {
    rm -rf first-build && mkdir -p first-build/plain first-build/packages first-build/flags first-build/clone/build/tree ||
        exit 2
    (
        cd first-build || exit 2
        printf '%s\n' "${expected_lines[@]}" >plain.out && cp plain.out no-bash.out &&
            printf '%s\n' "-- SOURCE_DATE_EPOCH is not set, and git, which dates a checkout's source, is not installed: fixture" \
                "-- Linking against the shared runtimes: fixture" >configure.log &&
            cp "$(type -P true)" plain/string-swap-demo &&
            printf '%s\n' 'Toolchain:' ' not known: there is no dpkg here to tell' \
                'Source-Commit: not known: git is not installed, and this is a git checkout' \
                'Source-Release-Sha256: not known: git is not installed, and this is a git checkout' >packages/fixture.buildinfo &&
            echo "Package: could not be found: fixture" >plain/THIRD-PARTY-NOTICES &&
            echo "-- The case package skips in this build: this build makes no packages (fixture)" >no-map.log &&
            printf '%s\n' "-- No THIRD-PARTY-NOTICES: the linker writes no link map (LINKER:-Map=), and bash is not installed" \
                "-- No tests are registered: fixture, and bash is not installed" >no-bash.log &&
            echo 1 >cpack.status && echo "   No package without THIRD-PARTY-NOTICES, fixture" >cpack.log &&
            echo 'STRING_SWAP_DEMO_WARNING_FLAGS:INTERNAL=-Wall;-Wextra' >flags/CMakeCache.txt &&
            echo "c++ -DSTRING_SWAP_DEMO_PROBE -Wall -Wextra -Wl,--defsym=string_swap_demo_probe=0" >flags.log &&
            echo fixture >clone/build/tree/fixture &&
            tar --mtime=@2000000000 -C clone/build -czf clone/build/fixture.tar.gz tree &&
            echo '.TH STRING-SWAP-DEMO 1 2033-05-18 fixture' >clone/build/string-swap-demo.1
    ) || { echo "checkers.sh: cannot make the first-build fixture" >&2; exit 2; }
}

# judge LABEL STATUS WANT: the checker that exited with STATUS, its errors
# in err, passed where WANT is -, or else refused with the line WANT.
judge() {
    if [ "$3" = - ]; then
        [ "$2" -eq 0 ] && [ ! -s err ] && { echo "pass: $1: passed"; return; }
        echo "FAIL: $1: refused, with status $2:" >&2
    else
        [ "$2" -eq 1 ] && grep -qxF -- "$3" err && { echo "pass: $1: refused"; return; }
        echo "FAIL: $1: status $2, and not the line '$3':" >&2
    fi
    cat err >&2
    failures=$((failures + 1))
}

# The fixtures, split by |: KIND, FAULT, MEMBER, and the line the checker
# must print (- where it must pass).
while IFS='|' read -r kind fault member want; do
    [[ $kinds == *" $kind "* ]] || continue
    label="$kind, $fault${member:+ $member}"
    ran=$((ran + 1))
    checker=$(checker_of "$kind" "$fault") || exit 2
    # A FAULT that is an option (--NAME...) is given to the checker.
    options=()
    [[ $fault != --* ]] || read -ra options <<<"$fault"
    if [ "$kind" = lint ] && [ "$fault" = clang-symbols ]; then
        label="lint $fault${member:+, $member}"
        # A program of GCC's, of libstdc++'s strings, where Clang's must be;
        # with MEMBER (the namespaces to find and not), one whose .comment
        # says Clang built it.
        namespaces=(__cxx11 __1)
        [ -z "$member" ] || read -ra namespaces <<<"$member"
        { [ -z "$member" ] || echo '#ident "clang version 0 (GCC, as a stand-in)"'
            printf '%s\n' '#include <string>' 'int main(int argc, char **) { return std::string(argc, 0).size() != 1; }'
        } >gcc.cpp && c++ gcc.cpp -o gcc.prog || exit 2
        check gcc.prog "${namespaces[@]}"
    elif [ "$kind" = notices ]; then
        notices_fixture
        # Or, by FAULT, a map of nothing, a library no package owns, or a
        # package without its copyright file.
        case $fault in
        "an empty map") : >notices/map ;;
        unowned) sed -i 's/^-S) .*/-S) ;;/' notices/bin/dpkg-query ;;
        "no copyright") rm notices/pkg/copyright ;;
        esac
        PATH=$PWD/notices/bin:$PATH check notices/map notices/out fixture 1 notices/build
    elif [ "$kind" = lint ]; then
        # FAULT is the lint's check; MEMBER the file and the sed expression
        # that breaks it, split by a space.
        label="lint $fault${member:+, $member}"
        # Or, by the expression, FILE removed; or a throwaway release key
        # (check-signed-release.sh's, its fingerprint @KEY@) made for the
        # expression to read in.
        case ${member#* } in
        rm) source_copy "" && rm -- "copy/${member%% *}" || exit 2 ;;
        *keyring/clone/KEYS*)
            [ -d keyring ] || bash "$root/.ci/check-signed-release.sh" --make "$PWD/keyring" "$root/README.md" >/dev/null 2>&1 ||
                { echo "checkers.sh: cannot make the keyring fixture" >&2; exit 2; }
            want=${want//@KEY@/$(<keyring/fingerprint)}
            ;;&
        *) source_copy "${member%% *}" "${member#* }" ;;
        esac
        if [ "$fault" = structure ]; then
            # Its compile commands: the program's alone.
            printf '[{"directory": "%s", "command": "c++ -std=c++17 -c src/main.cpp", "file": "src/main.cpp"}]\n' \
                "$PWD/copy" >copy/compile_commands.json
            check copy copy/src/main.cpp
        else
            EXPECTED_SKIPS='' check copy
        fi
    elif [ "$kind" = sign ]; then
        # A release of two artefacts, each with its .sha256, with MEMBER's
        # fault made in it; gpg a stand-in (check-signed-release.sh signs
        # with a real key), which has a secret key where no-key is not.
        rm -rf release gnupg bin && mkdir release gnupg bin || exit 2
        (cd release && for name in fixture other; do
            echo "$name" >"$name.txt" && sha256sum "$name.txt" >"$name.txt.sha256"
        done && eval "$member") || exit 2
        cat >bin/gpg <<'GPG'
#!/bin/sh
case " $* " in
*" --list-secret-keys "*) [ -e "$GNUPGHOME/no-key" ] || echo "sec:u:255:22:0000000000000000:1::::::::::" ;;
*" --detach-sign "*) while [ $# -gt 1 ]; do [ "$1" != --output ] || echo signature >"$2"; shift; done ;;
esac
GPG
        chmod 0755 bin/gpg
        # Or, by FAULT, a PATH of bash alone, which has no gpg.
        path=$PWD/bin:$PATH
        [ "$fault" != "no gpg" ] || { mkdir -p bash-only && ln -sf "$(type -P bash)" bash-only/bash && path=$PWD/bash-only; } ||
            exit 2
        PATH=$path GNUPGHOME=$PWD/gnupg check "${options[@]}" release
    elif [ "$kind" = build-log ]; then
        # A build of two tests, its log, and MEMBER's fault made there.
        rm -rf build-log && mkdir -p build-log/source || exit 2
        mkdir build-log/source/src && echo 'int main() {}' >build-log/source/src/main.cpp || exit 2
        printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(fixture CXX)' 'enable_testing()' \
            'add_executable(string-swap-demo src/main.cpp)' \
            'add_test(NAME one COMMAND true)' 'add_test(NAME two COMMAND true)' >build-log/source/CMakeLists.txt
        # Its flags those of a hardened build, which FAULT's "hardened" asks of it.
        (cd build-log && { cmake -S source -B build -DCMAKE_EXE_LINKER_FLAGS='-Wl,-z,relro -Wl,-z,now -pie' \
            -DCMAKE_CXX_FLAGS='-fstack-protector-strong -fstack-clash-protection -D_FORTIFY_SOURCE=3 -fPIE' &&
            cmake --build build --verbose && ctest --test-dir build; } >build.log 2>&1 && eval "$member") ||
            { echo "checkers.sh: cannot make the build-log fixture" >&2; exit 2; }
        [[ $fault != hardened* ]] || options=(--hardened)
        check "${options[@]}" build-log/build.log build-log/build
    elif [ "$kind" = signed-release ]; then
        # A copy of this tree whose README's sqv line MEMBER's sed expression
        # changes; a release of one file, made and judged by the copy's script.
        source_copy "${member:+README.md}" "$member"
        rm -rf signed-release && echo fixture >fixture.txt || exit 2
        bash copy/.ci/check-signed-release.sh --make "$PWD/signed-release" "$PWD/fixture.txt" >/dev/null 2>&1 ||
            { echo "checkers.sh: cannot make the signed-release fixture" >&2; exit 2; }
        # Or, by FAULT, a file more in the signed folder, which SHA256SUMS does not list.
        [ "$fault" != "a file unlisted" ] || echo extra >signed-release/signed/extra.txt || exit 2
        bash copy/.ci/check-signed-release.sh --judge signed-release >"$scratch/out" 2>"$scratch/err"
    elif [ "$kind" = first-build ]; then
        # What the builds leave, with MEMBER's command run in it.
        first_build_fixture
        (cd first-build && eval "$member") || { echo "checkers.sh: cannot make the first-build fault: $member" >&2; exit 2; }
        check --judge first-build
    elif [ "$kind" = prove-suite ] && [ "$fault" = --previous ]; then
        # A copy of this tree whose NEWS.md names no commit for a release.
        source_copy NEWS.md 's/^Released from commit .*/Released./'
        bash copy/.ci/prove-suite.sh --previous "$PWD/previous" >"$scratch/out" 2>"$scratch/err"
    elif [ "$kind" = prove-suite ]; then
        # The logs of a proof of testing that passed, upgrading from 1.0.0,
        # a skip that may_skip lets testing make among them; MEMBER's
        # command run in their folder.
        rm -rf suites && mkdir suites || exit 2
        (
            cd suites || exit 2
            printf '%s\n' 'Status: successful' 'Autopkgtest: pass' >testing-sbuild.build &&
                printf '%s\n' 'Setting up string-swap-demo (1.0.0-1) ...' 'INFO: PASS: Installation and purging test.' \
                    'INFO: PASS: Installation, upgrade and purging tests.' >testing-piuparts.log &&
                echo 'SKIP: workflow windows-x86: this release has no wine' >testing-user.log && eval "$member"
        ) || { echo "checkers.sh: cannot make the prove-suite fixture: $member" >&2; exit 2; }
        check --judge "${options[@]}" testing suites 1.0.0
    elif [ "$kind" = plot ]; then
        # A benchmark that writes a run of each of the two benchmarks and
        # their fits, and a gnuplot that draws an SVG where it is told; with
        # MEMBER's command run in their folder.
        rm -rf plot && mkdir -p plot/bin || exit 2
        (
            cd plot || exit 2
            # shellcheck disable=SC2016 # expanded by the stand-ins
            printf '%s\n' '#!/bin/sh' 'for arg; do case $arg in --benchmark_out=*) cp "${0%/*}/../run.json" "${arg#*=}" ;; esac; done' \
                >bin/benchmark &&
                printf '%s\n' '#!/bin/sh' 'sed -n "s/^set output \"\(.*\)\"$/\1/p" | while read -r out; do echo "<svg/>" >"$out"; done' \
                    >bin/gnuplot && chmod 0755 bin/benchmark bin/gnuplot &&
                printf '%s\n' '{"context": {"host_name": "fixture", "num_cpus": 1, "mhz_per_cpu": 1, "compiler": "fixture",' \
                    '"standard_library": "fixture", "short_string_capacity": 15, "library_build_type": "release"},' \
                    '"benchmarks": [' \
                    '{"name": "BM_MemberSwap/1", "run_type": "iteration", "real_time": 1, "time_unit": "ns"},' \
                    '{"name": "BM_CopyExchange/1", "run_type": "iteration", "real_time": 2, "time_unit": "ns"},' \
                    '{"name": "BM_MemberSwap_BigO", "run_type": "aggregate", "aggregate_name": "BigO", "real_coefficient": 1, "big_o": "o1"},' \
                    '{"name": "BM_CopyExchange_BigO", "run_type": "aggregate", "aggregate_name": "BigO", "real_coefficient": 1, "big_o": "oN"}' \
                    ']}' >run.json &&
                printf '%s\n' '# Benchmarks' '<!-- swap table -->' 'old' '<!-- end of swap table -->' >doc.md &&
                eval "$member"
        ) || { echo "checkers.sh: cannot make the plot fixture: $member" >&2; exit 2; }
        PATH=$PWD/plot/bin:$PATH check "${options[@]}" plot/bin/benchmark plot/figure.svg
    elif [ "$kind" = rpm-install ]; then
        # An RPM whose program, a script, does as the real one does, and
        # owns its folder, with MEMBER's fault made in its tree or its list.
        rm -rf tree && mkdir -p tree/usr/bin tree/usr/share/fixture || exit 2
        printf '%s\n' '#!/bin/sh' "echo '${expected_lines[0]}' && echo '${expected_lines[1]}' || exit 1" >tree/usr/bin/string-swap-demo &&
            chmod 0755 tree/usr/bin/string-swap-demo && echo fixture >tree/usr/share/fixture/file &&
            printf '%s\n' /usr/bin/string-swap-demo /usr/share/fixture /usr/share/fixture/file >list &&
            eval "$member" || exit 2
        # Or, by FAULT, a package of another name, or one cut short.
        package_name=string-swap-demo
        [ "$fault" != "another name" ] || package_name=fixture
        rpm=$(fixture_rpm "$package_name") || { echo "checkers.sh: cannot make the rpm-install fixture" >&2; exit 2; }
        [ "$fault" != "cut short" ] || truncate -s 1000 "$rpm" || exit 2
        check "$rpm"
    elif [ "$kind" = msi-build ]; then
        # The zip of packaging/manifests/zip.txt, with FAULT, made a package;
        # its exe a version resource's key and fixed part, of 9.9.9.0, but
        # where FAULT is unversioned.
        zip=$(package zip "$fault" "$member") || exit 2
        resource='V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0\0\0\0\0\275\004\357\376\0\0\001\0\011\0\011\0\0\0\011\0'
        # shellcheck disable=SC2016 # expanded by that sh
        [ "$fault" = unversioned ] ||
            repack "${zip##*/}" sh -c 'printf "$1" >string-swap-demo.exe' sh "$resource" || exit 2
        [ "$fault" != "two top folders" ] || { mkdir -p other && echo other >other/file && zip -q "$zip" other/file; } || exit 2
        # Signed by what FAULT names: cert.pem and key.pem are a pair,
        # other.pem is no certificate's key.
        signer=()
        case $fault in
        *key*) signer=("STRING_SWAP_DEMO_AUTHENTICODE_CERT=$PWD/cert.pem") ;;&
        "a key that is not here") signer+=("STRING_SWAP_DEMO_AUTHENTICODE_KEY=$PWD/no-key.pem") ;;
        "another certificate's key") signer+=("STRING_SWAP_DEMO_AUTHENTICODE_KEY=$PWD/other.pem") ;;
        esac
        [ -f other.pem ] || { openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=fixture -keyout key.pem \
            -out cert.pem && openssl genrsa -out other.pem 2048; } >/dev/null 2>&1 || exit 2
        mkdir -p msi-build && (
            [ ${#signer[@]} -eq 0 ] || export "${signer[@]}"
            # Or, by FAULT, the call without its OUTPUT.
            output=(-D OUTPUT="$PWD/fixture.msi")
            [ "$fault" != "no OUTPUT" ] || output=()
            cd msi-build && check -D ZIP="$zip" -D VERSION=9.9.9 -D VENDOR=fixture -D DESCRIPTION=fixture "${output[@]}")
    elif [ "$kind" = dist ]; then
        # A clone of one commit (none, by FAULT), whose NEWS.md opens with MEMBER.
        rm -rf dist && mkdir dist && printf '%s\n' "$member" >dist/NEWS.md &&
            git -C dist init -q && git -C dist add NEWS.md || exit 2
        [ "$fault" = "no commit" ] || git -C dist -c user.name=fixture -c user.email=fixture@invalid commit -qm fixture || exit 2
        # Or, by FAULT, gzip as find_program leaves it when it finds none.
        gzip=gzip
        [ "$fault" != "no gzip" ] || gzip=GZIP-NOTFOUND
        # Or, by FAULT, the call without its NAME.
        named=(-D NAME=string-swap-demo-9.9.9)
        [ "$fault" != "no NAME" ] || named=()
        check -D GIT=git -D GZIP="$gzip" -D SOURCE_DIR="$PWD/dist" -D OUTPUT_DIR="$PWD/dist/out" "${named[@]}"
    elif [ "$kind" = deb-sh ] && [ "$fault" = "no build log" ]; then
        # A built package's folder, its .changes without the build log beside it.
        rm -rf deb-check && mkdir -p deb-check/tree/DEBIAN || exit 2
        : >deb-check/fixture.changes && echo 'Standards-Version: 4.6.2' >deb-check/fixture.dsc &&
            printf '%s\n' 'Package: string-swap-demo' 'Version: 1' "Architecture: $(dpkg --print-architecture)" \
                'Maintainer: none <none@invalid>' 'Description: a fixture' >deb-check/tree/DEBIAN/control &&
            dpkg-deb --root-owner-group --build deb-check/tree deb-check/string-swap-demo_1.deb >/dev/null || exit 2
        check check deb-check
    elif [ "$kind" = deb-sh ] || [ "$kind" = rpm-sh ]; then
        # A source release of a Debian changelog and string-swap-demo.spec
        # alone, at MEMBER's version (the .spec's without its Debian revision).
        tree=source-release/string-swap-demo-9.9.9
        rm -rf source-release && mkdir -p "$tree/packaging/debian" "$tree/packaging/rpm" || exit 2
        printf '%s\n' "string-swap-demo ($member) unstable; urgency=medium" '' '  * Fixture.' '' \
            ' -- Fixture <fixture@invalid>  Mon, 04 Jan 2027 00:00:00 +0000' >"$tree/packaging/debian/changelog" &&
            printf 'Version: %s\n' "${member%-*}" >"$tree/packaging/rpm/string-swap-demo.spec" || exit 2
        # Or, by FAULT, a string-swap-demo.spec that builds, of a program that does nothing, and says no more of it.
        # shellcheck disable=SC2016 # expanded by rpmbuild's shell
        [ "$fault" != "a bare package" ] || { echo 'int main(void) { return 0; }' >"$tree/main.c" &&
            printf '%s\n' 'Name: string-swap-demo' "Version: ${member%-*}" 'Release: 1' 'Summary: a fixture' 'License: MIT' \
                'Source0: %{name}-%{version}.tar.gz' '%description' 'a fixture' '%{!?_enable_debug_packages:%debug_package}' \
                '%prep' '%setup -q' '%build' 'cc -g -O2 main.c -o string-swap-demo' '%install' \
                'install -D string-swap-demo "$RPM_BUILD_ROOT/usr/bin/string-swap-demo"' '%files' '/usr/bin/string-swap-demo' \
                >"$tree/packaging/rpm/string-swap-demo.spec"; } || exit 2
        tar -czf "$tree.tar.gz" -C source-release string-swap-demo-9.9.9 || exit 2
        # @ARCH@, the architecture rpmbuild builds for here.
        [ "$kind" != rpm-sh ] || want=${want//@ARCH@/$(rpm --eval '%{_arch}')}
        if [ "$kind" = deb-sh ]; then
            check source "$tree.tar.gz" source-release/out
        else
            check "${options[@]}" "$tree.tar.gz" source-release/out
        fi
    elif [ "$kind" = harness ]; then
        # The case MEMBER of a copy of the harness, which has one more case
        # file, run against a program that writes both lines at once.
        rm -rf harness && mkdir -p harness/packaging/debian harness/cmake && cp -r "$root/tests" harness/tests &&
            cp "$root/packaging/lib.sh" "$root/packaging/architecture" harness/packaging/ &&
            cp "$root/packaging/debian/control" harness/packaging/debian/ &&
            cp "$root/cmake/architectures.txt" harness/cmake/ || exit 2
        printf '%s\n' 'case_fail_then_skip() { # any: process' '    fail "first"' '    skip "then"' '}' \
            'case_silent_skip() { # linux: fixture' '    exit 77' '}' >harness/tests/fixture-cases.sh
        printf '%s\n' '#!/bin/sh' "printf '${expected_lines[0]}\\n${expected_lines[1]}\\n'" >harness/once && chmod 0755 harness/once || exit 2
        # Or, by FAULT, every case of the label MEMBER, against a program the
        # harness can read (--all), or the cases a build registers (--registry).
        case $fault in
        --all) (cd harness && EOL=lf bash tests/cases.sh --all "$member" "$(type -P true)") ;;
        --registry) (cd harness && read -ra words <<<"$member" && bash tests/cases.sh --registry "${words[@]}" >registry &&
            grep -qx 'silent-skip|fixture' registry) ;;
        *) (cd harness && EOL=lf FACTS="" bash tests/cases.sh "$member" once) ;;
        esac >"$scratch/out" 2>"$scratch/err"
    elif [ "$kind" = sha256 ]; then
        echo fixture >fixture.txt
        (sha256sum fixture.txt >fixture.txt.sha256) || exit 2
        case $fault in
        changed) echo more >>fixture.txt ;;
        missing) rm fixture.txt.sha256 ;;
        "a path") sha256sum "$PWD/fixture.txt" >fixture.txt.sha256 ;;
        esac
        check fixture.txt
    elif [ "$kind" = distcheck ] && [ "$fault" = "not REUSE" ]; then
        # The source release of placeholder files, which carry no licence.
        tarball=$(package source none "") && write_sha256 "$tarball" || exit 2
        check "$tarball"
    elif [ "$kind" = distcheck ] && [ "$fault" = --judge ]; then
        # A source of this README, a program that prints the two lines, a
        # manual page and a CMakeLists.txt that installs them, its build
        # dated by its stamp, with MEMBER's command run beside it first. In
        # a folder of its own outside this tree, as distcheck's is: the
        # README's uninstall takes the manifest's paths as words, and this
        # tree's path may have a space, where the user's /usr/local has none.
        [ -n "$judged" ] || judged=$(mktemp -d /tmp/string-swap-demo-distcheck.XXXXXXXX) || exit 2
        rm -rf "$judged/dj" && mkdir -p "$judged/dj/fixture/packaging" "$judged/dj/fixture/tests" || exit 2
        (
            cd "$judged/dj" || exit 2
            cp "$root/README.md" fixture/ && cp "$root/tests/expected-output.sh" fixture/tests/ &&
                echo 1 >fixture/packaging/source-date-epoch &&
                printf '%s\n' '#!/bin/sh' "echo '${expected_lines[0]}' && echo '${expected_lines[1]}'" >fixture/string-swap-demo &&
                echo '.TH FIXTURE 1' >fixture/string-swap-demo.1 &&
                printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(fixture NONE)' \
                    'set(STRING_SWAP_DEMO_RECORDED_SOURCE_DATE_EPOCH 1 CACHE INTERNAL "")' \
                    'set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)' \
                    'install(PROGRAMS string-swap-demo DESTINATION bin)' \
                    'install(FILES string-swap-demo.1 DESTINATION share/man/man1)' \
                    'install(FILES README.md DESTINATION share/doc/string-swap-demo)' >fixture/CMakeLists.txt &&
                eval "$member" && "${CMAKE:-cmake}" -S fixture -B build >/dev/null
        ) || { echo "checkers.sh: cannot make the distcheck fixture: $member" >&2; exit 2; }
        check --judge "$judged/dj" fixture
    elif [ "$kind" = hardening ]; then
        # A program of this machine's compiler, hardened as Debian hardens
        # one, but for MEMBER's flags.
        printf '%s\n' '#include <cstdio>' '#include <cstring>' \
            'int main(int argc, char **argv) { char b[64]; std::strcpy(b, argc > 1 ? argv[1] : "x"); std::printf("%d %s\n", argc, b); }' >hardening.cpp
        # shellcheck disable=SC2086 # the row's flags, a word each
        c++ -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fPIE -pie -Wl,-z,relro -Wl,-z,now $member \
            hardening.cpp -o hardening.prog || exit 2
        check hardening.prog "$(dpkg --print-architecture)" ||
            { result=$? && cat out >>err && (exit "$result"); }
    elif [ "$kind" = startup ]; then
        # A table of one row, and the row measured: that row, MEMBER's sed
        # expression applied.
        # shellcheck disable=SC2016 # backquotes, not commands
        echo '| Debian 99 | `fixture` | GCC 1.0 | glibc 1.0-1 | 1,000 | 2,000 | 2.00 |' >doc.md || exit 2
        # shellcheck disable=SC2016 # expanded by that bash
        os_release=$(bash -c '. /etc/os-release && echo "${NAME%% *} ${VERSION_ID:-$VERSION_CODENAME}"') || exit 2
        want=${want//@RELEASE@/$os_release}
        if [ "$fault" = --check ] || [ "$fault" = --write ]; then
            # A whole run, of a program in a build folder named fixture,
            # against goals it meets; @RELEASE@ is this machine's.
            mkdir -p fixture/CMakeFiles && printf '%s\n' '#include <stdio.h>' \
                "int main(void) { return printf(\"%s\\n%s\\n\", \"${expected_lines[0]}\", \"${expected_lines[1]}\") < 0; }" >fixture.c &&
                cc -O2 fixture.c -o fixture/string-swap-demo && sed -i -e "${member//@RELEASE@/$os_release}" doc.md || exit 2
            check "${options[@]}" doc.md fixture/string-swap-demo 1000 1000
        else
            check --check-row doc.md "$(sed -e "$member" doc.md)"
        fi
    elif [ "$kind" = reproducible ] && [[ $fault == folders* ]]; then
        # Two folders of two files, the second with FAULT's change.
        rm -rf first second && mkdir first second && echo a >first/a.bin && echo b >first/b.bin && cp first/* second/ || exit 2
        case $fault in
        *"one file more") echo c >second/c.bin ;;
        *"one changed") echo more >>second/b.bin ;;
        esac
        check --compare first second
    elif [ "$kind" = reproducible ]; then
        echo fixture >first.bin && echo fixture >second.bin || exit 2
        [ "$fault" != changed ] || echo more >>second.bin
        check --compare first.bin second.bin
    elif [ "$kind" = artefacts ]; then
        # FAULT on MEMBER's paths, split by spaces; a "release FAULT" row
        # gathers the release, any other holds build/deb-arm64 alone.
        # shellcheck disable=SC2086 # the row's paths, a word each
        artefacts_fixture "${fault#release }" ${member//@VERSION@/$VERSION}
        if [ "$fault" = --releasing ]; then
            # The list's workflows: default's, and not lint's, which leaves none.
            check --releasing && grep -qx default "$scratch/out" && ! grep -qx lint "$scratch/out"
        elif [[ $fault == release* ]]; then
            rm -rf gather && mkdir gather || exit 2
            check --release build gather/release
            result=$?
            # Only a release that holds is made, and nothing else beside it.
            left=$(ls -A gather)
            [ "$left" = "$([ "$result" -ne 0 ] || echo release)" ] ||
                { echo "checkers.sh: check-artefacts exited $result and left ${left:-nothing}" >>err; result=2; }
            (exit "$result")
        else
            check deb-arm64 build/deb-arm64
        fi
    elif [ "$kind" = release ]; then
        # A copy of the gathered release, MEMBER's command run in it.
        require_env RELEASE VERSION
        rm -rf release && cp -a "$RELEASE" release || exit 2
        (cd release && set -e && eval "${member//@VERSION@/$VERSION}") ||
            { echo "checkers.sh: cannot make the release fixture: $member" >&2; exit 2; }
        check release
        status=$?
        # @UNAMES@, the table's, sorted as check-release.sh sorts them;
        # @UNAMES-NAME@, those but NAME.
        unames=$("$root/packaging/architecture" UNAME | LC_ALL=C sort) || exit 2
        [[ ! $want =~ @UNAMES-([^@]+)@ ]] ||
            want=${want//"${BASH_REMATCH[0]}"/$(grep -vxF "${BASH_REMATCH[1]}" <<<"$unames" | paste -sd ' ')}
        want=${want//@UNAMES@/$(paste -sd ' ' <<<"$unames")}
        (exit "$status")
    else
        if [ "$kind" = msi ]; then
            pkg=$(msi_fixture "$fault" "$member") || exit 2
        else
            pkg=$(package "$kind" "$fault" "$member") || exit 2
        fi
        manifest=$root/packaging/manifests/$kind.txt
        if [ "$fault" = "named twice" ]; then
            # Each line twice; check-manifest names a manifest in this tree by its path here.
            sed p "$manifest" >twice.txt && manifest=$PWD/twice.txt want=${want//@HERE@/${PWD#"$root"/}} || exit 2
        fi
        check "$manifest" "$pkg" "${values[@]}"
    fi
    status=$?
    want=${want//@HERE@/$PWD}
    want=${want//@ROOT@/$root}
    want=${want//@LINE1@/${expected_lines[0]}}
    want=${want//@LINE2@/${expected_lines[1]}}
    judge "$label" "$status" "${want//@VERSION@/${VERSION:-}}"
done <<'EOF'
tarball|none||-
tarball|extra|string-swap-demo-9.9.9-Linux-fixture/share/doc/string-swap-demo/extra|FAIL: string-swap-demo-9.9.9-Linux-fixture.tar.gz holds string-swap-demo-9.9.9-Linux-fixture/share/doc/string-swap-demo/extra, which packaging/manifests/tarball.txt does not name
tarball|missing|string-swap-demo-9.9.9-Linux-fixture/share/man/man1/string-swap-demo.1|FAIL: packaging/manifests/tarball.txt names string-swap-demo-9.9.9-Linux-fixture/share/man/man1/string-swap-demo.1, which string-swap-demo-9.9.9-Linux-fixture.tar.gz does not hold
tarball|mode|string-swap-demo-9.9.9-Linux-fixture/share/doc/string-swap-demo/README.md|FAIL: string-swap-demo-9.9.9-Linux-fixture.tar.gz holds string-swap-demo-9.9.9-Linux-fixture/share/doc/string-swap-demo/README.md as -rw------- 0/0, and packaging/manifests/tarball.txt names it as -rw-r--r-- 0/0
tarball|twice|string-swap-demo-9.9.9-Linux-fixture/share/doc/string-swap-demo/README.md|FAIL: string-swap-demo-9.9.9-Linux-fixture.tar.gz holds string-swap-demo-9.9.9-Linux-fixture/share/doc/string-swap-demo/README.md twice
tarball|named twice||FAIL: @HERE@/twice.txt names string-swap-demo-9.9.9-Linux-fixture/bin/string-swap-demo twice
zip|none||-
zip|extra|string-swap-demo-9.9.9-win32/extra|FAIL: string-swap-demo-9.9.9-win32.zip holds string-swap-demo-9.9.9-win32/extra, which packaging/manifests/zip.txt does not name
zip|missing|string-swap-demo-9.9.9-win32/LICENSE.txt|FAIL: packaging/manifests/zip.txt names string-swap-demo-9.9.9-win32/LICENSE.txt, which string-swap-demo-9.9.9-win32.zip does not hold
zip|mode|string-swap-demo-9.9.9-win32/string-swap-demo.exe|FAIL: string-swap-demo-9.9.9-win32.zip holds string-swap-demo-9.9.9-win32/string-swap-demo.exe as -rw------- -, and packaging/manifests/zip.txt names it as -rwxr-xr-x -
msi|none||-
msi|extra|ProgramFilesFolder/string-swap-demo/extra|FAIL: fixture.msi holds ProgramFilesFolder/string-swap-demo/extra, which packaging/manifests/msi.txt does not name
msi|missing|ProgramFilesFolder/string-swap-demo/LICENSE.txt|FAIL: packaging/manifests/msi.txt names ProgramFilesFolder/string-swap-demo/LICENSE.txt, which fixture.msi does not hold
msi|mode|ProgramFilesFolder/string-swap-demo/string-swap-demo.exe|FAIL: fixture.msi holds ProgramFilesFolder/string-swap-demo/string-swap-demo.exe as Other -, and packaging/manifests/msi.txt names it as Program -
rpm|none||-
rpm|extra|/usr/share/doc/string-swap-demo/extra|FAIL: fixture-1-1.noarch.rpm holds /usr/share/doc/string-swap-demo/extra, which packaging/manifests/rpm.txt does not name
rpm|missing|/usr/share/man/man1/string-swap-demo.1.gz|FAIL: packaging/manifests/rpm.txt names /usr/share/man/man1/string-swap-demo.1.gz, which fixture-1-1.noarch.rpm does not hold
rpm|mode|/usr/bin/string-swap-demo|FAIL: fixture-1-1.noarch.rpm holds /usr/bin/string-swap-demo as -rw------- root/root, and packaging/manifests/rpm.txt names it as -rwxr-xr-x root/root
deb|none||-
deb|extra|./usr/share/doc/string-swap-demo/extra|FAIL: fixture.deb holds ./usr/share/doc/string-swap-demo/extra, which packaging/manifests/deb.txt does not name
deb|missing|./usr/share/man/man1/string-swap-demo.1.gz|FAIL: packaging/manifests/deb.txt names ./usr/share/man/man1/string-swap-demo.1.gz, which fixture.deb does not hold
deb|mode|./usr/bin/string-swap-demo|FAIL: fixture.deb holds ./usr/bin/string-swap-demo as -rw------- 0/0, and packaging/manifests/deb.txt names it as -rwxr-xr-x 0/0
source|none||-
source|extra|string-swap-demo-9.9.9/CMakeUserPresets.json|FAIL: string-swap-demo-9.9.9.tar.gz holds string-swap-demo-9.9.9/CMakeUserPresets.json, which packaging/manifests/source.txt does not name
source|missing|string-swap-demo-9.9.9/packaging/source-date-epoch|FAIL: packaging/manifests/source.txt names string-swap-demo-9.9.9/packaging/source-date-epoch, which string-swap-demo-9.9.9.tar.gz does not hold
source|mode|string-swap-demo-9.9.9/tests/cases.sh|FAIL: string-swap-demo-9.9.9.tar.gz holds string-swap-demo-9.9.9/tests/cases.sh as -rw------- 0/0, and packaging/manifests/source.txt names it as -rwxr-xr-x 0/0
artefacts|none||-
artefacts|--releasing||-
artefacts|missing|deb-arm64/string-swap-demo_@VERSION@-1_fixture.changes|FAIL: build/deb-arm64 leaves 0 files named string-swap-demo_@VERSION@-1_ARCH.changes, where packaging/manifests/artefacts.txt names one for deb-arm64
artefacts|extra|deb-arm64/string-swap-demo_@VERSION@-1_fixture.deb.asc|FAIL: build/deb-arm64 leaves string-swap-demo_@VERSION@-1_fixture.deb.asc, which packaging/manifests/artefacts.txt does not name for deb-arm64
artefacts|release none||-
artefacts|release missing|deb-armhf rpm|FAIL: there is no build/deb-armhf: make it with cmake --workflow --preset deb-armhf
artefacts|release missing|deb-armhf rpm|FAIL: there is no build/rpm: make it with cmake --workflow --preset rpm
artefacts|release differs|deb-armhf/string-swap-demo_@VERSION@.orig.tar.gz|FAIL: build/deb-armhf/string-swap-demo_@VERSION@.orig.tar.gz differs from the string-swap-demo_@VERSION@.orig.tar.gz of another workflow
release|none||-
release|an architecture fewer|rm string-swap-demo-@VERSION@-Linux-s390x.*|FAIL: the release has Linux archives for @UNAMES-s390x@, and the README promises @UNAMES@
release|a package fewer|rm string-swap-demo-@VERSION@.tar.gz string-swap-demo-@VERSION@.tar.gz.sha256|FAIL: the release has no string-swap-demo-@VERSION@.tar.gz, which the README's package table names
release|a .sha256 fewer|rm string-swap-demo-@VERSION@-1.src.rpm.sha256|FAIL: string-swap-demo-@VERSION@-1.src.rpm has no .sha256 beside it, as the README promises
release|a .sha256 fewer|rm string-swap-demo_@VERSION@-1_armhf.deb.sha256|FAIL: string-swap-demo_@VERSION@-1_armhf.deb has no .sha256 beside it, as the README promises
release|a .buildinfo fewer|rm string-swap-demo-@VERSION@-Linux-s390x.buildinfo|FAIL: string-swap-demo-@VERSION@-Linux-s390x.tar.gz has no .buildinfo beside it, as the README promises
release|a .buildinfo fewer|rm string-swap-demo-@VERSION@-win32.buildinfo|FAIL: string-swap-demo-@VERSION@-win32.zip has no .buildinfo beside it, as the README promises
release|a wrong .sha256|sed -i -E 's/^[0-9a-f]{64}/0000000000000000000000000000000000000000000000000000000000000000/' string-swap-demo-@VERSION@-win32.msi.sha256|FAIL: string-swap-demo-@VERSION@-win32.msi is not what its .sha256 says
release|a .buildinfo of garbage|echo garbage >string-swap-demo-@VERSION@-Linux-x86_64.buildinfo|FAIL: string-swap-demo-@VERSION@-Linux-x86_64.buildinfo does not give string-swap-demo-@VERSION@-Linux-x86_64.tar.gz's SHA-256 and size
release|the zip without NEWS.txt|repack string-swap-demo-@VERSION@-win32.zip rm NEWS.txt|FAIL: string-swap-demo-@VERSION@-win32.zip holds LICENSE README THIRD-PARTY-NOTICES string-swap-demo.exe, and the README promises the exe and LICENSE NEWS README THIRD-PARTY-NOTICES
release|a Linux archive with a document more|repack string-swap-demo-@VERSION@-Linux-x86_64.tar.gz touch share/doc/string-swap-demo/extra|FAIL: string-swap-demo-@VERSION@-Linux-x86_64.tar.gz holds bin/string-swap-demo share/doc/string-swap-demo/LICENSE share/doc/string-swap-demo/NEWS share/doc/string-swap-demo/README share/doc/string-swap-demo/THIRD-PARTY-NOTICES share/doc/string-swap-demo/extra share/man/man1/string-swap-demo.1, and the README promises bin/string-swap-demo share/doc/string-swap-demo/LICENSE share/doc/string-swap-demo/NEWS share/doc/string-swap-demo/README share/doc/string-swap-demo/THIRD-PARTY-NOTICES share/man/man1/string-swap-demo.1
release|a Linux archive with its manual page gzipped|repack string-swap-demo-@VERSION@-Linux-x86_64.tar.gz gzip -n share/man/man1/string-swap-demo.1|FAIL: string-swap-demo-@VERSION@-Linux-x86_64.tar.gz holds bin/string-swap-demo share/doc/string-swap-demo/LICENSE share/doc/string-swap-demo/NEWS share/doc/string-swap-demo/README share/doc/string-swap-demo/THIRD-PARTY-NOTICES share/man/man1/string-swap-demo.1.gz, and the README promises bin/string-swap-demo share/doc/string-swap-demo/LICENSE share/doc/string-swap-demo/NEWS share/doc/string-swap-demo/README share/doc/string-swap-demo/THIRD-PARTY-NOTICES share/man/man1/string-swap-demo.1
release|a dynamic program|repack string-swap-demo-@VERSION@-Linux-x86_64.tar.gz cp /bin/true bin/string-swap-demo|FAIL: string-swap-demo-@VERSION@-Linux-x86_64.tar.gz: its program has an interpreter, and the README promises it static
release|an msi per user|msiinfo export string-swap-demo-@VERSION@-win32.msi Property >Property.idt && sed -i '/^ALLUSERS\t/d' Property.idt && msibuild string-swap-demo-@VERSION@-win32.msi -i Property.idt && rm Property.idt|FAIL: string-swap-demo-@VERSION@-win32.msi: its ALLUSERS is not 1: it installs per user, and the README promises per machine
release|a windowed exe|repack string-swap-demo-@VERSION@-win32.zip i686-w64-mingw32-objcopy --subsystem windows string-swap-demo.exe|FAIL: string-swap-demo-@VERSION@-win32.zip: the exe is not a console program
release|an exe with debug information|repack string-swap-demo-@VERSION@-win32.zip i686-w64-mingw32-objcopy --add-section .debug_info=LICENSE.txt string-swap-demo.exe 2>/dev/null|FAIL: string-swap-demo-@VERSION@-win32.zip: the exe keeps its debug information, and the README promises it stripped
release|a signed exe|openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=fixture -keyout ../key.pem -out ../cert.pem 2>/dev/null && repack string-swap-demo-@VERSION@-win32.zip sh -c 'osslsigncode sign -certs "$1" -key "$2" -in string-swap-demo.exe -out signed.exe >/dev/null && mv signed.exe string-swap-demo.exe' sh "$PWD/../cert.pem" "$PWD/../key.pem"|FAIL: string-swap-demo-@VERSION@-win32.zip: the exe carries an Authenticode signature, and the README says it has none
release|a signed msi|openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=fixture -keyout ../key.pem -out ../cert.pem 2>/dev/null && osslsigncode sign -certs ../cert.pem -key ../key.pem -in string-swap-demo-@VERSION@-win32.msi -out ../signed.msi >/dev/null && mv ../signed.msi string-swap-demo-@VERSION@-win32.msi|FAIL: string-swap-demo-@VERSION@-win32.msi carries an Authenticode signature, and the README says it has none
release|a dynamic program|repack string-swap-demo-@VERSION@-Linux-x86_64.tar.gz cp /bin/true bin/string-swap-demo|FAIL: string-swap-demo-@VERSION@-Linux-x86_64.tar.gz: its program needs shared libraries, and the README promises it static
release|a Linux program with its symbols|repack string-swap-demo-@VERSION@-Linux-x86_64.tar.gz objcopy --add-symbol fixture=0 bin/string-swap-demo|FAIL: string-swap-demo-@VERSION@-Linux-x86_64.tar.gz: its program keeps its symbols, and the README promises it stripped
release|an exe of another DLL|repack string-swap-demo-@VERSION@-win32.zip sh -c 'printf "#include <windows.h>\nint main(void) { return !MessageBeep(0); }\n" >beep.c && i686-w64-mingw32-gcc -s beep.c -o string-swap-demo.exe && rm beep.c'|FAIL: string-swap-demo-@VERSION@-win32.zip: the exe imports KERNEL32.dll USER32.dll msvcrt.dll, and the README names ADVAPI32.dll KERNEL32.dll msvcrt.dll
release|an exe that is no PE|repack string-swap-demo-@VERSION@-win32.zip i686-w64-mingw32-objcopy -O elf32-i386 string-swap-demo.exe|FAIL: string-swap-demo-@VERSION@-win32.zip: the exe is not a 32-bit PE
release|an msi that is none|echo garbage >string-swap-demo-@VERSION@-win32.msi|FAIL: string-swap-demo-@VERSION@-win32.msi: not a 32-bit (Intel) package: msiinfo reads no Template
release|an msi for x64|msibuild string-swap-demo-@VERSION@-win32.msi -s string-swap-demo none 'x64;1033'|FAIL: string-swap-demo-@VERSION@-win32.msi: not a 32-bit (Intel) package: Template: x64;1033
release|an msi of another version|msiinfo export string-swap-demo-@VERSION@-win32.msi Property >Property.idt && sed -i 's/^ProductVersion\t[^\r]*/ProductVersion\t0.0.1/' Property.idt && msibuild string-swap-demo-@VERSION@-win32.msi -i Property.idt && rm Property.idt|FAIL: string-swap-demo-@VERSION@-win32.msi: its ProductVersion is not @VERSION@
release|an msi of another name|msiinfo export string-swap-demo-@VERSION@-win32.msi Property >Property.idt && sed -i 's/^ProductName\t[^\r]*/ProductName\tfixture/' Property.idt && msibuild string-swap-demo-@VERSION@-win32.msi -i Property.idt && rm Property.idt|FAIL: string-swap-demo-@VERSION@-win32.msi: its ProductName is not string-swap-demo
release|an msi without LICENSE.txt|msiinfo export string-swap-demo-@VERSION@-win32.msi File >File.idt && grep -q 'LICENSE\.txt' File.idt && sed -i '/LICENSE\.txt/d' File.idt && msibuild string-swap-demo-@VERSION@-win32.msi -i File.idt && rm File.idt|FAIL: string-swap-demo-@VERSION@-win32.msi: its files are not packaging/manifests/msi.txt's
release|an msi that replaces PATH|msiinfo export string-swap-demo-@VERSION@-win32.msi Environment >Environment.idt && grep -q '\[~\];' Environment.idt && sed -i 's/\[~\];//' Environment.idt && msibuild string-swap-demo-@VERSION@-win32.msi -i Environment.idt && rm Environment.idt|FAIL: string-swap-demo-@VERSION@-win32.msi: no entry that appends its folder to the system PATH
release|an RPM more|mkdir more && cp string-swap-demo-@VERSION@-1.x86_64.rpm more/|FAIL: the release has RPMs (string-swap-demo-@VERSION@-1.x86_64.rpm string-swap-demo-@VERSION@-1.x86_64.rpm), and the README promises one
release|a static .deb|dpkg-deb -R string-swap-demo_@VERSION@-1_amd64.deb deb && mkdir linux && tar -xzf string-swap-demo-@VERSION@-Linux-x86_64.tar.gz -C linux && cp linux/*/bin/string-swap-demo deb/usr/bin/ && dpkg-deb -b deb string-swap-demo_@VERSION@-1_amd64.deb >/dev/null && rm -r deb linux|FAIL: string-swap-demo_@VERSION@-1_amd64.deb: its program does not link the system's C library, as the README says
release|an RPM program with its symbols|mkdir -p tree/usr/bin && echo 'int main(void) { return 0; }' >main.c && cc main.c -o tree/usr/bin/string-swap-demo && chmod 0644 tree/usr/bin/string-swap-demo && echo /usr/bin/string-swap-demo >list && mv "$(fixture_rpm string-swap-demo)" string-swap-demo-@VERSION@-1.x86_64.rpm && rm -r tree list main.c fixture.spec rpmbuild.log rpm|FAIL: string-swap-demo-@VERSION@-1.x86_64.rpm: its program keeps its symbols, and the README promises it stripped
distcheck|--judge||-
distcheck|--judge|echo 2 >fixture/packaging/source-date-epoch|distcheck: the tarball does not date its own source: it is stamped "2", the build dates by "1"
distcheck|--judge|sed -i /man1/d fixture/CMakeLists.txt|distcheck: the install staged no /usr/local/share/man/man1/string-swap-demo.1
distcheck|--judge|sed -i s/give/take/ fixture/string-swap-demo|distcheck: the staged program does not print the two lines
distcheck|--judge|sed -i 's#^sudo rmdir /usr/local/share/doc/string-swap-demo$#sudo rmdir /usr/local/share/doc/nosuch#' fixture/README.md|distcheck: the README line "rmdir /usr/local/share/doc/nosuch" fails
distcheck|--judge|echo 'install(CODE "file(WRITE \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/man/extra x)")' >>fixture/CMakeLists.txt|distcheck: the uninstall of the README leaves files:
distcheck|--judge|echo 'install(DIRECTORY DESTINATION share/extra)' >>fixture/CMakeLists.txt|distcheck: the uninstall of the README leaves ./bin ./share ./share/doc ./share/extra ./share/man ./share/man/man1, not bin, share/doc and share/man/man1
distcheck|--judge|sed -i 's#DESTINATION share/doc/string-swap-demo)#DESTINATION share/doc/string-swap-demo PERMISSIONS OWNER_READ OWNER_WRITE)#' fixture/CMakeLists.txt|-rw------- usr/local/share/doc/string-swap-demo/README.md
distcheck|--judge|sed -i 's#DESTINATION bin)#DESTINATION bin PERMISSIONS OWNER_READ OWNER_WRITE)#' fixture/CMakeLists.txt|-rw------- usr/local/bin/string-swap-demo
distcheck|--judge|sed -i 's#DESTINATION bin)#DESTINATION bin PERMISSIONS OWNER_READ OWNER_WRITE)#' fixture/CMakeLists.txt|distcheck: the install staged modes other than 0755 for folders and programs and 0644 for the rest:
distcheck|not REUSE||distcheck: reuse lint finds the release not compliant with REUSE
hardening|none||-
hardening|no stack protector|-fno-stack-protector| Stack protected: no, not found!
hardening|lazy binding|-Wl,-z,lazy| Immediate binding: no, not found!
startup|none||-
startup|changed|s/2,000/2,001/|doc.md does not carry this row; it says: | Debian 99 | `fixture` | GCC 1.0 | glibc 1.0-1 | 1,000 | 2,000 | 2.00 |
startup|another glibc|s/glibc 1.0-1/glibc 1.0-2/|-
startup|--check||-
startup|--write|s/Debian 99/@RELEASE@/|-
startup|--write||doc.md has no row that starts '| @RELEASE@ | `fixture` |': add one to its table
reproducible|none||-
reproducible|changed||DIFFERENT: first.bin second.bin
reproducible|folders||-
reproducible|folders, one file more||the two builds made different sets of files:
reproducible|folders, one changed||DIFFERENT: first/b.bin second/b.bin
sha256|none||-
sha256|changed||check-sha256: fixture.txt does not match fixture.txt.sha256
sha256|missing||check-sha256: no fixture.txt.sha256 beside fixture.txt
sha256|a path||check-sha256: fixture.txt.sha256 is not one line naming fixture.txt bare: e80b71cd14d3cbd65f4173abcbfcf01a545dbca32a72d575108b553a648cc96f  @HERE@/fixture.txt
lint|spdx||-
lint|spdx|src/main.cpp s/SPDX-License-Identifier[:]/Licence:/|FAIL: no SPDX-License-Identifier line near the top of src/main.cpp
lint|usage||-
lint|usage|packaging/check-sha256 s/usage: packaging\/check-sha256 FILE" >/usage: check-sha256" >/|FAIL: packaging/check-sha256: its header's usage 'packaging/check-sha256 FILE' is in no usage message it prints
lint|usage|cmake/scripts/dist.cmake s/"usage: cmake -D GIT/"cmake -D GIT/|FAIL: cmake/scripts/dist.cmake: its header's usage 'cmake -D GIT=git -D GZIP=gzip -D SOURCE_DIR=... -D OUTPUT_DIR=... -D NAME=... -P dist.cmake' is in no usage message it prints
lint|links||-
lint|links|README.md s/(BUILDING\.md)/(BUILDIN.md)/|FAIL: README.md links to BUILDIN.md, which does not exist
lint|links|README.md s/(BUILDING\.md)/(BUILDING.md#no-such-heading)/|FAIL: README.md links to BUILDING.md#no-such-heading, and ./BUILDING.md has no such heading
lint|quotes||-
lint|quotes|README.md s/string-swap-demo: write error: No space/string-swap-demo: cannot write: No space/|FAIL: README.md: an example shows 'string-swap-demo: cannot write: No space left on device', neither the two lines nor the error line
lint|quotes|README.md s/string-swap-demo: write error: No space/string-swap-demo: cannot write: No space/|FAIL: README.md has no example of the two lines and of the error line
lint|quotes|packaging/debian/control s/with exit status 1/with a status of 1/|FAIL: packaging/debian/control quotes no statuses
lint|quotes|README.md s/and exits 1:/and exits 3:/|FAIL: README.md gives a failed write's status as 3, not 1
lint|quotes|packaging/string-swap-demo.1.in s/(status 141 in a shell)/(status 142 in a shell)/|FAIL: packaging/string-swap-demo.1.in gives SIGPIPE's status as 142, not 141
lint|quotes|packaging/string-swap-demo.1.in s/^\.B 1$/.B 2/|FAIL: packaging/string-swap-demo.1.in's EXIT STATUS lists '0 2', not '0 1'
lint|quotes|packaging/debian/control s/"give me"/"give it"/|FAIL: packaging/debian/control quotes the strings as 'give it|a cup|a cup|give me', not 'give me|a cup' (built), then maybe 'a cup|give me' (printed)
lint|quotes|bench/startup-goals.txt s/^default 3.5 0.4$/default 35 0.4/|FAIL: README.md gives the start-up figures as 0.4 times printf and 3.5 times the floor, where bench/startup-goals.txt's default goals are 0.4 and 35
lint|quotes|README.md s/^- none yet:/- `0000 0000 0000 0000 0000  0000 0000 0000 0000 0000`:/|FAIL: README.md or NEWS.md names the release key 0000000000000000000000000000000000000000, which KEYS does not hold
lint|quotes|README.md s/^- none yet:/- no key yet:/|FAIL: KEYS holds no key, and README.md's list of fingerprints does not say 'none yet'
lint|quotes|NEWS.md 0,/^Signed by /{/^Signed by /d}|FAIL: NEWS.md's newest entry does not say which key signed it: Signed by `FINGERPRINT`, or Signed by no published key
lint|quotes|packaging/string-swap-demo.1.in s/^1$/2/|FAIL: packaging/string-swap-demo.1.in: an example gives the status as '2', not 1
lint|quotes|README.md s/^  string-swap-demo: write error: /  string-swap-demo: write failed: /|FAIL: README.md quotes the error line as 'string-swap-demo: write failed: No space left on device ``', not 'string-swap-demo: write error'
lint|quotes|KEYS $a-----BEGIN PGP PUBLIC KEY BLOCK-----|FAIL: KEYS has a key block that gpg --show-keys cannot read
lint|quotes|KEYS $r keyring/clone/KEYS|FAIL: KEYS holds the key @KEY@, whose fingerprint README.md does not list
lint|reuse||-
lint|reuse|.reuse/dep5 s/^License: MIT$/License: GPL-2.0-only/|FAIL: reuse lint finds the tree not compliant:
lint|reuse|LICENSES/MIT.txt s/MIT License/MIT Licence/|FAIL: LICENSES/MIT.txt, which REUSE reads, is not LICENSE
lint|packages||-
lint|packages|packaging/workflow-packages.txt s/^debug:/debugging:/|FAIL: the workflow debug has no line in packaging/workflow-packages.txt
lint|packages|packaging/workflow-packages.txt s/^debug:/debugging:/|FAIL: packaging/workflow-packages.txt has a line for debugging, which is no workflow preset
lint|packages|.ci/workflows.sh s/^for preset in lint default dist; do$/for preset in lint default dists; do/|FAIL: .ci/workflows.sh runs first the workflow dists, which is no workflow preset
lint|packages|.ci/prove-suite.sh s/^\( *default . distcheck\) /\1s /|FAIL: .ci/prove-suite.sh leaves the workflow distchecks to others, and it is no workflow preset
lint|packages|CMakePresets.json s/"STRING_SWAP_DEMO_EXPECTED_SKIPS": "none"/"STRING_SWAP_DEMO_EXPECTED_SKIPS": "memcheck"/|FAIL: the preset memcheck skips the case memcheck, its own (labelled memcheck)
lint|packages|CMakePresets.json s/"STRING_SWAP_DEMO_EXPECTED_SKIPS": "none"/"STRING_SWAP_DEMO_EXPECTED_SKIPS": ""/|FAIL: the preset memcheck pins no skips (STRING_SWAP_DEMO_EXPECTED_SKIPS), and the case memcheck is its own
lint|packages|cmake/architectures.txt s/ aarch64-linux-gnu / nosuch-linux-gnu /|FAIL: cmake/architectures.txt's row arm64, column TRIPLE, says 'nosuch-linux-gnu', where dpkg-architecture -a arm64 -qDEB_HOST_GNU_TYPE says 'aarch64-linux-gnu'
lint|packages|cmake/architectures.txt s/ aarch64 \(.\) - /  \1 - /|FAIL: @HERE@/copy/cmake/architectures.txt: the row arm64, column QEMU, is empty: write - for none
lint|packages|cmake/architectures.txt s/^i386 \(.\) i686 /i386 \1 armv7l /|FAIL: @HERE@/copy/cmake/architectures.txt: the rows armhf and i386 have one UNAME, armv7l: a UNAME names one row
lint|packages|cmake/architectures.txt s/ i686-linux-gnu / arm-linux-gnueabihf /|FAIL: @HERE@/copy/cmake/architectures.txt: the rows armhf and i386 have one TRIPLE, arm-linux-gnueabihf: a TRIPLE names one row
lint|packages|cmake/architectures.txt s/^i386 /armhf /|FAIL: @HERE@/copy/cmake/architectures.txt: the rows armhf and armhf have one DEBIAN, armhf: a DEBIAN names one row
lint|packages|packaging/debian/control s/valgrind \[amd64 /valgrind [amd64 mips64el /|FAIL: packaging/debian/control's valgrind architectures name mips64el, which cmake/architectures.txt has no row for
lint|packages|BUILDING.md s/`linux-arm64`/`linux-nosuch`/|FAIL: BUILDING.md names the cross preset linux-nosuch, which cmake/architectures.txt has no row for
lint|packages|BUILDING.md s/`linux-arm64`/`linux-nosuch`/|FAIL: BUILDING.md does not name the cross preset linux-arm64, which cmake/architectures.txt has a row for
lint|packages|packaging/rpm/string-swap-demo.spec /^BuildRequires:  tmux$/d|FAIL: packaging/rpm/string-swap-demo.spec's BuildRequires lacks tmux, Fedora's name of tmux, which tests/process-cases.sh needs for tmux
lint|packages|packaging/rpm/string-swap-demo.spec /^BuildRequires:  strace$/d|FAIL: packaging/rpm/string-swap-demo.spec's BuildRequires lacks strace, Fedora's name of strace, which tests/process-cases.sh needs for strace
lint|packages|tests/process-cases.sh s/need tmux tmux$/need tmux tmux-ng/|FAIL: tests/lint.sh gives no Fedora name of the Debian package tmux-ng, which tests/process-cases.sh needs for tmux
lint|packages|README.md s/^sudo apt-get install --no-install-recommends g++ cmake make$/sudo apt-get install g++ cmake make/|FAIL: README.md shows 'sudo apt-get install --no-install-recommends g++ cmake make' 0 times, not once (packaging/workflow-packages.txt's README line 1)
lint|packages|CMakePresets.json s/{ "name": "linux-arm64", "steps"/{ "name": "linux-arm46", "steps"/|FAIL: cmake/architectures.txt's row arm64 has no workflow preset linux-arm64
lint|packages|CMakePresets.json s/{ "name": "linux-arm64", "steps"/{ "name": "linux-arm46", "steps"/|FAIL: the workflow preset linux-arm46 names an architecture that cmake/architectures.txt lacks
lint|packages|cmake/architectures.txt s/^s390x /s390z /|FAIL: cmake/architectures.txt's row s390z: dpkg-architecture knows no architecture s390z
lint|packages|tests/process-cases.sh 1a\    need fixture fixture-tools|FAIL: packaging/debian/control's Build-Depends lacks fixture-tools, for fixture (tests/process-cases.sh:2)
lint|packages|tests/process-cases.sh 1a\    need fixture fixture-tools|FAIL: neither the README nor packaging/workflow-packages.txt installs fixture-tools, for fixture (tests/process-cases.sh:2)
lint|format||-
lint|format|src/main.cpp s/^    /   /|FAIL: clang-format would change the formatting
lint|shellcheck|packaging/check-sha256 s/cp "$1" "$1.sha256"/cp $1 "$1.sha256"/|FAIL: shellcheck has findings
lint|structure||-
lint|structure|src/main.cpp s/first\.swap(second)/std::swap(first, second)/|FAIL: copy/src/main.cpp: the member swap is called 0 times (at none), not once
lint|structure|src/main.cpp s/"give me"/"give it"/|FAIL: copy/src/main.cpp:10: string 1 is not constructed from "give me" but from "give it"
lint|structure|src/main.cpp s/first\.swap(second)/second.swap(first)/|FAIL: copy/src/main.cpp:12: the member swap is not called on the first string with the second
lint|structure|src/main.cpp s/<< first <</<< second <</|FAIL: copy/src/main.cpp:18: insertion 1 is not of string 1
lint|structure|src/main.cpp 0,/std::endl;/s/std::endl;/std::flush;/|FAIL: copy/src/main.cpp:18: the string is not inserted into std::cout and followed by std::endl
lint|structure|src/main.cpp /std::cout << second/d|FAIL: copy/src/main.cpp: 1 insertions of a string into a stream (at 18:5), not two
lint|structure|src/main.cpp s/^    std::string second("a cup");$/&\n    std::string third("a cup");/|FAIL: copy/src/main.cpp: 3 std::string objects (at 10:5 11:5 12:5), not two
lint|structure|src/main.cpp s/^    first\.swap(second);$/    std::cout << std::flush;\n&/|FAIL: copy/src/main.cpp:12: output before the member swap (line 13)
lint|clang-symbols||FAIL: gcc.prog was not built by Clang
lint|clang-symbols|__cxx11 __1|-
lint|clang-symbols|__1 __cxx11|FAIL: gcc.prog has no std::__1 strings
lint|clang-symbols|__1 __cxx11|FAIL: gcc.prog holds std::__cxx11 strings
lint|fixtures||-
lint|fixtures|tests/checkers.sh /^sha256.changed/d;/^sha256.missing/d;/^sha256.a path/d|FAIL: packaging/check-sha256 checks, and no row of tests/checkers.sh gives it a fault to refuse
lint|fixtures|tests/checkers.sh /^lint.links.README/d|FAIL: tests/lint.sh links checks, and no row of tests/checkers.sh gives it a fault to refuse
lint|fixtures|packaging/check-sha256 s/, 1 it does not (said on stderr)//|FAIL: packaging/check-sha256 exits 1, and its header's exit status gives 1 no meaning
lint|fixtures|packaging/rpm.sh s#"$here/check-rpm-install" "$binary"#true#|FAIL: packaging/check-rpm-install is held, and nothing but its fixtures runs it
lint|fixtures|tests/CMakeLists.txt s/ usage spdx / usage /|FAIL: tests/lint.sh spdx is held, and no test of tests/CMakeLists.txt applies it to the tree
lint|fixtures|packaging/check-sha256 /^# exit status:/d|FAIL: packaging/check-sha256: its header gives no exit status
lint|fixtures|packaging/package-of rm|FAIL: the fixtures check passes over packaging/package-of, which is not here
lint|fixtures|tests/CMakeLists.txt s/ deb-sh rpm-sh$/ rpm-sh/|FAIL: tests/checkers.sh's kind deb-sh is run by no test of tests/CMakeLists.txt and not by .ci/run
lint|fixtures|tests/lint.sh /^#          - refusals: /d|FAIL: tests/lint.sh's header does not say what its check refusals holds
lint|refusals||-
lint|refusals|tests/checkers.sh /^sha256.a path/d|FAIL: packaging/check-sha256 refuses 'check-sha256: $name.sha256 is not one line naming $name bare: $line', and no row of tests/checkers.sh expects it
lint|refusals|tests/checkers.sh /^sign.--local-user/d|FAIL: packaging/sign-release takes --local-user, and no row of tests/checkers.sh gives it
lint|refusals|tests/checkers.sh /^release.an RPM program with its symbols/d|FAIL: .ci/check-release.sh refuses '$(basename "$package"): its program keeps its symbols, and the README promises it stripped' as another of its refusals does, and fewer rows of tests/checkers.sh expect that than refusals print it
lint|refusals|packaging/check-sha256 /^\[ -f "$1.sha256" \]/i # unexercised: no row yet|FAIL: packaging/check-sha256 marks 'check-sha256: no $name.sha256 beside $name' unexercised, and a row of tests/checkers.sh expects it: drop the mark
deb-sh|none|9.9.9-1|-
deb-sh|a changelog behind|9.9.8-1|debian/changelog is at 9.9.8-1, the release at 9.9.9: add a changelog entry
deb-sh|no build log||deb.sh: no build log fixture.build beside fixture.changes
rpm-sh|a spec behind|9.9.8-1|rpm.sh: packaging/rpm/string-swap-demo.spec is at version 9.9.8, the release at 9.9.9: update its Version and %changelog
rpm-sh|a string-swap-demo.spec of its Version alone|9.9.9-1|rpm.sh: rpmbuild exited with 1 and made 0 of the 3 packages (the RPM, its -debuginfo and the source RPM); its log: @HERE@/source-release/out/string-swap-demo-9.9.9.rpm.build
rpm-sh|a bare package|9.9.9-1|FAIL: rpmlint finds errors or warnings in string-swap-demo-9.9.9-1.@ARCH@.rpm, string-swap-demo-debuginfo-9.9.9-1.@ARCH@.rpm or string-swap-demo-9.9.9-1.src.rpm
rpm-sh|--build-only|9.9.9-1|rpm.sh: rpmbuild exited with 1 and made 0 of the 3 packages (the RPM, its -debuginfo and the source RPM); its log: @HERE@/source-release/out/string-swap-demo-9.9.9.rpm.build
harness|writes once|injected-write-error|FAIL: C, the second line's write: once wrote to standard output 1 time(s), and each line must be a write of its own
harness|fails, then skips|fail-then-skip|FAIL: first
harness|--all|fixture|FAIL: silent-skip exited as skipped, and gave no reason
harness|--registry|linux runner=none static=no sanitizers= stdlib= packages=yes debug=no machine=x86_64 compiler=gnu|-
signed-release|none||-
plot|none||-
plot|--write plot/doc.md||-
plot|no member swap|sed -i '/"BM_MemberSwap\/1"/d' run.json|the benchmark's output holds no BM_MemberSwap.dat
plot|no copy exchange|sed -i '/"BM_CopyExchange\/1"/d' run.json|the benchmark's output holds no BM_CopyExchange.dat
plot|no context|sed -i '/"context"/,/},$/d; s/^"benchmarks"/{"benchmarks"/' run.json|the benchmark's output holds no context
plot|no capacity|sed -i 's/"short_string_capacity": 15, //' run.json|the benchmark reports no short-string capacity
plot|no figure|printf '%s\n' '#!/bin/sh' 'cat >/dev/null' >bin/gnuplot|gnuplot drew no SVG in plot/figure.svg
prove-suite|none||-
prove-suite|--previous||NEWS.md names no commit for the release before this one
prove-suite|--host-ran-workflows|sed -i /Autopkgtest/d testing-sbuild.build|-
prove-suite|a build that failed|sed -i 's/^Status: .*/Status: failed/' testing-sbuild.build|FAIL: sbuild's summary gives Status: failed, not successful
prove-suite|no summary|: >testing-sbuild.build|FAIL: sbuild's summary gives Status: nothing, not successful
prove-suite|a test that failed|sed -i 's/^Autopkgtest: .*/Autopkgtest: fail/' testing-sbuild.build|FAIL: sbuild's summary gives Autopkgtest: fail, not pass
prove-suite|no install test|sed -i '/purging test\.$/d' testing-piuparts.log|FAIL: piuparts did not pass its Installation and purging test
prove-suite|no upgrade test|sed -i /upgrade/d testing-piuparts.log|FAIL: piuparts did not pass its Installation, upgrade and purging tests
prove-suite|an upgrade from the new release|sed -i s/1.0.0-1/9.9.9-1/ testing-piuparts.log|FAIL: piuparts never installed string-swap-demo 1.0.0: no upgrade was tested
prove-suite|a skip that may_skip does not let|echo 'SKIP: workflow deb: this release has no lintian' >>testing-user.log|FAIL: workflow deb skips on testing, and .ci/prove-suite.sh's may_skip does not let it
prove-suite|a skip of a part of a name|echo 'SKIP: workflow windows: fixture' >>testing-user.log|FAIL: workflow windows skips on testing, and .ci/prove-suite.sh's may_skip does not let it
first-build|none||-
first-build|a wrong line|sed -i 1d plain.out|FAIL: the plain build's program did not print the two lines
first-build|no shared runtimes said|sed -i /Linking/d configure.log|FAIL: configure did not say that it links against the shared runtimes
first-build|a static program|c++ -static -x c++ -o plain/string-swap-demo - <<<'int main() {}'|FAIL: the plain build's program is static, where no static library is installed
first-build|no git said|sed -i /git/d configure.log|FAIL: configure did not say that git, which dates a checkout, is not installed
first-build|no .buildinfo|rm packages/fixture.buildinfo|FAIL: cpack made no one .buildinfo
first-build|a .buildinfo that knows dpkg|sed -i /dpkg/d packages/fixture.buildinfo|FAIL: the .buildinfo has no line ^ not known: there is no dpkg here
first-build|a .buildinfo that names a commit|sed -i 's/^Source-Commit: .*/Source-Commit: 0/' packages/fixture.buildinfo|FAIL: the .buildinfo has no line ^Source-Commit: not known: git is not installed, and this is a git checkout$
first-build|a .buildinfo that names a checksum|sed -i 's/^Source-Release-Sha256: .*/&./' packages/fixture.buildinfo|FAIL: the .buildinfo has no line ^Source-Release-Sha256: not known: git is not installed, and this is a git checkout$
first-build|notices that name a package|echo 'Package: libc6' >plain/THIRD-PARTY-NOTICES|FAIL: the notices do not say that no package manager tells where a library came from
first-build|a package case that runs|: >no-map.log|FAIL: without a link map, the package case does not skip
first-build|lines ended by CRLF without bash|sed -i 's/$/\r/' no-bash.out|FAIL: the build without bash made a program that did not print the two lines
first-build|no notices said|sed -i /THIRD-PARTY/d no-bash.log|FAIL: configure without bash did not say why it makes no notices
first-build|tests registered|sed -i /tests/d no-bash.log|FAIL: configure without bash did not say that it registers no tests
first-build|cpack packs|echo 0 >cpack.status|FAIL: cpack packed a program without its notices
first-build|cpack says nothing|: >cpack.log|FAIL: cpack did not say why it packs no program without its notices
first-build|no warnings cached|: >flags/CMakeCache.txt|FAIL: the build's cache lists no warning flags
first-build|a flag lost|sed -i 's/ -Wextra//' flags.log|FAIL: the build did not pass -Wextra
first-build|CXXFLAGS lost|sed -i 's/ -DSTRING_SWAP_DEMO_PROBE//' flags.log|FAIL: the build did not pass -DSTRING_SWAP_DEMO_PROBE
first-build|LDFLAGS lost|sed -i 's/ -Wl,--defsym=string_swap_demo_probe=0//' flags.log|FAIL: the build did not pass -Wl,--defsym=string_swap_demo_probe=0
first-build|an older package|tar --mtime=@1999999999 -C clone/build -czf clone/build/fixture.tar.gz tree|FAIL: the package is dated 2033-05-18 03:33:19, not by the later commit
first-build|an older manual page|sed -i s/2033-05-18/2033-05-17/ clone/build/string-swap-demo.1|FAIL: the manual page is not dated by the later commit
signed-release|a file unlisted||FAIL: SHA256SUMS does not list extra.txt
signed-release|a line that goes on past sqv|s/SHA256SUMS \&\& sha256sum/SHA256SUMS; sha256sum/|FAIL: the README's line passes the forged release
signed-release|a line that goes on past sqv|s/SHA256SUMS \&\& sha256sum/SHA256SUMS; sha256sum/|FAIL: the README's line went on to check the files of the forged release
signed-release|a line that hides the signer|s/SHA256SUMS \&\& sha256sum/SHA256SUMS >\/dev\/null \&\& sha256sum/|FAIL: the README's line does not print the fingerprint of the key that signed
signed-release|a line that checks no file|s/ \&\& sha256sum -c --ignore-missing SHA256SUMS$//|FAIL: the README's line checked not every one of the 1 files listed
signed-release|a line that refuses all|s/ \&\& sha256sum -c --ignore-missing SHA256SUMS$/ >\/dev\/null; printf refused; false/|FAIL: the README's line refuses a release signed by the key in KEYS: refused
sign|none|:|-
sign|signed before|sha256sum fixture.txt other.txt >SHA256SUMS && echo signature >SHA256SUMS.asc|-
sign|no gpg|:|sign-release: gpg is not installed (Debian package gnupg)
sign|no key|: >../gnupg/no-key|sign-release: no secret key (gpg's default) in @HERE@/gnupg: give one with --local-user KEY, or make one with gpg --quick-generate-key
sign|empty|rm ./*|sign-release: release holds no artefact to sign
sign|changed|echo more >>fixture.txt|sign-release: fixture.txt is not what its .sha256 says
sign|vouching for a file not there|rm other.txt|sign-release: other.txt.sha256 vouches for other.txt, which is not in release
sign|a list not its own|echo "a list of someone else's" >SHA256SUMS|sign-release: release/SHA256SUMS is there already and lists other files or sums: move it aside
sign|--local-user fixture|:|-
sign|--local-user fixture|: >../gnupg/no-key|sign-release: no secret key fixture in @HERE@/gnupg: give one with --local-user KEY, or make one with gpg --quick-generate-key
build-log|none|:|-
build-log|warned|echo 'CMake Warning at CMakeLists.txt:1 (message):' >>build.log|check-build-log: the build's configure warns (above)
build-log|dh warned|echo 'dh: warning: Copying nocheck into DEB_BUILD_OPTIONS: It was in DEB_BUILD_PROFILES and but not in DEB_BUILD_OPTIONS' >>build.log|check-build-log: the build warns: dh: warning: Copying nocheck into DEB_BUILD_OPTIONS: It was in DEB_BUILD_PROFILES and but not in DEB_BUILD_OPTIONS
build-log|a dh tool warned|echo 'dh_shlibdeps: warning: Compatibility levels before 10 are deprecated (level 9 in use)' >>build.log|check-build-log: the build warns: dh_shlibdeps: warning: Compatibility levels before 10 are deprecated (level 9 in use)
build-log|dpkg warned|echo 'dpkg-architecture: warning: specified GNU system type aarch64-linux-gnu does not match CC system type x86_64-linux-gnu, try setting a correct CC environment variable' >>build.log|check-build-log: the build warns: dpkg-architecture: warning: specified GNU system type aarch64-linux-gnu does not match CC system type x86_64-linux-gnu, try setting a correct CC environment variable
build-log|armhf's __aeabi_atexit|echo "dpkg-shlibdeps: warning: debian/string-swap-demo/usr/bin/string-swap-demo contains an unresolvable reference to symbol __aeabi_atexit@CXXABI_ARM_1.3.3: it's probably a plugin" >>build.log|-
build-log|libc6's diversion|printf '%s\n' 'dpkg-shlibdeps: warning: diversions involved - output may be incorrect' ' diversion by libc6 from: /lib/ld-linux-aarch64.so.1' >>build.log|-
build-log|another diversion|printf '%s\n' 'dpkg-shlibdeps: warning: diversions involved - output may be incorrect' ' diversion by fixture from: /usr/lib/libfixture.so.1' >>build.log|check-build-log: the build warns: dpkg-shlibdeps: warning: diversions involved - output may be incorrect
build-log|another unresolved symbol|echo "dpkg-shlibdeps: warning: debian/string-swap-demo/usr/bin/string-swap-demo contains an unresolvable reference to symbol __aeabi_idiv@GCC_3.5: it's probably a plugin" >>build.log|check-build-log: the build warns: dpkg-shlibdeps: warning: debian/string-swap-demo/usr/bin/string-swap-demo contains an unresolvable reference to symbol __aeabi_idiv@GCC_3.5: it's probably a plugin
build-log|one fewer|sed -i 's/out of 2$/out of 1/' build.log|check-build-log: the build registered 2 tests, and its log shows 1 run and passed
build-log|silent|sed -i '/ -c .*src\/main\.cpp"\?$/d' build.log|check-build-log: the log shows no compile or no link line of the program
build-log|none registered|rm build/CTestTestfile.cmake|check-build-log: the build in build-log/build registered no tests
build-log|hardened|:|-
build-log|hardened, without stack clash protection|sed -i 's/ -fstack-clash-protection / /' build.log|check-build-log: the compile line lacks -fstack-clash-protection
build-log|hardened, with lazy binding|sed -i 's/ -Wl,-z,now / /' build.log|check-build-log: the link line lacks -Wl,-z,now
rpm-install|none|:|-
rpm-install|lines reversed|sed -i "2s/.*/echo ${expected_lines[1]}; echo ${expected_lines[0]}/" tree/usr/bin/string-swap-demo|FAIL: the installed program printed '@LINE2@\n@LINE1@\nstatus 0', not the two lines and status 0
rpm-install|a failed write unreported|sed -i 's/exit 1$/exit 0/' tree/usr/bin/string-swap-demo|FAIL: the installed program, writing to /dev/full, exited with 0, not 1
rpm-install|a folder it does not own|sed -i '/^\/usr\/share\/fixture$/d' list|FAIL: erased, the RPM leaves the folder changed: ./usr/share/fixture
rpm-install|another name|:|FAIL: rpm -q does not know the installed package as fixture-1-1.noarch
rpm-install|another name|:|FAIL: rpm -e string-swap-demo fails
rpm-install|cut short|:|FAIL: rpm -i string-swap-demo-1-1.noarch.rpm fails
msi-build|none||-
msi-build|extra|string-swap-demo-9.9.9-win32/extra|@ROOT@/packaging/windows/string-swap-demo.wxs has no File for extra, which @HERE@/string-swap-demo-9.9.9-win32.zip holds
msi-build|unversioned||string-swap-demo.exe in @HERE@/string-swap-demo-9.9.9-win32.zip has no version resource, without which Windows Installer cannot tell a newer one
msi-build|a certificate without its key||STRING_SWAP_DEMO_AUTHENTICODE_KEY is not set: signing takes a certificate and its key
msi-build|a key that is not here||STRING_SWAP_DEMO_AUTHENTICODE_KEY names @HERE@/no-key.pem, which is not here
msi-build|another certificate's key||osslsigncode cannot sign package.msi with @HERE@/cert.pem: Failed to checking the consistency of a private key: @HERE@/other.pem
msi-build|no OUTPUT||msi.cmake: OUTPUT is not set
msi-build|two top folders||@HERE@/string-swap-demo-9.9.9-win32.zip holds no one top folder: @HERE@/msi-build/msi/files/other;@HERE@/msi-build/msi/files/string-swap-demo-9.9.9-win32
dist|none|## 9.9.9|-
dist|news|## 0.0.1|NEWS.md's first line is '## 0.0.1', not '## 9.9.9': write the news of 9.9.9 at its top before its release
dist|no gzip|## 9.9.9|The source release needs gzip, which was not found when this build was configured
dist|no NAME|## 9.9.9|dist.cmake: NAME is not set
dist|no commit|## 9.9.9|The source release is made from a git clone of the project with at least one commit, and @HERE@/dist is none. In an unpacked source release, put its tarball beside its folder and configure again: dist, distcheck and deb then use it.
notices|licence|/usr/share/common-licenses/No-Such-Licence|notices.sh: /usr/share/doc/../../..@HERE@/notices/pkg/copyright names /usr/share/common-licenses/No-Such-Licence, which is not here
notices|an empty map||notices.sh: notices/map names no library or start file
notices|unowned||notices.sh: no Debian package owns @HERE@/notices/libfixture.a, which the program is linked with
notices|no copyright||notices.sh: ../../..@HERE@/notices/pkg has no /usr/share/doc/../../..@HERE@/notices/pkg/copyright to take its licence from
EOF

# The programs' source: a buffer for the stack protector to guard, a call
# that glibc and MinGW-w64 both fortify, and, with -DWX, a section both
# writable and executable; with -DUNRESOLVED, a call of a function that no
# object defines; with -DSNPRINTF, snprintf in strcpy's place, which
# MinGW-w64 does not fortify.
cat >program.cpp <<'EOF'
#include <cstdio>
#include <cstring>
#ifdef WX
asm(".section .wx,\"awx\"\n.byte 0xc3\n.text");
#endif
#ifdef UNRESOLVED
extern "C" int missing_elsewhere();
#endif
int main(int argc, char **argv) {
    char line[16];
#ifdef SNPRINTF
    std::snprintf(line, sizeof line, "%s", argv[argc - 1]);
#else
    std::strcpy(line, argv[argc - 1]);
#endif
#ifdef UNRESOLVED
    if (argc > 9) return missing_elsewhere();
#endif
    return std::printf("%s\n", line) < 0;
}
EOF

# program KIND NAME LINK FLAG...: NAME built from program.cpp, with every
# protection but those FLAGs turn off, LINK (pie, static-pie, static or
# fixed, for elf) deciding how; NAME.built keeps its symbols, NAME is
# stripped, NAME.o is its object and NAME.starts the start files the link
# took, for the control-flow note's exemption.
# shellcheck disable=SC2054 # a linker flag's commas are its own
program() {
    local kind=$1 name=$2 link=$3 flags
    shift 3
    flags=(-O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
    if [ "$kind" = pe ]; then
        flags+=(-static -Wl,--dynamicbase -Wl,--nxcompat)
    else
        [ -z "$cf_flag" ] || flags+=("$cf_flag")
        flags+=(-Wl,-z,relro,-z,now -Wl,-z,noexecstack)
        case $link in
        pie) flags+=(-fPIE -pie) ;;
        static-pie) flags+=(-fPIE -static-pie) ;;
        static) flags+=(-static) ;;
        fixed) flags+=(-fno-PIE -no-pie) ;;
        esac
    fi
    # shellcheck disable=SC2086 # the compiler and its flags, a word each
    if ! { "$CXX" "${flags[@]}" "$@" -c program.cpp -o "$name.o" &&
        "$CXX" "${flags[@]}" "$@" "$name.o" -o "$name.built" -Wl,--trace >"$name.trace" &&
        "$STRIP" -o "$name" "$name.built"; }; then
        echo "checkers.sh: $CXX cannot build the fixture $name" >&2
        exit 2
    fi
    grep -E '\.o$' "$name.trace" | grep -vxF "$name.o" >"$name.starts"
}

# other_machine PROGRAM: its ELF header's machine made SPARC v9 (43), which
# no row of the table names, in its own byte order.
other_machine() {
    if [ "$(od -An -tu1 -j5 -N1 "$1" | tr -d ' ')" = 1 ]; then printf '\053\0'; else printf '\0\053'; fi |
        dd of="$1" bs=1 seek=18 conv=notrunc status=none
}

# drop_gnu_stack PROGRAM: its GNU_STACK program header made a NULL one, as
# a linker that writes none leaves it (GNU ld's -z nognustack is
# "ignored"), read in its own class and byte order, this machine's.
drop_gnu_stack() {
    local phoff size count i at
    if [ "$(od -An -tu1 -j4 -N1 "$1" | tr -d ' ')" = 2 ]; then
        phoff=$(od -An -tu8 -j32 -N8 "$1") size=$(od -An -tu2 -j54 -N2 "$1") count=$(od -An -tu2 -j56 -N2 "$1")
    else
        phoff=$(od -An -tu4 -j28 -N4 "$1") size=$(od -An -tu2 -j42 -N2 "$1") count=$(od -An -tu2 -j44 -N2 "$1")
    fi
    for ((i = 0; i < count; i++)); do
        at=$((phoff + i * size))
        [ "$(od -An -tx4 -j "$at" -N4 "$1" | tr -d ' ')" != 6474e551 ] ||
            printf '\0\0\0\0' | dd of="$1" bs=1 seek="$at" conv=notrunc status=none || return
    done
}

# The programs, split by |: KIND, NAME, LINK (as for program), the flags
# that take a protection away (@NO_GNU_STACK@: drop_gnu_stack after the
# link; @OTHER_MACHINE@: other_machine after it), more of protections.sh's options, and the
# line it must print (- where it must pass). @CF_OFF@ is the flag that turns
# the architecture's control-flow protection off, and its rows are only
# where it has one; @CF_NOTE@ its note; @CXX@ the compiler; @RCRT1@ its
# static PIE's start file; @PPC64_READELF@ a readelf that prints symbols
# as ppc64's does.
if [[ $kinds == *" elf"* || $kinds == *" pe "* ]]; then
    for tool in CXX STRIP OBJDUMP; do
        [ -n "${!tool:-}" ] || { echo "checkers.sh: $tool must name the build's tool" >&2; exit 2; }
    done
    triple=$("$CXX" -dumpmachine) || exit 2
    cf_flag=$("$root/packaging/architecture" TRIPLE "$triple" CF_FLAG) || exit 2
    cf_note=$("$root/packaging/architecture" TRIPLE "$triple" CF_NOTE) || exit 2
    rcrt1=$("$CXX" -print-file-name=rcrt1.o) || exit 2
    # @PPC64_READELF@: the build's readelf, but for the table of dynamic
    # symbols, which it prints as ppc64's readelf does, a function's local
    # entry before its section index ("FUNC    GLOBAL DEFAULT
    # [<localentry>: 8]   UND __strcpy_chk@GLIBC_2.17 (3)").
    # shellcheck disable=SC2016 # expanded by the stand-in
    printf '%s\n' '#!/bin/sh' 'case " $* " in' \
        '*" --dyn-syms "*) "$READELF" "$@" | sed "/ FUNC /s/ DEFAULT  */ DEFAULT [<localentry>: 8]   /" ;;' \
        '*) exec "$READELF" "$@" ;;' 'esac' >ppc64-readelf && chmod 0755 ppc64-readelf || exit 2
    # strip dates a PE by it, or else by the clock: the fixture's strip and
    # protections.sh's must give the same bytes, in any second.
    export SOURCE_DATE_EPOCH=1
fi
while IFS='|' read -r kind name link flags options want; do
    [[ $kinds == *" $kind "* ]] || continue
    [[ -n $cf_flag || "$flags$options$want" != *@CF_* ]] || continue
    ran=$((ran + 1))
    flags=${flags//@CF_OFF@/${cf_flag%%=*}=none}
    [ "$kind" != pe ] || name=$name.exe
    linked=${flags//@NO_GNU_STACK@/}
    # shellcheck disable=SC2086 # the row's flags, a word each
    program "$kind" "$name" "$link" ${linked//@OTHER_MACHINE@/}
    [[ $flags != *@NO_GNU_STACK@* ]] || drop_gnu_stack "$name" || exit 2
    [[ $flags != *@OTHER_MACHINE@* ]] || other_machine "$name" || exit 2
    options=${options//@CXX@/$CXX}
    options=${options//@PPC64_READELF@/$scratch/ppc64-readelf}
    args=(--built "$name.built" --strip "$STRIP" --objdump "$OBJDUMP" --objects "$name.o"
        --start-files "$(cat "$name.starts")")
    if [ "$kind" != pe ]; then
        args+=(--readelf "${READELF:?READELF must name the build\'s readelf}" --pie ON)
    else
        args+=(--headers "${HEADERS:?HEADERS must name the C library\'s header folders}")
    fi
    # The row's options, after the defaults, which they override; a
    # quoted option's words stay one.
    eval "args+=($options)"
    want=${want//@CF_NOTE@/$cf_note}
    checker=$(checker_of "$kind") || exit 2
    check "${args[@]}" "$name"
    judge "$kind, $name" $? "${want//@RCRT1@/$rcrt1}"
done <<'EOF'
elf|whole|pie|||-
elf-static|static-whole|static-pie|||-
elf|execstack|pie|-Wl,-z,execstack||FAIL: execstack: the stack is executable (GNU_STACK RWE)
elf|no-gnu-stack|pie|@NO_GNU_STACK@||FAIL: no-gnu-stack: no GNU_STACK header: the stack is executable
elf|no-relro|pie|-Wl,-z,norelro||FAIL: no-relro: no GNU_RELRO header: no RELRO
elf|sparc|pie|@OTHER_MACHINE@||FAIL: sparc: its machine, Sparc v9, is in no row of cmake/architectures.txt (column ELF): its control-flow note cannot be told
elf|lazy|pie|-Wl,-z,lazy|--linker ld|FAIL: lazy: partial RELRO: .got.plt outside GNU_RELRO stays writable
elf|lazy-no-plt|pie|-Wl,-z,lazy -fno-plt||FAIL: lazy-no-plt: no immediate binding (BIND_NOW): the GOT is written after start-up, outside RELRO
elf|fixed|fixed|||FAIL: fixed: of ELF type EXEC, not position-independent (DYN)
elf|pie-asked-fixed|pie||--pie OFF|FAIL: pie-asked-fixed: of ELF type DYN, and the build asks for one at a fixed address (EXEC)
elf-static|static-fixed|static||--pie OFF --cxx '@CXX@'|FAIL: static-fixed: at a fixed address (EXEC), and @RCRT1@ is there: a static PIE links, the exemption no longer holds
elf-static|unresolved|static-pie|-DUNRESOLVED -Wl,--unresolved-symbols=ignore-all -Wl,--export-dynamic||FAIL: unresolved: a static PIE whose relocations need symbols from elsewhere, which no loader resolves: missing_elsewhere
elf|no-ssp|pie|-fno-stack-protector||FAIL: no-ssp: no stack protector: __stack_chk_fail is not imported
elf|ppc64-symbols|pie||--readelf '@PPC64_READELF@'|-
elf|ppc64-symbols-no-ssp|pie|-fno-stack-protector|--readelf '@PPC64_READELF@'|FAIL: ppc64-symbols-no-ssp: no stack protector: __stack_chk_fail is not imported
elf-static|static-no-ssp|static-pie|-fno-stack-protector||FAIL: static-no-ssp: no stack protector in main: it never calls __stack_chk_fail
elf|no-fortify|pie|-U_FORTIFY_SOURCE|--compiler '@CXX@ -D_FORTIFY_SOURCE=2'|FAIL: no-fortify: no fortified call: no __*_chk function is imported
elf|debug-unfortified|pie|-U_FORTIFY_SOURCE|--compiler '@CXX@ -U_FORTIFY_SOURCE'|-
elf-static|other-build|static-pie||--built unresolved.built|FAIL: other-build: is not unresolved.built stripped: its code cannot be told from the build's symbols
elf|no-cf|pie|@CF_OFF@||FAIL: no-cf: no @CF_NOTE@ note (cmake/architectures.txt's column CF_NOTE), nor in its own no-cf.o: compiled without control-flow protection, or the column misnames the note
elf|no-cf-marked-starts|pie|@CF_OFF@|--objects whole.o --start-files whole.o|FAIL: no-cf-marked-starts: no @CF_NOTE@ note, though every start file carries it: the exemption no longer holds
pe|whole||||-
pe|no-dynamicbase||-Wl,--disable-dynamicbase||FAIL: no-dynamicbase.exe: no DYNAMIC_BASE in its DllCharacteristics
pe|no-nxcompat||-Wl,--disable-nxcompat||FAIL: no-nxcompat.exe: no NX_COMPAT in its DllCharacteristics
pe|wx||-DWX||FAIL: wx.exe: sections both writable and executable: .wx
pe|no-ssp||-fno-stack-protector||FAIL: no-ssp.exe: no stack protector in main: it never calls __stack_chk_fail
pe|no-fortify||-U_FORTIFY_SOURCE||FAIL: no-fortify.exe: no fortified call in main, which calls strcpy unfortified
pe|unfortifiable||-DSNPRINTF||-
EOF
[ "$ran" -gt 0 ] || { echo "checkers.sh: the table has no rows of$kinds" >&2; exit 2; }
[ "$failures" -eq 0 ] || exit 1
