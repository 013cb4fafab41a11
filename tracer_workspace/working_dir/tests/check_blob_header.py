#!/usr/bin/env python3
"""Checks the shape of a recorded blob header: its arrays, its relocation kinds and its init functions."""

import argparse
import pathlib
import re
import sys

# The header read as C text, on its own: this check does not trust the tool chain's readers.
ARRAY_START = re.compile(r"^static const uint64_t (\w+) \[\] =$")
RELOC_DEFINE = re.compile(r"^#define (\w+)_RELOC_IDX (\d+) ")
INFERENCE_RELOC = re.compile(r"ec_reloc\((\w+)_reloc_table_ptr, \(ECInstr \*\)\w+, (\w+)_RELOC_IDX")


def read_arrays(header_text):
    """Returns {array name: [64-bit elements]} of the header's constant arrays."""
    arrays = {}
    name = None
    for line in header_text.splitlines():
        match = ARRAY_START.match(line)
        if match:
            name = match.group(1)
            arrays[name] = []
        elif name is not None:
            if line.startswith("};"):
                name = None
            else:
                arrays[name] += [int(value, 16) for value in re.findall(r"0x([0-9a-f]+)UL", line)]
    return arrays


def relocations(header_text, blobs):
    """Returns {blob: [(symbol, kind)]} from the defines and the two init functions."""
    symbols = {blob: [] for blob in blobs}
    inference_part = header_text.split("bool LL_ZUNO_EC_Inference_Init_", 1)
    per_inference = set()
    if len(inference_part) == 2:
        for blob, define in INFERENCE_RELOC.findall(inference_part[1]):
            per_inference.add(define)
    for line in header_text.splitlines():
        match = RELOC_DEFINE.match(line)
        if not match:
            continue
        define = match.group(1)
        blob = next((b for b in sorted(blobs, key=len, reverse=True) if define.startswith(b + "_")), None)
        if blob is None:
            raise AssertionError(f"relocation define {define} of no known blob")
        kind = "per inference" if define in per_inference else "network init"
        symbols[blob].append((define[len(blob) + 1:], kind))
    return symbols


def function_body(text, name):
    """Lines between the opening and the closing brace of a generated function."""
    lines = text.splitlines()
    start = lines.index(f"bool {name}(void)")
    if lines[start + 1] != "{":
        raise AssertionError(f"{name}: no opening brace")
    end = lines.index("}", start + 2)
    return lines[start + 2:end]


def blob_kinds(text):
    """{blob: kind} with kind one of none, network, inference, both."""
    arrays = read_arrays(text)
    blobs = [name[:-len("_reloc")] if name.endswith("_reloc") else name for name in arrays]
    kinds = {}
    for blob, symbols in relocations(text, blobs).items():
        found = {kind for _, kind in symbols}
        kinds[blob] = ("none" if not found else "both" if len(found) == 2
                       else "inference" if "per inference" in found else "network")
    return kinds


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("work_dir", type=pathlib.Path)
    parser.add_argument("network")
    parser.add_argument("--kinds", required=True,
                        help="expected blobs in order with their relocation kinds, e.g. 1=none,3=both")
    args = parser.parse_args(argv)
    text = (args.work_dir / f"{args.network}_ecblobs.h").read_text()
    expected = {f"_ec_blob_{item.split('=')[0]}": item.split("=")[1] for item in args.kinds.split(",")}
    problems = []

    kinds = blob_kinds(text)
    if list(kinds) != list(expected):
        problems.append(f"blobs {list(kinds)}, expected {list(expected)}")
    for blob, kind in expected.items():
        if kinds.get(blob) != kind:
            problems.append(f"{blob}: relocations {kinds.get(blob)}, expected {kind}")

    constant = re.findall(r"^static const uint64_t (\w+) \[\] =$", text, re.M)
    runtime = re.findall(r"^static uint64_t (\w+)\[\d+\];$", text, re.M)
    relocatable = [blob for blob, kind in expected.items() if kind != "none"]
    expected_constant = [blob + "_reloc" if blob in relocatable else blob for blob in expected]
    if constant != expected_constant:
        problems.append(f"constant arrays {constant}, expected {expected_constant}")
    if runtime != relocatable:
        problems.append(f"runtime arrays {runtime}, expected {relocatable}")

    for function in ("LL_ZUNO_EC_Network_Init_", "LL_ZUNO_EC_Inference_Init_"):
        body = function_body(text, function + args.network)
        if body[-2:] != ["", "  return true;"]:
            problems.append(f"{function}{args.network} does not end with an empty line and the return")
        if not relocatable and body != ["", "", "  return true;"]:
            problems.append(f"{function}{args.network} body is {body}, expected two empty lines and the return")

    listings = sorted(path.name for path in args.work_dir.glob("debug_*.s"))
    expected_listings = sorted(f"debug_{blob}{suffix}.s" for blob in expected for suffix in ("", "_initial"))
    if listings != expected_listings:
        problems.append(f"listings {listings}, expected {expected_listings}")

    for problem in problems:
        print(f"{args.network}: {problem}")
    if not problems:
        print(f"{args.network}: {len(constant)} constant arrays, {len(runtime)} relocatable blobs, "
              f"{len(listings)} listings as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
