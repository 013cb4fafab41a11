#!/usr/bin/env python3
"""Mutation fuzzing of the register map generator: edits the small test map and the real ZUNO.svd at
random (element texts and attribute values replaced by hostile tokens, tokens inserted, spans copied)
and requires that every input either stops with SvdError or gives headers that a C compiler takes
with -Wall -Wextra -Werror.

  fuzz_gen_zuno_headers.py [--runs N] [--real-runs N] [--seed S] [--compile N] [--cc CC]

The build runs it with few runs as a test; longer runs take --runs and another --seed.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from c_headers import HeaderWriter  # noqa: E402
from cpp_table import table_cpp  # noqa: E402
from svd_reader import SvdError, read_device  # noqa: E402
from test_gen_zuno_headers import VALID  # noqa: E402

TOKENS = [
    "-1", "0x-4", "0_0", "4294967296", "400000000", "%s", "[%s]", "*/", "/*", "&#10;", "&#13;", "&#x202E;", "&amp;",
    "??/", " ", "", "#", "#101", "0b1", "+3", "int", "E N", "EN-X", "0", "31", "32", "33", "1e3", "\u00e9", "&quot;",
    "'", "&lt;&lt;", "##", "(", ")", "ZUNO_X", "8u; int x", "#include &quot;/etc/passwd&quot;", "<dim>3</dim>",
    "</field>", "<field>", "<dimIndex>A,B</dimIndex>", "<dimIndex>0-3</dimIndex>", "<dataType>uint32_t *</dataType>",
    "<enumeratedValues><name>X</name><enumeratedValue><name>A</name><value>1</value></enumeratedValue>"
    "</enumeratedValues>", "SLOT%s", "VERSION", "MAJOR", "CTRL", "Processing", "0x1000", "0xFFFFFFFF",
    "<!DOCTYPE x>", "<?pi x?>", "<![CDATA[*/]]>", "<!-- c -->",
]


def mutate(rng, text):
    for _ in range(rng.randint(1, 4)):
        pos = rng.randrange(len(text))
        op = rng.random()
        if op < 0.4:  # the text of an element
            start = text.find(">", pos)
            end = text.find("<", start)
            if start >= 0 and end >= 0:
                text = text[: start + 1] + rng.choice(TOKENS) + text[end:]
        elif op < 0.6:  # an attribute value
            start = text.find('"', pos)
            end = text.find('"', start + 1)
            if start >= 0 and end >= 0:
                text = text[: start + 1] + rng.choice(TOKENS) + text[end:]
        elif op < 0.85:
            text = text[:pos] + rng.choice(TOKENS) + text[pos:]
        else:
            a, b = sorted(rng.sample(range(len(text)), 2))
            text = text[:a] + text[b : b + rng.randint(0, 200)] + text[a:]
    return text


def compiles(cc, headers):
    with tempfile.TemporaryDirectory() as work:
        for name, text in headers.items():
            with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(work, "ll_zuno_binding.h"), "w", encoding="utf-8") as f:
            f.write("")
        with open(os.path.join(work, "t.c"), "w", encoding="utf-8") as f:
            f.write('#include "ZUNO.h"\nint main(void) { return (int)ZUNO_PAGE_SIZE; }\n')
        run = subprocess.run([cc, "-std=c11", "-Wall", "-Wextra", "-Werror", "-fsyntax-only", "-I", work,
                              os.path.join(work, "t.c")], capture_output=True, text=True)
        return run.returncode == 0, run.stderr


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--runs", type=int, default=2000, help="mutations of the small test map")
    ap.add_argument("--real-runs", type=int, default=20, help="mutations of the real ZUNO.svd")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--compile", type=int, default=10, help="accepted maps whose headers are compiled")
    ap.add_argument("--cc", default="cc")
    args = ap.parse_args(argv)
    with open(os.path.join(HERE, "..", "ZUNO.svd"), encoding="utf-8") as f:
        real = f.read()
    rng = random.Random(args.seed)
    start = time.time()
    accepted = refused = compiled = 0
    failures = []
    for k in range(args.runs + args.real_runs):
        text = mutate(rng, VALID if k < args.runs else real)
        try:
            device = read_device(text.encode("utf-8"))
            writer = HeaderWriter(device)
            headers = {"ZUNO.h": writer.zuno_h(), "ZUNO_units.h": writer.zuno_units_h()}
            table_cpp(device)
        except SvdError:
            refused += 1
            continue
        except Exception:  # noqa: BLE001 -- any other exception is a finding
            failures.append((text, traceback.format_exc()))
            continue
        accepted += 1
        if compiled < args.compile and text != VALID:
            compiled += 1
            ok, err = compiles(args.cc, headers)
            if not ok:
                failures.append((text, err))
    print(f"{args.runs + args.real_runs} inputs (seed {args.seed}): {refused} refused, {accepted} accepted, "
          f"{compiled} compiled, {len(failures)} findings, {time.time() - start:.1f} s")
    for text, why in failures[:3]:
        print("---- finding:\n" + why + "---- input:\n" + text, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
