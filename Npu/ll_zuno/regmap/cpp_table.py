"""Writes the register map as a C++ table for the host module zuno_regmap (zuno_regmap_table.h).

One Field array per register (shared by the members of a register list), one EnumValue array per
field with enumerated values (numbered in a namespace of their own, so that no name the SVD gives
can meet them),
one Register array per unit (list members expanded, arrays kept whole with their count and stride),
and the unit table in page order. Nothing is parsed at run time.
"""

import itertools

from c_headers import GENERATOR, c_string as cpp_string

ACCESS = {"read-write": "RW", "read-only": "RO", "write-only": "WO"}


def table_cpp(device):
    out = [f"// Register map table of the ZUNO accelerator. Generated from ZUNO.svd by {GENERATOR}.",
           '#include "zuno_regmap_table.h"', "", "#include <iterator>", "", "namespace ZunoRegmap {",
           "namespace {", ""]
    units = []
    value_arrays = itertools.count()
    for unit in device.peripherals:
        rows = []
        for reg in unit.registers:
            fields = "nullptr"
            if reg.fields:
                values = [_enum_values(out, f, value_arrays) for f in reg.fields]
                fields = f"k{unit.name}_{reg.name}"
                out.append(f"constexpr Field {fields}[] = {{")
                for f, v in zip(reg.fields, values):
                    out.append(f"    {{{cpp_string(f.name)}, {f.lsb}, {f.width}, Access::{f.access}, {f.reset:#x}u, "
                               f"{cpp_string(f.description)}, {v}}},")
                out.append("};")
            members = reg.elements() if reg.kind == "list" else [(reg.name, reg.offset)]
            count, stride = (reg.dim, reg.stride) if reg.kind == "array" else (1, 0)
            for name, offset in members:
                rows.append(f"    {{{cpp_string(name)}, {offset:#x}, {count}, {stride}, Access::{ACCESS[reg.access]}, "
                            f"{reg.reset:#x}u, {'true' if reg.holds_address else 'false'}, {fields}, "
                            f"{len(reg.fields)}, {cpp_string(reg.description)}}},")
        out.append(f"constexpr Register k{unit.name}[] = {{")
        out.extend(rows)
        out += ["};", ""]
        first = device.page_offset(unit) // device.page_size
        units.append(f"    {{{cpp_string(unit.name)}, {first}, {unit.instances}, k{unit.name}, std::size(k{unit.name}), "
                     f"{cpp_string(unit.description)}}},")
    out += ["}  // namespace", "", "const Unit kUnits[] = {"] + units + [
        "};", "const std::size_t kUnitCount = std::size(kUnits);",
        f"const unsigned kPageSize = {device.page_size:#x};",
        f"const unsigned kPageCount = {device.size // device.page_size};", "", "}  // namespace ZunoRegmap", ""]
    return "\n".join(out)


def _enum_values(out, field, numbers):
    """Writes the named values of `field` as the next array of `numbers`; returns the Field's initialisers."""
    if field.enumeration is None:
        return "nullptr, 0"
    name = f"k{next(numbers)}"
    out.append(f"namespace values {{\nconstexpr EnumValue {name}[] = {{")
    for v in field.enumeration.values:
        out.append(f"    {{{cpp_string(v.name)}, {v.value:#x}u, {cpp_string(v.description or '')}}},")
    out.append("};\n}  // namespace values")
    return f"values::{name}, {len(field.enumeration.values)}"
