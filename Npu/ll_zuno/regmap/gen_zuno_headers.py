#!/usr/bin/env python3
"""Generates the register map headers ZUNO.h and ZUNO_units.h, and the host module's C++ table,
from the accelerator's SVD description ZUNO.svd.

  gen_zuno_headers.py [--svd FILE] [--headers DIR] [--cpp-table FILE]

Without --headers or --cpp-table the headers are written beside the SVD. A malformed or
inconsistent SVD stops the generator with "<svd>:<line>: error: <message>" and nothing is written.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # the build runs this from the source tree; leave no caches there

from c_headers import HeaderWriter
from cpp_table import table_cpp
from svd_reader import SvdError, read_device

HERE = os.path.dirname(os.path.abspath(__file__))


def generate(svd_path, headers_dir, cpp_table_path):
    """Returns {path: text} of every requested output; raises SvdError on a bad SVD."""
    with open(svd_path, "rb") as f:
        device = read_device(f.read())
    outputs = {}
    if headers_dir is not None:
        writer = HeaderWriter(device)
        outputs[os.path.join(headers_dir, "ZUNO.h")] = writer.zuno_h()
        outputs[os.path.join(headers_dir, "ZUNO_units.h")] = writer.zuno_units_h()
    if cpp_table_path is not None:
        outputs[cpp_table_path] = table_cpp(device)
    return outputs


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--svd", default=os.path.normpath(os.path.join(HERE, "..", "ZUNO.svd")), help="SVD description (default: ZUNO.svd)")
    ap.add_argument("--headers", metavar="DIR", help="folder to write ZUNO.h and ZUNO_units.h to")
    ap.add_argument("--cpp-table", metavar="FILE", help="C++ table of the zuno_regmap module to write")
    args = ap.parse_args(argv)
    headers = args.headers
    if headers is None and args.cpp_table is None:
        headers = os.path.dirname(args.svd) or "."
    try:
        outputs = generate(args.svd, headers, args.cpp_table)
    except OSError as e:
        print(f"gen_zuno_headers.py: error: {e.filename}: {e.strerror}", file=sys.stderr)
        return 1
    except SvdError as e:
        print(f"{args.svd}:{e.line}: error: {e.message}", file=sys.stderr)
        return 1
    for path, text in outputs.items():
        try:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
        except OSError as e:
            print(f"gen_zuno_headers.py: error: {path}: {e.strerror}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
