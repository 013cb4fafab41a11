#!/usr/bin/env python3
"""Prints every macro of the register map headers with its value, or checks them against a list.

The macro names come from the preprocessor (`cc -dM -E` on ZUNO.h, less those of <stdint.h>), in
the device configuration. A C program generated from that list prints each macro's C type and
value; a function-like macro is printed applied to the sample arguments of SAMPLES. With
--expect the output must equal the given list; --write stores the list (run it only when the
register map changes on purpose).

  dump_macros.py --cc CC --include-dir DIR (--expect FILE | --write FILE | --print)
"""

import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile

# Sample arguments of the function-like macros, by name or by a pattern over the name.
SAMPLES = [
    (r"ZUNO_FIELD_MASK", ["0, 1", "4, 3", "0, 32", "31, 1"]),
    (r"ZUNO_SET_FIELD", ["ZUNO_STRENG_CTRL_SIZE0, 0x1f", "ZUNO_ACTIV_CTRL_FSHIFT, 0x55"]),
    (r"ZUNO_GET_FIELD", ["ZUNO_STRENG_CTRL_SIZE0, 0xffffffff", "ZUNO_POOL_CTRL_FSHIFT, 0x00420000"]),
    (r"ZUNO_FIELD_RESET", ["ZUNO_ACTIV_CTRL_FSHIFT", "ZUNO_STRENG_POS_GAPCYCLES"]),
    (r"ZUNO_UNIT_BASE", ["0x5000, 3"]),
    (r"ZUNO_CLKCTRL_GATE_BIT", ["ZUNO_CLKCTRL_BGATES_CONVACC, 2"]),
    (r"ZUNO_INTCTRL_INTORMSK_OFFSET", ["0", "3"]),
    (r"ZUNO_STRSWITCH_DST_OFFSET", ["STRSWITCH, 0", "STRSWITCH, 40"]),
    (r"ZUNO_BUSIF_KEY_OFFSET", ["0, 0", "1, 3"]),
    (r"ZUNOC_SRCPORT", ["STRSWITCH, 0, STRENG, 1, 0", "STRSWITCH, 0, RECBUF, 0, 2"]),
    (r"ZUNOC_DSTPORT", ["STRSWITCH, 0, CONVACC, 1, 2", "STRSWITCH, 0, POOL, 1, 0"]),
    (r"ZUNO_\w+_BASE", ["0", "1"]),
    (r"\w+_(SRC|DST)", ["0, 0"]),
]

DEFINE = re.compile(r"#define (\w+)(\([^)]*\))?(?: (.*))?$")

PROGRAM_HEAD = r"""#include <stdio.h>
#include "ZUNO.h"

static void p_str(const char *label, const char *v) { printf("%s = string \"%s\"\n", label, v); }
static void p_int(const char *label, int v) { printf("%s = int %d\n", label, v); }
static void p_uint(const char *label, unsigned v) { printf("%s = unsigned int 0x%x\n", label, v); }
static void p_long(const char *label, long v) { printf("%s = long %ld\n", label, v); }
static void p_ulong(const char *label, unsigned long v) { printf("%s = unsigned long 0x%lx\n", label, v); }
static void p_llong(const char *label, long long v) { printf("%s = long long %lld\n", label, v); }
static void p_ullong(const char *label, unsigned long long v)
{
    printf("%s = unsigned long long 0x%llx\n", label, v);
}

#define PRINT(LABEL, X)                                                                         \
    _Generic((X), char *: p_str, const char *: p_str, int: p_int, unsigned: p_uint, long: p_long, \
             unsigned long: p_ulong, long long: p_llong, unsigned long long: p_ullong)(LABEL, (X))

int main(void)
{
"""


def preprocessor_macros(cc, include_dir, work, source):
    """Returns {name: (params or None, body)} of the macros defined after preprocessing source."""
    path = os.path.join(work, "probe.c")
    with open(path, "w", encoding="utf-8") as f:
        f.write(source)
    out = subprocess.run([cc, "-std=c11", "-dM", "-E", "-I", include_dir, path],
                         check=True, capture_output=True, text=True).stdout
    macros = {}
    for line in out.splitlines():
        m = DEFINE.match(line)
        if m:
            macros[m.group(1)] = (m.group(2), m.group(3) or "")
    return macros


def samples_for(name):
    for pattern, args in SAMPLES:
        if re.fullmatch(pattern, name):
            return args
    return None


def program_lines(macros):
    lines = []
    for name in sorted(macros):
        params, body = macros[name]
        if params is None:
            if body == "":
                lines.append(f'    puts("{name} = (empty)");')
            else:
                lines.append(f'    PRINT("{name}", {name});')
            continue
        args = samples_for(name)
        if args is None:
            sys.exit(f"dump_macros.py: error: no sample arguments for {name}{params}: add them to SAMPLES")
        for a in args:
            lines.append(f'    PRINT("{name}({a})", {name}({a}));')
    return lines


def dump(cc, include_dir):
    with tempfile.TemporaryDirectory() as work:
        base = preprocessor_macros(cc, include_dir, work, "#include <stdint.h>\n")
        full = preprocessor_macros(cc, include_dir, work, '#include "ZUNO.h"\n')
        ours = {n: d for n, d in full.items() if n not in base}
        src = os.path.join(work, "dump.c")
        with open(src, "w", encoding="utf-8") as f:
            f.write(PROGRAM_HEAD + "\n".join(program_lines(ours)) + "\n    return 0;\n}\n")
        exe = os.path.join(work, "dump")
        subprocess.run([cc, "-std=c11", "-Wall", "-Wextra", "-Werror", "-I", include_dir, src, "-o", exe],
                       check=True)
        return subprocess.run([exe], check=True, capture_output=True, text=True).stdout


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--cc", required=True, help="C compiler")
    ap.add_argument("--include-dir", required=True, help="folder of ZUNO.h")
    mode = ap.add_mutually_exclusive_group(required=True)
    mode.add_argument("--expect", help="list the macros must equal")
    mode.add_argument("--write", help="file to store the list in")
    mode.add_argument("--print", action="store_true", help="print the list")
    args = ap.parse_args()

    text = dump(args.cc, args.include_dir)
    if args.print:
        sys.stdout.write(text)
    elif args.write:
        with open(args.write, "w", encoding="utf-8") as f:
            f.write(text)
    else:
        with open(args.expect, encoding="utf-8") as f:
            expected = f.read()
        if text != expected:
            sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), text.splitlines(True),
                                                       args.expect, "current headers"))
            print(f"dump_macros.py: error: the register map macros differ from {args.expect}")
            return 1
        print(f"{text.count(chr(10))} macro values equal {args.expect}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
