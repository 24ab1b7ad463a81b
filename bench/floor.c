/* SPDX-License-Identifier: MIT */
/* The least a program can do to print the two lines: two write calls and
   nothing else. Linked statically, it is the start-up floor. */
#include <unistd.h>

int main(void)
{
    static const char first[] = "a cup\n";
    static const char second[] = "give me\n";
    if (write(1, first, sizeof first - 1) != (ssize_t)(sizeof first - 1))
        return 1;
    if (write(1, second, sizeof second - 1) != (ssize_t)(sizeof second - 1))
        return 1;
    return 0;
}
