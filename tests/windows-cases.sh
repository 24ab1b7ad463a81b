# shellcheck shell=bash disable=SC2154 # program, runner, run, lines, nl, expected_out, expected_error and the statuses come from cases.sh
# SPDX-License-Identifier: MIT
# Windows cases: the .exe under cmd, and its PE image, version information
# and manifest. Sourced by tests/cases.sh.

# cmd.exe's own redirection, and the exit status a batch file sees in
# %ERRORLEVEL%: 1 after a write error (a full device), 0 after a full run.
case_cmd_redirect() { # windows: process,windows
    local exe status
    exe=$(basename "$program")
    cp "$program" "$exe" || harness_error "cannot copy $program here"
    printf '%s\r\n' '@echo off' "$exe > Z:\dev\full" 'echo %ERRORLEVEL%' "$exe > out.txt" \
        'echo %ERRORLEVEL%' >check.bat || harness_error "cannot write check.bat"
    rm -f out.txt levels err
    "${runner[@]}" cmd /c check.bat >levels 2>err
    status=$?
    expect_status "cmd /c check.bat" "$status" 0
    expect_bytes "%ERRORLEVEL% after a full device, then after a full run" levels "$expected_error_status$nl$expected_status$nl"
    expect_bytes "cmd /c with > Z:\dev\full" err "$expected_error: No space left on device$nl"
    expect_bytes "cmd /c with > out.txt" out.txt "$expected_out"
}

# The exe as a user gets it: from the zip that cpack makes, stripped.
case_pe_image() { # windows: windows
    require_env OBJDUMP PACKAGED_PROGRAM
    # Its tools first, so that a missing one skips it before any check.
    need unzip unzip@windows
    need wrestool icoutils@windows
    need iconv Essential
    need xmllint libxml2-utils@windows
    local headers dll exe zips
    run_cpack "$PWD/packages" || return
    zips=(packages/*.zip)
    [ -f "${zips[0]}" ] || harness_error "cpack made no zip"
    rm -rf unpacked
    unzip -q -d unpacked "${zips[0]}" || harness_error "unzip cannot unpack ${zips[0]}"
    exe=$(echo unpacked/*/"$PACKAGED_PROGRAM")
    [ -f "$exe" ] || { fail "no $PACKAGED_PROGRAM in ${zips[0]}"; return; }
    headers=$("$OBJDUMP" -f -p "$exe") || harness_error "$OBJDUMP cannot read $exe"
    grep -q 'file format pei-i386' <<<"$headers" || fail "not a PE image for i386"
    grep -qE '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<<"$headers" || fail "not PE32"
    grep -qE '^Subsystem[[:space:]].*\(Windows CUI\)' <<<"$headers" ||
        fail "not a console (CUI) program"
    local dlls
    dlls=$(sed -nE 's/^[[:space:]]*DLL Name: (.*)/\1/p' <<<"$headers")
    [ -n "$dlls" ] || fail "no imported DLLs found: objdump output not understood"
    for dll in $dlls; do
        case ${dll,,} in
        kernel32.dll | msvcrt.dll | advapi32.dll) ;;
        *) fail "imports $dll, which Windows does not provide" ;;
        esac
    done
    expect_version_resource "$exe"
    expect_manifest "$exe"
    expect_protections "$exe" --objdump "$OBJDUMP" --headers "${HEADERS:-}"
}

# expect_version_resource EXE: the strings of EXE's VERSIONINFO resource, and
# its fixed part, which is what Windows shows as the file's version.
expect_version_resource() {
    require_env VERSION COPYRIGHT
    wrestool -x --raw --type=16 "$1" >version.res 2>/dev/null || harness_error "wrestool cannot read $1"
    if [ ! -s version.res ]; then
        fail "no VERSIONINFO resource"
        return
    fi
    # The strings are UTF-16; each value follows its key.
    iconv -f UTF-16LE -t UTF-8 <version.res 2>/dev/null | tr -c '[:print:]' '\n' | grep -v '^$' >version.txt
    local key want got
    while IFS='|' read -r key want; do
        got=$(awk -v key="$key" 'found { print; exit } $0 == key { found = 1 }' version.txt)
        [ "$got" = "$want" ] || fail "version information: $key is '$got', expected '$want'"
    done <<EOF
FileVersion|$VERSION
ProductVersion|$VERSION
ProductName|string-swap-demo
FileDescription|Exchanges two strings with std::string::swap and prints them
LegalCopyright|$COPYRIGHT
OriginalFilename|string-swap-demo.exe
EOF
    local major minor patch fixed
    IFS=. read -r major minor patch <<<"$VERSION"
    # VS_FIXEDFILEINFO: signature, structure version, then file and product
    # versions as major.minor and patch.0 in little-endian 32-bit words.
    fixed=$(printf '%04x%04x' "$major" "$minor" "$patch" 0 | sed -E 's/(..)(..)(..)(..)/\4 \3 \2 \1 /g')
    od -An -v -tx1 version.res | tr -s ' \n' '  ' | grep -q "bd 04 ef fe 00 00 01 00 $fixed$fixed" ||
        fail "the fixed file and product versions are not $VERSION.0"
}

