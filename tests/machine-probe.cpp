// SPDX-License-Identifier: MIT
// Prints what uname -m says on the machine it runs on: under a cross
// build's emulator, the emulated one, which names the build's archive.
#include <sys/utsname.h>

#include <cstdio>

int main()
{
    utsname host{};
    if (uname(&host) != 0) {
        return 1;
    }
    return std::puts(host.machine) < 0 ? 1 : 0;
}
