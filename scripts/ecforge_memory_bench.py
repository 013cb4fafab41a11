#!/usr/bin/env python3
"""Peak memory of the ecforge tool against the size of its input (`make bench`).

A recorded program of --entries entries (3 million by default: comments, labels, full, relocatable
and field writes, polls) is written as an EC binary file by the bench program recorded_image, listed
as assembly by `ecforge disasm`, and a file of as many `write <unit> <reg> 0x<imm>` lines is
written beside it. Each command then runs under /usr/bin/time, and its maximum resident set size is
printed as a ratio to the size of its input: the binary for disasm, convert (to C), run, check,
annotate, dump and size, the text for asm."""

import argparse
import pathlib
import subprocess
import sys

MIB = 1024.0 * 1024.0

# Bases for every relocation symbol of the recorded program, so that a run executes all of it.
BASES = ["SRAM_NET=0x10000000", "SRAM_INF=0x20000000", "mpool_2=0x30000000", "mpool_10=0x40000000"]


def peak_kib(command, work, accepted=(0,)):
    """Runs `command` in `work` under /usr/bin/time and returns its maximum resident set size in KiB."""
    stats = work / "time.txt"
    result = subprocess.run(["/usr/bin/time", "-o", str(stats), "-f", "%M"] + command, cwd=work,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if result.returncode not in accepted:
        sys.exit(f"ecforge_memory_bench: {' '.join(command)} exited with status {result.returncode}")
    return int(stats.read_text().split()[-1])


def report(what, kib, input_bytes, input_what, target):
    ratio = kib * 1024.0 / input_bytes
    verdict = "within" if ratio <= target else "ABOVE"
    print(f"{what}: {kib / 1024.0:.1f} MiB peak, {ratio:.2f}x the {input_what} ({input_bytes / MIB:.1f} MiB) "
          f"({verdict} the target of {target:g}x)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ecforge", required=True)
    parser.add_argument("--generator", required=True, help="the bench program recorded_image")
    parser.add_argument("--work", required=True, help="directory for the generated inputs and outputs")
    parser.add_argument("--entries", type=int, default=3000000)
    parser.add_argument("--binary-target", type=float, default=4, help="ratio to the binary to stay within")
    parser.add_argument("--text-target", type=float, default=2, help="ratio to the text to stay within")
    args = parser.parse_args()

    work = pathlib.Path(args.work).resolve()
    work.mkdir(parents=True, exist_ok=True)
    ecforge = str(pathlib.Path(args.ecforge).resolve())
    binary = work / "recorded.bin"
    listing = work / "recorded.s"
    writes = work / "writes.s"
    subprocess.run([str(pathlib.Path(args.generator).resolve()), str(binary), str(args.entries)], check=True)
    subprocess.run([ecforge, "disasm", str(binary), "-o", str(listing)], check=True)
    with open(writes, "w") as out:
        for i in range(args.entries):
            out.write(f"write {i % 64} {(i * 7) % 1024} 0x{(i * 2654435761) & 0xFF:x}\n")

    binary_bytes = binary.stat().st_size
    base_options = [option for base in BASES for option in ("--base", base)]
    # check finds accesses outside the register map in a synthetic program: status 1 is its verdict.
    for what, command, accepted in [
        ("disasm", ["disasm", binary.name, "-o", "listing_out.s"], (0,)),
        ("convert to C", ["convert", binary.name, "-o", "recorded.c"], (0,)),
        ("run", ["run", binary.name] + base_options, (0,)),
        ("check", ["check", binary.name], (0, 1)),
        ("annotate", ["annotate", binary.name, "-o", "annotated.s"], (0,)),
        ("dump", ["dump", binary.name], (0,)),
        ("size", ["size", binary.name], (0,)),
    ]:
        report(f"ecforge {what}", peak_kib([ecforge] + command, work, accepted), binary_bytes, "binary",
               args.binary_target)
    for what, text in [("the listing", listing), (f"{args.entries} write lines", writes)]:
        kib = peak_kib([ecforge, "asm", text.name, "-o", "assembled.bin"], work)
        report(f"ecforge asm of {what}", kib, text.stat().st_size, "text", args.text_target)


if __name__ == "__main__":
    main()
