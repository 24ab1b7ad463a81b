// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main()
{
    std::string first("give me");
    std::string second("a cup");
    first.swap(second);

    // Cleared so that a reason reported below comes from the output, not from start-up.
    errno = 0;
    // Each line is flushed as its newline is written, so that a reader on a
    // pipe has the first line before the second exists: that is std::endl.
    std::cout << first << std::endl;  // NOLINT(performance-avoid-endl)
    std::cout << second << std::endl; // NOLINT(performance-avoid-endl)

    // Exiting 0 after lost output would tell a script that all went well.
    if (!std::cout) {
        const int reason = errno;
        // If even standard error fails, the exit status is all that is left.
        (void)std::fprintf(stderr, "string-swap-demo: write error%s%s\n", reason != 0 ? ": " : "",
                           reason != 0 ? std::strerror(reason) : "");
        return 1;
    }
    return 0;
}
