"""The EC binary file layout for the project's Python scripts, read from the C header that defines it."""

import pathlib
import re

EC_H = pathlib.Path(__file__).resolve().parent.parent / "Npu" / "ll_zuno" / "ec_format" / "ec.h"
_CONSTANT = re.compile(r"^#define\s+(EC\w+)\s+(0x[0-9A-Fa-f]+|[0-9]+)u\b", re.MULTILINE)


def load(path=EC_H):
    """Returns {macro name: value} of the numeric constants of ec.h (magic numbers, positions, sizes)."""
    return {name: int(value, 0) for name, value in _CONSTANT.findall(pathlib.Path(path).read_text())}


def program_section_start(fields, layout):
    """Index in `fields` (32-bit fields of a file image) of its program section: after the file header,
    or 0 for an image that is the program section alone."""
    if (len(fields) >= layout["EC_FILE_HEADER_FIELDS"]
            and fields[layout["EC_FILE_MAGIC_IDX"]] == layout["ECFORGE_BINARY_MAGIC"]):
        return fields[layout["EC_FILE_PROGRAM_OFFSET_IDX"]] // layout["EC_FILE_ENTRY_SIZE"]
    return 0
