# shellcheck shell=bash disable=SC2154 # here, program, runner, nl, expected_out and expected_error come from cases.sh
# SPDX-License-Identifier: MIT
# The helpers that cases of more than one kind use: a package made by an
# ordinary user, a Windows launch, the shipped program's protections.
# Sourced by tests/cases.sh.

# run_cpack FOLDER: the build's packages, made afresh in FOLDER by an
# ordinary user: tar run by root writes 0/0 whatever it is told. As root,
# that user is uid 1000 in a user namespace of its own, which reads the
# build as root does; where no user namespace can be made (a chroot, a
# container's seccomp profile), it is nobody, in a FOLDER of its own.
run_cpack() {
    require_env CPACK CPACK_CONFIG
    local as_user=() manifest=""
    rm -rf "$1"
    mkdir "$1" || harness_error "cannot make $1"
    if [ "$(id -u)" -eq 0 ]; then
        if command -v unshare >/dev/null && unshare --user --map-user=1000 --map-group=1000 true 2>/dev/null; then
            as_user=(unshare --user --map-user=1000 --map-group=1000)
        else
            need setpriv
            local uid gid
            uid=$(id -u nobody) || harness_error "no user namespace here, and no user nobody to run cpack as"
            gid=$(id -g nobody) || harness_error "nobody has no group here"
            as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
            # nobody must reach the build: it cannot under a folder that only
            # root may enter, such as a 0700 /root.
            local path="" part parts
            IFS=/ read -ra parts <<<"$(dirname "$CPACK_CONFIG")"
            for part in "${parts[@]:1}"; do
                path+=/$part
                "${as_user[@]}" test -x "$path" ||
                    harness_error "no user namespace can be made here, so cpack runs as nobody, and nobody cannot enter $path ($(stat -c '%A %U' "$path")): build in a folder that every user may enter, or where root may make a user namespace"
            done
            # cpack's preinstall step, the build brought up to date, writes
            # into the build folder, which nobody cannot: done as root first,
            # it leaves nothing for cpack's to write. Its install step writes
            # its manifest there.
            cmake --build "$(dirname "$CPACK_CONFIG")" --target preinstall >preinstall.log 2>&1 ||
                { cat preinstall.log >&2; harness_error "the build's preinstall step failed"; }
            manifest=$(dirname "$CPACK_CONFIG")/install_manifest.txt
            touch "$manifest" || harness_error "cannot write $manifest"
            chown "$uid:$gid" "$1" "$manifest" || harness_error "cannot give $1 and $manifest to nobody"
        fi
    fi
    local status=0
    "${as_user[@]}" "$CPACK" --config "$CPACK_CONFIG" -B "$1" >cpack.log 2>&1 || status=$?
    [ -z "$manifest" ] || chown 0:0 "$manifest" || harness_error "cannot give $manifest back to root"
    [ "$status" -ne 0 ] || return 0
    cat cpack.log >&2
    fail "cpack failed"
    return 1
}

# The program started as Windows starts one from another program: through
# tests/launcher.cpp, which calls CreateProcess with the three handles given
# outright (a null handle is Windows' closed stream). The launcher's stderr,
# where a "pipe" stderr is copied, goes to err; a "file:out.txt" stdout
# stays in out.txt.
# usage: check_launch LABEL STDIN STDOUT STDERR STATUS lines|nothing|MESSAGE
check_launch() {
    require_env LAUNCHER
    local label=$1 stdin=$2 stdout=$3 stderr=$4 want_status=$5 want=$6 exe status
    exe=$(basename "$program")
    cp "$program" "$exe" || harness_error "cannot copy $program here"
    rm -f out.txt err
    "${runner[@]}" "$LAUNCHER" "$stdin" "$stdout" "$stderr" "$exe" >launcher.out 2>err
    status=$?
    [ "$status" -ne 120 ] || { cat err >&2; harness_error "$label: the launcher failed"; }
    expect_status "$label" "$status" "$want_status"
    case $want in
    lines)
        expect_bytes "$label" out.txt "$expected_out"
        expect_bytes "$label" err ""
        ;;
    nothing) expect_bytes "$label" err "" ;;
    *) expect_bytes "$label" err "$expected_error: $want$nl" ;;
    esac
}

# expect_protections PACKAGED [OPTION...]: the packaged program, which must be
# the build's own stripped, has the protections a distribution gives its
# programs (packaging/protections.sh, which takes the OPTIONs).
expect_protections() {
    require_env STRIP
    local report
    report=$(bash "$here/../packaging/protections.sh" --built "$program" --strip "$STRIP" "${@:2}" "$1" 2>&1)
    case $? in
    0) ;;
    1) fail "the packaged program lacks protections:$nl$report" ;;
    *) harness_error "protections.sh: $report" ;;
    esac
}
