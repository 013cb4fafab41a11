"""The EC binary file layout for the project's Python scripts, read from the C header that defines it."""

import pathlib
import re

EC_H = pathlib.Path(__file__).resolve().parent.parent / "Npu" / "ll_zuno" / "ec_format" / "ec.h"
_CONSTANT = re.compile(r"^#define\s+(EC\w+)\s+(0x[0-9A-Fa-f]+|[0-9]+)u\b", re.MULTILINE)
# A field list: "#define <list>(X)" and its continued lines of "X(<index name>, <member name>)", in file order.
_FIELD_LIST = re.compile(r"^#define\s+(EC\w+_FIELD_LIST)\(X\)((?:[^\n]*\\\n)*[^\n]*)", re.MULTILINE)
_FIELD = re.compile(r"X\((\w+),")
# The enum of a list's indexes, ended by the name of the field count.
_FIELD_COUNT = re.compile(r"enum\s*\{\s*(EC\w+_FIELD_LIST)\(\w+\)\s+(\w+)\s*\}")


def load(path=EC_H):
    """Returns {name: value} of the numeric constants of ec.h (magic numbers, field indexes and counts, sizes)."""
    text = pathlib.Path(path).read_text()
    layout = {name: int(value, 0) for name, value in _CONSTANT.findall(text)}
    lists = {name: _FIELD.findall(body) for name, body in _FIELD_LIST.findall(text)}
    for fields in lists.values():
        layout.update((field, index) for index, field in enumerate(fields))
    for name, count in _FIELD_COUNT.findall(text):
        layout[count] = len(lists[name])
    return layout


def program_section_start(fields, layout):
    """Index in `fields` (32-bit fields of a file image) of its program section: after the file header,
    or 0 for an image that is the program section alone."""
    if (len(fields) >= layout["EC_FILE_HEADER_FIELDS"]
            and fields[layout["EC_FILE_MAGIC_IDX"]] == layout["ECFORGE_BINARY_MAGIC"]):
        return fields[layout["EC_FILE_PROGRAM_OFFSET_IDX"]] // layout["EC_FILE_ENTRY_SIZE"]
    return 0