# expect_manifest EXE: EXE's application manifest is well-formed XML, which
# Windows needs to start the program at all, and says what Windows reads:
# the assembly's identity (a processor that does not match the image also
# stops the start), no elevation, and the Windows versions it knows.
expect_manifest() {
    require_env VERSION
    wrestool -x --raw --type=24 --name=1 "$1" >manifest.xml 2>/dev/null || harness_error "wrestool cannot read $1"
    if [ ! -s manifest.xml ]; then
        fail "no application manifest"
        return
    fi
    local messages
    if ! messages=$(xmllint --noout manifest.xml 2>&1); then
        fail "the manifest is not well-formed XML:$nl$messages"
        return
    fi
    local path want got v1=urn:schemas-microsoft-com:asm.v1 v3=urn:schemas-microsoft-com:asm.v3
    local compatibility=urn:schemas-microsoft-com:compatibility.v1
    # el NAMESPACE NAME: an XPath step to the element NAME of NAMESPACE.
    el() { echo "*[local-name()='$2' and namespace-uri()='$1']"; }
    local identity security os
    identity="/$(el $v1 assembly)/$(el $v1 assemblyIdentity)"
    security="/$(el $v1 assembly)/$(el $v3 trustInfo)/$(el $v3 security)/$(el $v3 requestedPrivileges)/$(el $v3 requestedExecutionLevel)"
    os="/$(el $v1 assembly)/$(el $compatibility compatibility)/$(el $compatibility application)/$(el $compatibility supportedOS)"
    local label
    while IFS='|' read -r label path want; do
        got=$(xmllint --xpath "$path" manifest.xml 2>/dev/null)
        [ "$got" = "$want" ] || fail "the manifest's $label is '$got', expected '$want'"
    done <<EOF
assemblyIdentity type|string($identity/@type)|win32
assemblyIdentity name|string($identity/@name)|string-swap-demo
assemblyIdentity version|string($identity/@version)|$VERSION.0
assemblyIdentity processorArchitecture|string($identity/@processorArchitecture)|x86
requestedExecutionLevel level|string($security/@level)|asInvoker
requestedExecutionLevel uiAccess|string($security/@uiAccess)|false
number of supportedOS entries|count($os)|4
EOF
    local id
    # Windows 7, 8, 8.1, 10 and 11.
    for id in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
        1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
        [ "$(xmllint --xpath "count(${os}[@Id='{$id}'])" manifest.xml 2>/dev/null)" = 1 ] ||
            fail "the manifest lacks the supportedOS {$id}"
    done
}

# The standard output and error as Windows gives them to a launched program.
case_windows_streams() { # windows: process,windows
    local label stdout stderr want_status want
    while IFS='|' read -r label stdout stderr want_status want; do
        check_launch "$label" nul "$stdout" "$stderr" "$want_status" "$want"
    done <<EOF
stdout and stderr null|null|null|$expected_error_status|nothing
stdout null|null|pipe|$expected_error_status|Bad file descriptor
stderr null|file:out.txt|null|$expected_status|lines
stdout on a full device|device:Z:\\dev\\full|pipe|$expected_error_status|No space left on device
stdout a pipe whose reader has gone|gone-reader|pipe|$expected_error_status|Invalid argument
EOF
}

