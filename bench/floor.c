/* SPDX-License-Identifier: MIT */
/* The least a program can do to print the two lines: two write calls and
   nothing else. Linked as the program is, it is the start-up floor.
   bench/startup.sh gives it the lines, from tests/expected-output.sh. */
#include <unistd.h>

#if !defined(FIRST_LINE) || !defined(SECOND_LINE)
#error "FIRST_LINE and SECOND_LINE are the program's two lines, each with its newline"
#endif

int main(void)
{
    static const char first[] = FIRST_LINE;
    static const char second[] = SECOND_LINE;
    if (write(1, first, sizeof first - 1) != (ssize_t)(sizeof first - 1))
        return 1;
    if (write(1, second, sizeof second - 1) != (ssize_t)(sizeof second - 1))
        return 1;
    return 0;
}
