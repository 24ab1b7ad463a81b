# shellcheck shell=bash disable=SC2154 # program, runner, run, lines, nl and expected_out come from cases.sh
# SPDX-License-Identifier: MIT
# Windows cases: the .exe under cmd, and its PE image, version information
# and manifest. Sourced by tests/cases.sh.

case_cmd_redirect() {
    local exe status
    exe=$(basename "$program")
    cp "$program" "$exe" || harness_error "cannot copy $program here"
    rm -f out.txt
    "${runner[@]}" cmd /c "$exe > out.txt"
    status=$?
    expect_status "cmd /c with > out.txt" "$status" 0
    expect_bytes "cmd /c with > out.txt" out.txt "$expected_out"
}

case_pe_image() {
    require_env OBJDUMP
    local headers dll
    headers=$("$OBJDUMP" -f -p "$program") || harness_error "$OBJDUMP cannot read $program"
    grep -q 'file format pei-i386' <<<"$headers" || fail "not a PE image for i386"
    grep -qE '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<<"$headers" || fail "not PE32"
    grep -qE '^Subsystem[[:space:]].*\(Windows CUI\)' <<<"$headers" ||
        fail "not a console (CUI) program"
    local dlls
    dlls=$(sed -nE 's/^[[:space:]]*DLL Name: (.*)/\1/p' <<<"$headers")
    [ -n "$dlls" ] || fail "no imported DLLs found: objdump output not understood"
    for dll in $dlls; do
        case ${dll,,} in
        kernel32.dll | msvcrt.dll) ;;
        *) fail "imports $dll, which Windows does not provide" ;;
        esac
    done
    check_version_resource
    check_manifest
}

# The strings of the VERSIONINFO resource, and its fixed part, which is what
# Windows shows as the file's version.
check_version_resource() {
    need wrestool
    need iconv
    require_env VERSION COPYRIGHT
    wrestool -x --raw --type=16 "$program" >version.res 2>/dev/null || harness_error "wrestool cannot read $program"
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

check_manifest() {
    wrestool -x --raw --type=24 --name=1 "$program" >manifest.xml 2>/dev/null || harness_error "wrestool cannot read $program"
    if [ ! -s manifest.xml ]; then
        fail "no application manifest"
        return
    fi
    grep -qE '<requestedExecutionLevel level="asInvoker"' manifest.xml ||
        fail "the manifest does not ask to run asInvoker"
    local os id
    # Windows 7, 8, 8.1, 10 and 11.
    for os in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
        1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
        id="<supportedOS Id=\"{$os}\"/>"
        grep -qF "$id" manifest.xml || fail "the manifest lacks $id"
    done
}