# What the program hands msvcrt, from Wine's relay log of its calls into
# msvcrt.dll: on Windows a pipe or a file is fully buffered, so each line
# reaches the reader only if it is flushed. The log is cut to the program's
# own thread (the one that calls __getmainargs), up to its exit; the bytes
# handed to a stream add up until an fflush of it (or of all) delivers them.
case_msvcrt_flush() { # windows: process,windows
    local status
    rm -f out relay.log deliveries
    # To a file: Wine's own processes may outlive the program.
    WINEDEBUG=-all,+relay "${run[@]}" >out 2>relay.log
    status=$?
    expect_status "under the relay log" "$status" "$expected_status"
    expect_bytes "under the relay log" out "$expected_out"
    grep -q 'Call msvcrt\.__getmainargs(' relay.log || harness_error "the relay log has no call of msvcrt.__getmainargs"
    awk '
        function hex(s,   n, i) {
            n = 0
            for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", tolower(substr(s, i, 1))) - 1
            return n
        }
        # Call msvcrt.NAME(ARG,ARG,...) ret=...
        function args(line, list,   inner) {
            inner = line; sub(/^[^(]*\(/, "", inner); sub(/\) ret=.*$/, "", inner)
            return split(inner, list, ",")
        }
        !thread && /:Call msvcrt\.__getmainargs\(/ { thread = $0; sub(/:Call.*/, "", thread); next }
        !thread || index($0, thread ":Call msvcrt.") != 1 { next }
        /:Call msvcrt\.exit\(/ { for (s in pending) if (pending[s]) print "undelivered " pending[s]; done = 1; exit }
        /:Call msvcrt\.fwrite\(/ { args($0, a); pending[a[4]] += hex(a[2]) * hex(a[3]); next }
        /:Call msvcrt\.(fputc|putc|_flsbuf)\(/ { args($0, a); pending[a[2]] += 1; next }
        /:Call msvcrt\.fflush\(/ {
            args($0, a)
            for (s in pending) if ((hex(a[1]) == 0 || s == a[1]) && pending[s]) { print "delivered " pending[s]; pending[s] = 0 }
            next
        }
        /:Call msvcrt\._flushall\(/ { for (s in pending) if (pending[s]) { print "delivered " pending[s]; pending[s] = 0 } }
        END { if (!done) print "no exit" }
    ' relay.log >deliveries || harness_error "awk cannot read the relay log"
    expect_bytes "what the program hands msvcrt" deliveries "delivered $((${#lines[0]} + 1))
delivered $((${#lines[1]} + 1))
"
}

# file_version EXE: EXE's file version, A.B.C.D, from the fixed part of its
# version resource (the little-endian halves after its signature), which
# Windows Installer compares.
file_version() {
    local major minor build revision
    read -r minor major revision build < <(wrestool -x --raw --type=16 "$1" 2>/dev/null | od -An -v -tx1 |
        tr -d ' \n' | sed -nE 's/^.*bd04effe00000100(....)(....)(....)(....).*$/\1 \2 \3 \4/p')
    [ -n "$build" ] || return
    printf '%d.%d.%d.%d\n' "0x${major:2}${major:0:2}" "0x${minor:2}${minor:0:2}" "0x${build:2}${build:0:2}" \
        "0x${revision:2}${revision:0:2}"
}

# The Windows Installer package that cpack makes beside the zip, in a
# Windows of its own: it holds what its manifest names, its exe as a
# versioned file, and what Add/Remove Programs shows; installs the program
# per machine into Program Files and onto PATH, and the documents as
# Windows users open them; is replaced by a newer version's package (made
# from the same zip, its exe's file version a newer one) with one
# entry and the newer exe left; and is removed without a trace.
case_msi() { # windows: package,windows
    need wixl wixl@windows
    need msibuild msitools@windows
    need msiinfo msitools@windows
    need wrestool icoutils@windows
    need unzip unzip@windows
    need zip zip@windows
    require_env CMAKE WINESERVER VERSION VENDOR DESCRIPTION
    local msi major minor patch newer exe offset properties package want got
    run_cpack "$PWD/packages" || return
    msi=packages/string-swap-demo-$VERSION-win32.msi
    [ -f "$msi" ] || { fail "cpack made no $(basename "$msi"): $(ls packages)"; return; }
    "$here/../packaging/check-sha256" "$msi" || fail "$(basename "$msi"): its SHA-256 file does not vouch for it"
    "$here/../packaging/check-manifest" "$here/../packaging/manifests/msi.txt" "$msi" "VERSION=$VERSION" ||
        fail "$(basename "$msi") does not hold what msi.txt names (above)"
    properties=$(msiinfo export "$msi" Property | tr -d '\r')
    grep -qxF "ARPCOMMENTS	$DESCRIPTION" <<<"$properties" || fail "$(basename "$msi"): its ARPCOMMENTS is not the project's description"
    grep -qxF "ARPCONTACT	$VENDOR" <<<"$properties" || fail "$(basename "$msi"): its ARPCONTACT is not the vendor, $VENDOR"
    ! grep -E '^ARP(URL|HELPLINK)' <<<"$properties" || fail "$(basename "$msi") gives a URL (above), and the project publishes none"
    IFS=. read -r major minor patch <<<"$VERSION"
    newer=$major.$minor.$((patch + 1))
    # The newer version's zip: its exe's fixed file version, the two
    # little-endian words after the signature, made the newer one's with a
    # revision 1, which no product version has: the File row's can then
    # come only from the file.
    rm -rf newer
    unzip -q -d newer "packages/string-swap-demo-$VERSION-win32.zip" || harness_error "cannot unpack the zip"
    exe=$(echo newer/*/string-swap-demo.exe)
    offset=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe\x00\x00\x01\x00' "$exe" | head -n 1 | cut -d: -f1)
    [ -n "$offset" ] || harness_error "$exe has no VS_FIXEDFILEINFO"
    printf '%b' "$(printf '\\x%02x\\x00' "$minor" "$major" 1 "$((patch + 1))")" |
        dd of="$exe" bs=1 seek=$((offset + 8)) conv=notrunc status=none || harness_error "cannot write $exe"
    (cd newer && zip -q -X -r ../packages/newer.zip .) || harness_error "cannot make newer.zip"
    (cd packages && "$CMAKE" -D "ZIP=$PWD/newer.zip" -D "VERSION=$newer" -D "VENDOR=$VENDOR" \
        -D "DESCRIPTION=$DESCRIPTION" -D "OUTPUT=$PWD/newer.msi" -P "$here/../packaging/msi.cmake") >newer.log 2>&1 ||
        { cat newer.log >&2; harness_error "packaging/msi.cmake cannot make a $newer package"; }
    # Each package's exe is versioned: its File row gives its file version,
    # and MsiFileHash, which is for unversioned files, has no row of it.
    while read -r package want; do
        got=$(msiinfo export "$package" File | tr -d '\r' | awk -F '\t' '$1 == "Program" { print $5 }')
        [ "$got" = "$want" ] || fail "$(basename "$package"): the exe's File row gives the version '$got', not its file version $want"
        ! msiinfo export "$package" MsiFileHash | grep -q '^Program	' ||
            fail "$(basename "$package"): the exe has a row in MsiFileHash, as an unversioned file"
    done <<EOF
$msi $VERSION.0
packages/newer.msi $newer.1
EOF
    export WINEPREFIX=$PWD/prefix
    bash "$here/wine-prefix.sh" "${runner[0]}" >prefix.log 2>&1 ||
        { cat prefix.log >&2; harness_error "cannot make a Wine prefix in $WINEPREFIX"; }
    # A harness error too leaves nothing running.
    trap 'bash "$here/wine-stop.sh" "$WINESERVER"' EXIT
    msi_life "$msi" packages/newer.msi "$newer.1"
    bash "$here/wine-stop.sh" "$WINESERVER" || fail "the wineserver of $WINEPREFIX did not stop cleanly"
    trap - EXIT
}

# The release signed with Authenticode, by a throwaway certificate: the
# zip's exe and the .msi, and the exe inside the .msi, verify against it;
# a byte changed in either does not.
case_authenticode() { # windows: package,windows
    need osslsigncode osslsigncode@windows
    need openssl openssl@windows
    need unzip unzip@windows
    need msiextract msitools@windows
    local file name offset byte
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=string-swap-demo test" \
        -addext extendedKeyUsage=codeSigning -keyout key.pem -out cert.pem >openssl.log 2>&1 ||
        { cat openssl.log >&2; harness_error "openssl cannot make a certificate"; }
    export STRING_SWAP_DEMO_AUTHENTICODE_CERT=$PWD/cert.pem STRING_SWAP_DEMO_AUTHENTICODE_KEY=$PWD/key.pem
    run_cpack "$PWD/packages" || return
    unset STRING_SWAP_DEMO_AUTHENTICODE_CERT STRING_SWAP_DEMO_AUTHENTICODE_KEY
    rm -rf unpacked extracted
    unzip -q -d unpacked packages/*.zip || harness_error "unzip cannot unpack the zip"
    mkdir extracted || harness_error "cannot make a folder"
    (cd extracted && msiextract ../packages/*.msi >/dev/null) || harness_error "msiextract cannot unpack the .msi"
    for file in unpacked/*/string-swap-demo.exe packages/*.msi extracted/*/*/string-swap-demo.exe; do
        name=${file#*/}
        osslsigncode verify -CAfile cert.pem -in "$file" >verify.log 2>&1 ||
            fail "$name: osslsigncode verify refuses its signature: $(grep -m 1 -iE 'unable|error|mismatch|fail' verify.log)"
        # A byte of the signed content: the exe's middle, which the
        # signature at its end leaves before it; the .msi's cabinet.
        if [[ $file == *.exe ]]; then
            offset=$(($(stat -c %s "$file") / 2))
        else
            offset=$(($(LC_ALL=C grep -obUa MSCF "$file" | head -n 1 | cut -d: -f1) + 100))
        fi
        cp "$file" changed || harness_error "cannot copy $file"
        byte=$(od -An -tu1 -j "$offset" -N 1 changed | tr -d ' ')
        printf '%b' "\\0$(printf %03o $(((byte + 1) % 256)))" | dd of=changed bs=1 seek="$offset" conv=notrunc status=none ||
            harness_error "cannot change a byte of $file"
        ! osslsigncode verify -CAfile cert.pem -in changed >verify.log 2>&1 ||
            fail "$name, a byte changed at $offset: osslsigncode verify still accepts its signature"
    done
    for file in packages/*.zip packages/*.msi; do
        "$here/../packaging/check-sha256" "$file" || fail "$(basename "$file"): its SHA-256 file does not vouch for the signed file"
    done
}

# msi_life PACKAGE NEWER NEWER_VERSION: PACKAGE installed, NEWER over it,
# leaving its exe, of NEWER_VERSION, then removed.
msi_life() {
    local environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
    local before folder unix entries code got
    # path_folders: the system PATH's folders, one a line.
    path_folders() {
        "${runner[@]}" reg query "$environment" /v PATH | tr -d '\r' |
            sed -nE 's/^ +PATH +REG_[A-Z_]+ +//p' | tr ';' '\n' | sed '/^$/d'
    }
    # products: the installed products named string-swap-demo, by code.
    # Wine 10's uninstaller lists them on standard error.
    products() { "${runner[@]}" uninstaller --list 2>&1 | tr -d '\r' | sed -n 's/|||string-swap-demo$//p'; }
    before=$(path_folders)
    [ -n "$before" ] || harness_error "no system PATH in the registry"
    # Where a 32-bit program goes: Program Files, or under WoW64 its (x86) one.
    # (cmd echoes an unset variable's name.)
    folder=$("${runner[@]}" cmd /c 'echo %ProgramFiles(x86)%' | tr -d '\r')
    [ "$folder" != '%ProgramFiles(x86)%' ] || folder=$("${runner[@]}" cmd /c 'echo %ProgramFiles%' | tr -d '\r')
    folder+=\\string-swap-demo
    unix=$("${runner[@]}" winepath -u "$folder" 2>/dev/null | tr -d '\r')
    [ -n "$unix" ] || harness_error "winepath cannot name $folder"

    "${runner[@]}" msiexec /i "$1" /qn
    expect_status "msiexec /i $(basename "$1") /qn" $? 0
    check_normal "the installed program" "${runner[@]}" "$folder\\string-swap-demo.exe"
    grep -qxF "$folder\\" <<<"$(path_folders)" || fail "the system PATH does not name $folder\\ after the install"
    # The documents as Windows users open them (msi.txt gives their .txt names).
    expect_crlf installed "$unix"
    code=$(msiinfo export "$2" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')

    "${runner[@]}" msiexec /i "$2" /qn
    expect_status "msiexec /i $(basename "$2") /qn, over it" $? 0
    entries=$(products)
    [ "$entries" = "$code" ] || fail "after the newer version's install, the installed products are '$entries', not its $code alone"
    [ "$(path_folders | grep -cxF "$folder\\")" = 1 ] || fail "the system PATH does not name $folder\\ once after the upgrade"
    check_normal "the upgraded program" "${runner[@]}" "$folder\\string-swap-demo.exe"
    got=$(file_version "$unix/string-swap-demo.exe")
    [ "$got" = "$3" ] || fail "after the newer version's install, the exe's file version is '$got', not the newer $3"

    "${runner[@]}" msiexec /x "$2" /qn
    expect_status "msiexec /x $(basename "$2") /qn" $? 0
    [ ! -e "$unix" ] || fail "msiexec /x leaves $folder, with: $(find "$unix" -mindepth 1 -printf "%P " )"
    entries=$(products)
    [ -z "$entries" ] || fail "msiexec /x leaves the installed products $entries"
    # Wine leaves the ; that went with the folder (packaging/msi.cmake).
    [ "$(path_folders)" = "$before" ] || fail "the system PATH's folders are '$(path_folders | paste -sd ';')' after msiexec /x, not '$(paste -sd ';' <<<"$before")'"
}
