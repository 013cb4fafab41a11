#!/usr/bin/env python3
"""Generates the register map headers ZUNO.h and ZUNO_units.h, and the host module's C++ table,
from the accelerator's SVD description ZUNO.svd.

  gen_zuno_headers.py [--svd FILE] [--headers DIR] [--cpp-table FILE]

Without --headers or --cpp-table the headers are written beside the SVD. A malformed or
inconsistent SVD stops the generator with "<svd>:<line>: error: <message>" and nothing is written;
the outputs are replaced together or not at all.
"""

import argparse
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # the build runs this from the source tree; leave no caches there

from c_headers import HeaderWriter
from cpp_table import table_cpp
from svd_reader import SvdError, read_device

HERE = os.path.dirname(os.path.abspath(__file__))


def generate(svd_path, headers_dir, cpp_table_path):
    """Returns {path: text} of every requested output; raises SvdError on a bad SVD."""
    with open(svd_path, "rb") as f:
        device = read_device(f.read())
    # The headers are made even when only the table is asked for: their checks (macros defined twice,
    # a name that two units' or registers' names concatenate to) hold for every output.
    writer = HeaderWriter(device)
    headers = {"ZUNO.h": writer.zuno_h(), "ZUNO_units.h": writer.zuno_units_h()}
    outputs = {}
    if headers_dir is not None:
        outputs = {os.path.join(headers_dir, name): text for name, text in headers.items()}
    if cpp_table_path is not None:
        outputs[cpp_table_path] = table_cpp(device)
    return outputs


def write_together(outputs):
    """Writes {path: text} so that either every file is new or every file is as it was: each text goes
    to a temporary file beside its target, and only when all are complete are they renamed over the
    targets; a rename that fails puts back the files already replaced. A target that is a symbolic
    link is written through it; a new file gets the mode a plain open would give it, a replaced one
    keeps its mode. Raises OSError (with the file name) after cleaning up."""
    umask = os.umask(0)
    os.umask(umask)
    staged = []  # (target, temporary file, backup of the old target or None)
    try:
        for path, text in outputs.items():
            target = os.path.realpath(path)
            folder, name = os.path.split(target)
            try:
                fd, temp = tempfile.mkstemp(prefix=f".{name}.", suffix=".tmp", dir=folder)
                staged.append((target, temp, None))
                with os.fdopen(fd, "w", encoding="utf-8", newline="\n") as f:
                    f.write(text)
                    f.flush()
                    os.fsync(f.fileno())
                mode = os.stat(target).st_mode & 0o7777 if os.path.isfile(target) else 0o666 & ~umask
                os.chmod(temp, mode)
            except OSError as e:
                e.filename = path  # the output, not its temporary file, is what the user named
                raise
        for k, (target, temp, _) in enumerate(staged):
            if os.path.isfile(target):
                backup = temp + ".old"
                os.link(target, backup)
                staged[k] = (target, temp, backup)
        done = []
        try:
            for target, temp, backup in staged:
                try:
                    os.replace(temp, target)
                except OSError as e:
                    e.filename = target
                    raise
                done.append((target, backup))
        except OSError:
            for target, backup in reversed(done):
                if backup is None:
                    os.unlink(target)
                else:
                    os.replace(backup, target)
            raise
    finally:
        for _, temp, backup in staged:
            for leftover in (temp, backup):
                if leftover is not None and os.path.lexists(leftover):
                    os.unlink(leftover)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--svd", default=os.path.join(HERE, "ZUNO.svd"), help="SVD description (default: ZUNO.svd)")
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
    try:
        write_together(outputs)
    except OSError as e:
        print(f"gen_zuno_headers.py: error: {e.filename}: {e.strerror}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
