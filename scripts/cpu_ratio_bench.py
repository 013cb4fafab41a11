#!/usr/bin/env python3
"""CPU-time ratios of the tool chain against reference programs doing comparable work, each pair run
back to back so that both see the same machine load (`make bench`).

  asm    `ecforge asm` on N lines of simple EC instructions against the GNU assembler on N lines of
         simple instructions of its own target
  trace  a trace program against `cat` of everything it wrote (header and listings) into one file

CPU time is user plus system time of the child processes; each pair runs --repeat times and the
smallest time of each side is kept, which is the figure least disturbed by other processes."""

import argparse
import os
import pathlib
import resource
import shutil
import subprocess
import sys


def cpu_seconds(command, cwd=None, stdout=subprocess.DEVNULL):
    """Runs `command` and returns the user plus system CPU time it took."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, cwd=cwd, stdout=stdout, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def paired_minimum(first, second, repeat):
    """Runs both callables `repeat` times, alternating, and returns the smallest time of each."""
    best_first = best_second = None
    for _ in range(repeat):
        a = first()
        b = second()
        best_first = a if best_first is None else min(best_first, a)
        best_second = b if best_second is None else min(best_second, b)
    return best_first, best_second


def report(what, mine, reference, reference_name, target):
    ratio = mine / reference if reference > 0 else float("inf")
    verdict = "within" if ratio <= target else "ABOVE"
    print(f"{what}: {mine:.3f} s CPU, {reference_name}: {reference:.3f} s CPU, "
          f"ratio {ratio:.2f} ({verdict} the target of {target:g})")


def assembler_for_host():
    """Returns the GNU assembler and one line of a simple instruction with an immediate, as a format."""
    arm = shutil.which("arm-none-eabi-as")
    host = shutil.which("as")
    if host is not None and os.uname().machine in ("x86_64", "i686"):
        return host, "\tmov ${}, %eax\n"
    if arm is not None:
        return arm, "\tmov r0, #{}\n"
    sys.exit("cpu_ratio_bench: no GNU assembler found (as or arm-none-eabi-as)")


def run_asm(args):
    work = pathlib.Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    gnu_as, line_format = assembler_for_host()
    ec_source = work / "simple.s"
    gnu_source = work / "simple_gnu.s"
    # The same immediates on both sides; EC writes spread over units and registers as recordings do.
    with open(ec_source, "w") as ec, open(gnu_source, "w") as gnu:
        for i in range(args.lines):
            value = (i * 2654435761) & 0xFF
            ec.write(f"write {i % 64} {(i * 7) % 1024} 0x{value:x}\n")
            gnu.write(line_format.format(value))
    ec_out = work / "simple.bin"
    gnu_out = work / "simple_gnu.o"
    mine, reference = paired_minimum(
        lambda: cpu_seconds([args.ecforge, "asm", str(ec_source), "-o", str(ec_out)]),
        lambda: cpu_seconds([gnu_as, "-o", str(gnu_out), str(gnu_source)]), args.repeat)
    report(f"ecforge asm, {args.lines} lines", mine, reference, os.path.basename(gnu_as), args.target)


def run_trace(args):
    run_dir = pathlib.Path(args.run_dir)
    run_dir.mkdir(parents=True, exist_ok=True)
    runner = os.path.abspath(args.runner)

    def outputs():
        return sorted(str(p) for p in run_dir.iterdir()
                      if p.is_file() and (p.name.endswith("_ecblobs.h") or p.name.startswith("debug_")))

    def trace():
        return cpu_seconds([runner], cwd=run_dir)

    # cat writes the bytes to a file too, as the trace program does: reading and writing them is the
    # least any program that produces these outputs has to pay.
    copy = run_dir.parent / (run_dir.name + "_cat_copy")

    def cat():
        with open(copy, "wb") as out:
            seconds = cpu_seconds(["cat"] + outputs(), stdout=out)
        copy.unlink()
        return seconds

    mine, reference = paired_minimum(trace, cat, args.repeat)
    size = sum(os.path.getsize(p) for p in outputs())
    report(f"{os.path.basename(runner)} ({size / 1e6:.1f} MB written)", mine, reference, "cat of its outputs",
           args.target)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    asm = commands.add_parser("asm", help="ecforge asm against the GNU assembler")
    asm.add_argument("--ecforge", required=True)
    asm.add_argument("--lines", type=int, default=1000000)
    asm.add_argument("--work", required=True, help="directory for the generated sources and outputs")
    asm.add_argument("--repeat", type=int, default=3)
    asm.add_argument("--target", type=float, default=1.5, help="ratio the figure should stay within")
    asm.set_defaults(run=run_asm)
    trace = commands.add_parser("trace", help="a trace program against cat of its outputs")
    trace.add_argument("--runner", required=True)
    trace.add_argument("--run-dir", required=True, help="directory the trace program writes into")
    trace.add_argument("--repeat", type=int, default=2)
    trace.add_argument("--target", type=float, default=8)
    trace.set_defaults(run=run_trace)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
