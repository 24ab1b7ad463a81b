// SPDX-License-Identifier: MIT
// Starts a program the way Windows starts one from another program: by
// CreateProcess, with the three standard handles given outright
// (STARTF_USESTDHANDLES). Under Wine this is what a Windows user's launch
// looks like, where a shell's closed descriptor is not.
//
// usage: launcher.exe STDIN STDOUT STDERR PROGRAM [ARGUMENT...]
//   each handle is one of:
//     null          no handle at all (GetStdHandle gives NULL)
//     nul           the NUL device
//     file:PATH     PATH, made afresh (for STDIN: opened to read)
//     device:PATH   PATH, an existing file or device opened to write, such
//                   as Z:\dev\full under Wine
//     gone-reader   a pipe whose reading end is closed before the start
//     pipe          a pipe that the launcher reads and copies to its own
//                   stderr (STDERR only)
// exit status: the program's, or 120 when the launcher itself failed.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

constexpr int launcher_failed = 120;

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "launcher: %s (error %lu)\n", what, GetLastError());
    std::exit(launcher_failed);
}

// A handle the child inherits, made as SPEC says; *reader gets the
// launcher's end of a "pipe".
HANDLE open_handle(const std::string &spec, bool for_input, HANDLE *reader)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const DWORD access = for_input ? GENERIC_READ : GENERIC_WRITE;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (spec == "null") {
        return nullptr;
    }
    if (spec == "nul") {
        handle = CreateFileA("NUL", access, share, &inherit, OPEN_EXISTING, 0, nullptr);
    } else if (spec.rfind("file:", 0) == 0) {
        handle =
            CreateFileA(spec.c_str() + 5, access, share, &inherit,
                        for_input ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else if (spec.rfind("device:", 0) == 0) {
        handle = CreateFileA(spec.c_str() + 7, access, share, &inherit, OPEN_EXISTING, 0, nullptr);
    } else if (spec == "gone-reader" || spec == "pipe") {
        HANDLE read_end = nullptr;
        if (CreatePipe(&read_end, &handle, &inherit, 0) == 0) {
            die("cannot make a pipe");
        }
        if (spec == "gone-reader") {
            CloseHandle(read_end);
        } else {
            // Only the child's end is inherited.
            SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
            *reader = read_end;
        }
    } else {
        std::fprintf(stderr, "launcher: no handle named '%s'\n", spec.c_str());
        std::exit(launcher_failed);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        die(("cannot open " + spec).c_str());
    }
    return handle;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fputs("usage: launcher.exe STDIN STDOUT STDERR PROGRAM [ARGUMENT...]\n", stderr);
        return launcher_failed;
    }
    // What the child wrote is passed on as it is, CR LF and all.
    (void)_setmode(_fileno(stderr), _O_BINARY);
    HANDLE reader = nullptr;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = open_handle(argv[1], true, &reader);
    startup.hStdOutput = open_handle(argv[2], false, &reader);
    startup.hStdError = open_handle(argv[3], false, &reader);

    // The command line, each argument quoted as the C runtime splits it.
    std::string command;
    for (int i = 4; i < argc; ++i) {
        std::string argument = argv[i];
        command += i > 4 ? " \"" : "\"";
        std::size_t slashes = 0;
        for (const char c : argument) {
            if (c == '\\') {
                ++slashes;
            } else {
                command.append(c == '"' ? slashes + 1 : 0, '\\');
                slashes = 0;
            }
            command += c;
        }
        command.append(slashes, '\\');
        command += '"';
    }

    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
        die("cannot start the program");
    }
    // The launcher keeps no copy of the child's ends: a pipe's reader then
    // sees the end when the child is gone.
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        if (handle != nullptr) {
            CloseHandle(handle);
        }
    }
    if (reader != nullptr) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(reader, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
            std::fwrite(buffer, 1, got, stderr);
        }
        CloseHandle(reader);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = launcher_failed;
    if (GetExitCodeProcess(process.hProcess, &status) == 0) {
        die("cannot read the program's exit code");
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
