# SPDX-License-Identifier: MIT
# Run by gdb (tests/process-cases.sh, case member-swap): follows the program
# through std::string's member swap and writes what it saw to the file named
# by REPORT, one fact a line, for the case to compare byte for byte:
#   hits N                       calls of the member swap
#   operands object NAME argument NAME
#                                which of main's strings the call is on and given
#   before object "…" N argument "…" N
#                                their characters and lengths as it begins
#   after object "…" N argument "…" N
#                                and as it returns
#   allocations N                malloc and operator new calls inside it
#   exit N                       the program's exit status
# The string type and main's strings come from the program's debug
# information. Under gdb -batch -nx -x tests/member-swap.py --args PROGRAM;
# the program's stdout and stderr go to the files out and err.
import os
import gdb

report = []
stops = []
exit_code = []


def on_stop(event):
    stops.append(event)


def on_exit(event):
    exit_code.append(event.exit_code if hasattr(event, "exit_code") else "none")


def breakpoints(regex):
    """Breakpoints on every function whose name matches regex (gdb's basic
    regular expressions), symbols without debug information among them."""
    before = {b.number for b in gdb.breakpoints() or ()}
    gdb.execute("rbreak " + regex, to_string=True)
    return [b for b in gdb.breakpoints() or () if b.number not in before]


def text(value):
    """A libstdc++ string's characters and length, read from its members."""
    length = int(value["_M_string_length"])
    data = value["_M_dataplus"]["_M_p"].string(length=length)
    return '"%s" %d' % (data, length)


# Where a call's first two arguments are as the function begins, by the
# platform's calling convention: for the member swap, the object and the
# string it is given.
ARGUMENTS = {
    "i386:x86-64": ("$rdi", "$rsi"),
    "i386": ("*(unsigned *)($esp + 4)", "*(unsigned *)($esp + 8)"),
    "aarch64": ("$x0", "$x1"),
    "arm": ("$r0", "$r1"),
    "powerpc:common64": ("$r3", "$r4"),
    "s390:64-bit": ("$r2", "$r3"),
    "riscv:rv64": ("$a0", "$a1"),
}


def operands(frame):
    arch = frame.architecture().name()
    if arch not in ARGUMENTS:
        # Not the program's fault: the case skips, saying why.
        with open(os.environ["REPORT"], "w", encoding="utf-8") as file:
            file.write("skip: no calling convention known here for %s\n" % arch)
        gdb.execute("kill")
        gdb.execute("quit")
    string = gdb.lookup_type("std::string").strip_typedefs().pointer()
    return [gdb.parse_and_eval(register).cast(string) for register in ARGUMENTS[arch]]


def contents(pair):
    return "object %s argument %s" % (text(pair[0].dereference()), text(pair[1].dereference()))


def names(pair):
    """Which of main's strings the object and the argument are, where the
    debug information says where main keeps them (GCC's AddressSanitizer
    builds do not)."""
    frame = gdb.selected_frame()
    while frame is not None and frame.name() != "main":
        frame = frame.older()
    if frame is None:
        return "called from outside main"
    found = {}
    for name in ("first", "second"):
        try:
            found[int(frame.read_var(name).address)] = name
        except (gdb.error, ValueError, TypeError):
            return "main's strings not located"
    return "object %s argument %s" % tuple(found.get(int(p), "another string") for p in pair)


def last_stop_is(bps):
    event = stops[-1] if stops else None
    hit = getattr(event, "breakpoints", [])
    return any(b in bps for b in hit)


gdb.events.stop.connect(on_stop)
gdb.events.exited.connect(on_exit)
gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("set print thread-events off")
# Stopping at main first: by then a dynamic program's libraries are loaded,
# and their symbols can take breakpoints.
gdb.Breakpoint("main", internal=True, temporary=True)
gdb.execute("run >out 2>err", to_string=True)
swaps = breakpoints(r"^std::[_a-z0-9:]*basic_string<char, std::char_traits<char>, std::allocator<char> >::swap([^@]*$")
# malloc by its name, which gdb finds also where the C library keeps only
# its dynamic symbols; operator new in each of its forms.
allocs = [gdb.Breakpoint("malloc", internal=True)] + breakpoints(r"^operator new[^@]*$")
for b in allocs:
    b.enabled = False

hits = 0
allocations = 0
if not swaps:
    report.append("no symbol for std::string's member swap")
while not exit_code:
    gdb.execute("continue", to_string=True)
    if exit_code:
        break
    if not last_stop_is(swaps):
        continue
    hits += 1
    caller = gdb.selected_frame().older()
    pair = operands(gdb.selected_frame())
    report.append("operands " + names(pair))
    report.append("before " + contents(pair))
    # Until the call returns, every allocation counts.
    gdb.Breakpoint("*%d" % caller.pc(), internal=True, temporary=True)
    for b in allocs:
        b.enabled = True
    while not exit_code:
        gdb.execute("continue", to_string=True)
        if exit_code:
            break
        if last_stop_is(allocs):
            allocations += 1
        elif last_stop_is(swaps):
            # A swap inside the swap is a call of its own.
            hits += 1
        else:
            break
    for b in allocs:
        b.enabled = False
    if not exit_code:
        report.append("after " + contents(pair))

report.insert(0, "hits %d" % hits)
report.append("allocations %d" % allocations)
report.append("exit %s" % exit_code[0])
with open(os.environ["REPORT"], "w", encoding="utf-8") as file:
    file.write("".join(line + "\n" for line in report))
