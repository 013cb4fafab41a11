#!/usr/bin/env python3
"""Prints where a network's blob header and listings are, with per-blob instruction counts of the listings and
the words, sizes and relocations that `ecforge size` reads from the header."""

import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys

# The tool as the host build places it, when it is not on the PATH.
BUILT_ECFORGE = pathlib.Path(__file__).resolve().parent.parent / "build/host/onnx_backend/tools/ecforge/cli/ecforge"
KIND_TEXT = {"per_inference": "per inference", "network_init": "network init", "not_applied": "not applied",
             "unclassified": "unclassified"}


class SummaryError(Exception):
    pass


def ecforge_json(ecforge, arguments, what):
    """Returns the JSON document that `ecforge <arguments>` writes."""
    try:
        run = subprocess.run([ecforge, *arguments], capture_output=True, text=True)
    except OSError as error:
        raise SummaryError(f"cannot run {ecforge}: {error.strerror}") from error
    if run.returncode != 0:
        raise SummaryError(f"{what}:\n{run.stderr.rstrip()}")
    return json.loads(run.stdout)


def blob_sizes(ecforge, header):
    """Returns the `ecforge size --json` document of the header."""
    return ecforge_json(ecforge, ["size", "--json", str(header)], f"ecforge size failed on {header}")


def blob_header_names(ecforge):
    """Returns the names a blob header uses (suffixes, init functions, closing lines), as the tool has them."""
    return ecforge_json(ecforge, ["describe", "--format", "blob-header-names"], "ecforge describe failed")


def count_listing(path):
    """Instructions (lines that are not comments) of an EC assembly listing."""
    return sum(1 for line in path.read_text().splitlines() if line.strip() and not line.strip().startswith(";"))


def display(path):
    try:
        return os.path.relpath(path)
    except ValueError:
        return str(path)


def summarise(work_dir, network, ecforge):
    header = work_dir / f"{network}_ecblobs.h"
    if not header.is_file():
        raise SummaryError(f"no header {header}: run the trace program of {network} first")
    text = header.read_text()
    names = blob_header_names(ecforge)
    # The recorder writes the inference init function and the closing lines last.
    inference_init = f"bool {names['inference_init_prefix']}{network}(void)"
    if not text.endswith(names["header_end"]) or inference_init not in text:
        raise SummaryError(f"header {header} is incomplete: the trace program of {network} "
                           "stopped before writing its end")
    sizes = blob_sizes(ecforge, header)
    blobs = [blob["blob"] for blob in sizes["blobs"]]
    rows = []
    for blob in sizes["blobs"]:
        name = blob["blob"]
        recorded = count_listing(work_dir / f"debug_{name}_initial.s")
        optimised = count_listing(work_dir / f"debug_{name}.s")
        symbols = ", ".join(f"{reloc['symbol']} ({KIND_TEXT[reloc['kind']]})" for reloc in blob["relocations"])
        rows.append((name, str(blob["epochs"]), str(recorded), str(optimised), str(blob["words"]),
                     str(blob["flash_bytes"]), str(blob["ram_bytes"]), symbols or "none"))

    lines = [f"{network}: {len(blobs)} blobs recorded",
             f"  header    {display(header)}",
             f"  listings  {display(work_dir)}/debug_<blob>_initial.s (as recorded) and "
             f"debug_<blob>.s (optimised), {2 * len(blobs)} files",
             ""]
    titles = ("blob", "epochs", "recorded", "optimised", "words", "flash", "RAM", "relocations")
    totals = ("total", *(str(sum(int(row[i]) for row in rows)) for i in range(1, 7)),
              f"{sum(1 for row in rows if row[7] != 'none')} relocatable blobs")
    widths = [max(len(row[i]) for row in [titles, *rows, totals]) for i in range(7)]

    def format_row(row):
        cells = [row[0].ljust(widths[0])] + [row[i].rjust(widths[i]) for i in range(1, 7)] + [row[7]]
        return "  " + "  ".join(cells)

    lines += [format_row(titles), *(format_row(row) for row in rows), format_row(totals), "",
              "  recorded: instructions recorded (labels, writes, field writes, polls, IRQ);",
              "  optimised: instructions after burst folding; words: 32-bit EC program words;",
              "  flash: bytes of the constant images; RAM: bytes of the runtime copies and relocation state;",
              "  `ecforge size <header> --epochs --html sizes.html` shows every epoch and draws the charts."]
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("work_dir", type=pathlib.Path, help="directory the trace program ran in")
    parser.add_argument("network", help="network name")
    parser.add_argument("--ecforge", help="the ecforge tool (default: on the PATH, else the host build's)")
    args = parser.parse_args(argv)
    ecforge = args.ecforge or shutil.which("ecforge") or str(BUILT_ECFORGE)
    try:
        print(summarise(args.work_dir, args.network, ecforge))
    except (SummaryError, OSError) as error:
        print(f"ec_blob_summary.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
