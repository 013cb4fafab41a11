"""Writes the driver's register map headers ZUNO.h and ZUNO_units.h from the SVD model.

Naming: ZUNO_<UNIT>_<REG>_OFFSET per register, ZUNO_<UNIT>_<REG>_<FIELD>_{LSB,W,MASK,AC,DT,DESC}
per field (DT is the field's reset value). Fields that every unit's register of the same name
has alike (CTRL.EN, VERSION.MAJOR, ...) are written once as ZUNO_COMMON_* and the units' macros
refer to them. A register array gives ZUNO_<UNIT>_<REG>_OFFSET(N) and _NUM, or the slot macros
named by an arrayMacros extension; a register list (NAME%s with dimIndex) gives its fields once
and ZUNO_<UNIT>_<NAME>_OFFSET(UNIT, IDX). A list whose fields carry an enumeration is the stream
switch's destination table: it also gives the link ids and the port-naming macros.
"""

import re
import textwrap
from dataclasses import replace

from svd_reader import SvdError

GENERATOR = "Npu/ll_zuno/regmap/gen_zuno_headers.py"
# Units of this group go to ZUNO_units.h; every other unit's registers to ZUNO.h.
UNITS_HEADER_GROUP = "Processing"
# Registers whose whole reset value the driver writes back: ZUNO_<UNIT>_<REG>_RESET.
RESET_VALUE_REGISTERS = ("CTRL",)
# Fields that spell the codebook formats of a decompression unit's format register.
CODEBOOK_FORMAT_FIELDS = ("CVS", "CWS", "OSAM")
MAX_CODEBOOK_FORMATS = 4096

ACCESS_COMMENTS = [
    ("RW", "read and write"),
    ("RO", "read only"),
    ("WO", "write only"),
    ("RWSC", "read and write, cleared by the hardware"),
    ("W1C", "status, write 1 to clear"),
]

HELPERS = """\
/* Mask of a W-bit field at LSB (1 <= W <= 32), in unsigned 32-bit arithmetic. */
#define ZUNO_FIELD_MASK(LSB, W) ((uint32_t)((0xFFFFFFFFu >> (32u - (uint32_t)(W))) << (uint32_t)(LSB)))
/* Places VALUE in field F (a name such as ZUNO_STRENG_CTRL_EN), cut to the field's width. */
#define ZUNO_SET_FIELD(F, VALUE) ((((uint32_t)(VALUE)) << F##_LSB) & F##_MASK)
/* Extracts field F from a register value. */
#define ZUNO_GET_FIELD(F, REGVAL) ((((uint32_t)(REGVAL)) & F##_MASK) >> F##_LSB)
/* Field F at its reset value, in register position. */
#define ZUNO_FIELD_RESET(F) ZUNO_SET_FIELD(F, F##_DT)
"""


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def section(title):
    head = f"/* ---- {title} "
    return head + "-" * max(4, 97 - len(head)) + " */"


class _Text:
    """Lines of one header, with a check that no macro is defined twice."""

    def __init__(self, defined):
        self.lines = []
        self.defined = defined

    def add(self, *lines):
        self.lines.extend(lines)

    def comment(self, text):
        """A block comment wrapped to the line width of the tree."""
        lines = textwrap.wrap(text, 104, initial_indent="/* ", subsequent_indent="   ")
        lines[-1] += " */"
        self.lines.extend(lines)

    def define(self, name, value, line, comment=None):
        key = name.split("(")[0]
        if key in self.defined:
            first = self.defined[key]
            where = f"first for line {first}" if first else "the header's own helpers define it"
            raise SvdError(line, f"macro {key} is defined twice ({where})")
        self.defined[key] = line
        self.lines.append(f"#define {name} {value}" + (f" /* {comment} */" if comment else ""))

    def blank(self):
        if self.lines and self.lines[-1] != "":
            self.lines.append("")


class HeaderWriter:
    def __init__(self, device):
        self.device = device
        self.defined = {}
        self.common = self._common_fields()

    # ---- common registers -------------------------------------------------------------------------

    def _common_fields(self):
        """{register name: (offset, [(field, common reset or None)])} of the fields every unit has alike."""
        units = self.device.peripherals
        common = {}
        for reg in units[0].registers:
            others = [u.register(reg.name) for u in units]
            if reg.kind != "plain" or any(o is None or o.kind != "plain" or o.offset != reg.offset for o in others):
                continue
            fields = []
            for f in reg.fields:
                same = [o.field(f.name) for o in others]
                if all(g is not None and _shape(g) == _shape(f) for g in same):
                    resets = {g.reset for g in same}
                    fields.append((f, resets.pop() if len(resets) == 1 else None))
            if fields:
                common[reg.name] = (reg.offset, fields)
        return common

    def _is_common(self, reg, f):
        entry = self.common.get(reg.name)
        return entry is not None and any(c.name == f.name for c, _ in entry[1])

    # ---- fields ----------------------------------------------------------------------------------

    def _field(self, t, prefix, f, common=None, common_reset=None):
        name = f"{prefix}_{f.name}"
        own = f"ZUNO_FIELD_MASK({name}_LSB, {name}_W)"
        if common is None:
            t.define(name + "_LSB", f"{f.lsb}u", f.line)
            t.define(name + "_W", f"{f.width}u", f.line)
            t.define(name + "_MASK", own, f.line)
            t.define(name + "_AC", f"ZUNO_AC_{f.access}", f.line)
            t.define(name + "_DT", f"{f.reset:#x}u", f.line)
            t.define(name + "_DESC", c_string(f.description), f.line)
            return
        c = f"{common}_{f.name}"
        t.define(name + "_LSB", c + "_LSB", f.line)
        t.define(name + "_W", c + "_W", f.line)
        t.define(name + "_MASK", own, f.line)
        t.define(name + "_AC", c + "_AC", f.line)
        t.define(name + "_DT", c + "_DT" if common_reset is not None else f"{f.reset:#x}u", f.line)
        t.define(name + "_DESC", c + "_DESC", f.line)

    def _enumerations(self, t, unit, reg, fields):
        for f in fields:
            e = f.enumeration
            if e is None or e.name is None or reg.kind == "list":
                continue
            t.blank()
            t.add(f"/* Codes of {unit.name}.{reg.name}.{f.name}. */")
            for v in e.values:
                t.define(f"ZUNO_{e.name}_{v.name}", _c_constant(v) + "u", v.line, v.description)

    # ---- the two headers -------------------------------------------------------------------------

    def zuno_h(self):
        t = _Text(self.defined)
        units = [u for u in self.device.peripherals if u.group != UNITS_HEADER_GROUP]
        names = ", ".join(u.name for u in units if self._has_section(u))
        t.add(f"/* Register map of the ZUNO accelerator: register space, the registers every unit has, the unit",
              f"   pages, and the registers of {names}.",
              f"   Generated from ZUNO.svd by {GENERATOR}: edit the SVD, not this file. */",
              "#ifndef ZUNO_H", "#define ZUNO_H", "", "#include <stdint.h>", "",
              "#ifdef LL_ZUNO_TRACE_PLATFORM", '#include "ll_zuno_binding.h"', "#endif", "",
              "#ifdef __cplusplus", 'extern "C" {', "#endif", "", section("Field helpers"), "", HELPERS)
        t.add("/* Access kinds of the _AC macros. */")
        for code, meaning in ACCESS_COMMENTS:
            t.define(f"ZUNO_AC_{code}", c_string(code), 0, meaning)
        self.defined.update(dict.fromkeys(["ZUNO_FIELD_MASK", "ZUNO_SET_FIELD", "ZUNO_GET_FIELD", "ZUNO_FIELD_RESET"], 0))
        self._register_space(t)
        self._common_registers(t)
        self._unit_table(t)
        for u in units:
            self._unit_section(t, u)
        t.blank()
        t.add("#ifdef __cplusplus", '} /* extern "C" */', "#endif", "",
              "/* Registers of the processing units. */", '#include "ZUNO_units.h"', "", "#endif /* ZUNO_H */")
        return "\n".join(t.lines) + "\n"

    def zuno_units_h(self):
        t = _Text(self.defined)
        units = [u for u in self.device.peripherals if u.group == UNITS_HEADER_GROUP]
        names = ", ".join(u.name for u in units if self._has_section(u))
        t.add(f"/* Register map of the processing units {names}.",
              f"   Generated from ZUNO.svd by {GENERATOR}: edit the SVD, not this file. */",
              "#ifndef ZUNO_UNITS_H", "#define ZUNO_UNITS_H", "",
              "/* Included at the end of ZUNO.h, which holds the field helpers, the access kinds, the unit pages",
              "   and the registers every unit has. */", "",
              "#ifdef __cplusplus", 'extern "C" {', "#endif")
        for u in units:
            self._unit_section(t, u)
        t.blank()
        t.add("#ifdef __cplusplus", '} /* extern "C" */', "#endif", "", "#endif /* ZUNO_UNITS_H */")
        return "\n".join(t.lines) + "\n"

    def _register_space(self, t):
        d = self.device
        pages = d.size // d.page_size
        t.blank()
        t.add(section("Register space"), "",
              f"/* Each unit instance occupies one {d.page_size // 1024} KiB page; {pages} pages fill the register space. */")
        t.define("ZUNO_PAGE_SIZE", f"{d.page_size:#x}u", 0)
        t.define("ZUNO_REGSPACE_SIZE", f"{d.size:#x}u", 0)
        t.add("", "#ifdef LL_ZUNO_TRACE_PLATFORM",
              "/* Under the trace program the registers live in the host's fake register space. */",
              "#define ZUNO_BASE (get_ec_zuno_base())", "#else", f"#define ZUNO_BASE {d.base:#010x}u", "#endif", "",
              "/* Address of instance UNIT of a unit kind whose first page is at PAGE_OFFSET. */",
              "#define ZUNO_UNIT_BASE(PAGE_OFFSET, UNIT) \\",
              "  ((uintptr_t)(ZUNO_BASE) + (uintptr_t)(PAGE_OFFSET) + (uintptr_t)(UNIT) * (uintptr_t)ZUNO_PAGE_SIZE)")
        self.defined.update({"ZUNO_BASE": 0, "ZUNO_UNIT_BASE": 0})

    def _common_registers(self, t):
        t.blank()
        t.add(section("Registers every unit has"))
        for name, (offset, fields) in self.common.items():
            t.blank()
            per_unit = "; their reset values are per unit" if any(r is None for _, r in fields) else ""
            t.comment(f"COMMON.{name} (offset {offset:#x}): the fields every unit's {name} register has{per_unit}")
            t.define(f"ZUNO_COMMON_{name}_OFFSET", f"{offset:#x}u", 0)
            for f, reset in fields:
                self._field(t, f"ZUNO_COMMON_{name}", replace(f, reset=reset or 0))

    def _unit_table(self, t):
        t.blank()
        t.add(section("Units: page offset, instance count, version and the registers every unit has"))
        for u in self.device.peripherals:
            p = f"ZUNO_{u.name}"
            first = self.device.page_offset(u) // self.device.page_size
            t.blank()
            count = f"{u.instances} instances from page {first}" if u.instances > 1 else f"page {first}"
            t.add(f"/* {u.name}: {u.description}, {count} */")
            t.define(f"{p}_PAGE_OFFSET", f"{self.device.page_offset(u):#x}u", u.line)
            t.define(f"{p}_NUM", str(u.instances), u.line)
            if u.version is not None:
                t.define(f"{p}_VERSION", c_string(u.version), u.line)
            t.define(f"{p}_BASE(UNIT)", f"ZUNO_UNIT_BASE({p}_PAGE_OFFSET, UNIT)", u.line)
            for name in RESET_VALUE_REGISTERS:
                reg = u.register(name)
                if reg is not None:
                    t.define(f"{p}_{name}_RESET", f"{reg.reset:#010x}u", reg.line, f"reset value of {name}")
            for name, (_, fields) in self.common.items():
                reg = u.register(name)
                t.blank()
                t.define(f"{p}_{name}_OFFSET", f"{reg.offset:#x}u", reg.line)
                for c, reset in fields:
                    self._field(t, f"{p}_{name}", reg.field(c.name), f"ZUNO_COMMON_{name}", reset)

    # ---- unit sections ---------------------------------------------------------------------------

    def _has_section(self, unit):
        own = [r for r in unit.registers if r.name not in self.common or self._own_fields(r)]
        return bool(own) or any(m.peripheral == unit.name for m in self.device.macros)

    def _own_fields(self, reg):
        return [f for f in reg.fields if not self._is_common(reg, f)]

    def _unit_section(self, t, unit):
        if not self._has_section(unit):
            return
        t.blank()
        t.add(section(f"{unit.name}: {unit.description}"))
        slots = {m.registers[0]: m for m in self.device.array_macros if m.peripheral == unit.name}
        in_slots = {n: m for m in slots.values() for n in m.registers}
        for reg in sorted(unit.registers, key=lambda r: r.offset):
            if reg.name in slots:
                self._slot_macros(t, unit, reg, slots[reg.name])
            if reg.name in self.common:
                self._common_register_rest(t, unit, reg)
            elif reg.kind == "list":
                self._register_list(t, unit, reg)
            else:
                self._register(t, unit, reg, in_slots.get(reg.name))
        self._codebook_formats(t, unit)
        for m in self.device.macros:
            if m.peripheral == unit.name:
                t.blank()
                t.comment(m.description)
                t.define(f"ZUNO_{unit.name}_{m.name}", m.value, m.line)

    def _common_register_rest(self, t, unit, reg):
        own = self._own_fields(reg)
        if not own:
            return
        t.blank()
        t.comment(f"{unit.name}.{reg.name} (offset {reg.offset:#x}): {reg.description}; "
                  "its offset and common fields are in the unit table")
        for f in own:
            self._field(t, f"ZUNO_{unit.name}_{reg.name}", f)
        self._enumerations(t, unit, reg, own)

    def _register(self, t, unit, reg, slots):
        p = f"ZUNO_{unit.name}_{reg.name}"
        note = "; holds a device address" if reg.holds_address else ""
        t.blank()
        if reg.kind == "plain":
            t.comment(f"{unit.name}.{reg.name} (offset {reg.offset:#x}): {reg.description}{note}")
            t.define(f"{p}_OFFSET", f"{reg.offset:#x}u", reg.line)
        elif slots is not None:
            first = self.device.peripheral(unit.name).register(slots.registers[0])
            word = reg.offset - first.offset
            t.comment(f"{unit.name}.{reg.name}[n] (word {word // 4} of slot n): {reg.description}{note}")
            base = f"ZUNO_{unit.name}_{slots.offset}"
            t.define(f"{p}_OFFSET", base if word == 0 else f"({base} + {word:#x}u)", reg.line)
        else:
            t.comment(f"{unit.name}.{reg.name}[n] (offset {reg.offset:#x} + {reg.stride:#x} * n, n < {reg.dim}): "
                      f"{reg.description}{note}")
            t.define(f"{p}_OFFSET(N)", f"({reg.offset:#x}u + {reg.stride:#x}u * (uint32_t)(N))", reg.line)
            t.define(f"{p}_NUM", str(reg.dim), reg.line)
        for f in reg.fields:
            self._field(t, p, f)
        self._enumerations(t, unit, reg, reg.fields)

    def _slot_macros(self, t, unit, reg, m):
        p = f"ZUNO_{unit.name}"
        words = " and ".join(m.registers)
        t.blank()
        t.comment(f"Slots of {unit.name}.{words}: {reg.dim} of {reg.stride} bytes from offset {reg.offset:#x}")
        t.define(f"{p}_{m.offset}", f"{reg.offset:#x}u", m.line)
        t.define(f"{p}_{m.stride}", f"{reg.stride}u", m.line)
        t.define(f"{p}_{m.count}", f"{reg.dim}u", m.line)

    def _register_list(self, t, unit, reg):
        p = f"ZUNO_{unit.name}_{reg.name}"
        t.blank()
        t.comment(f"{unit.name}.{reg.name}<name> (offset {reg.offset:#x} + {reg.stride:#x} * index, {reg.dim} "
                  f"registers): {reg.description}")
        if reg.stride & (reg.stride - 1) == 0:
            shift = reg.stride.bit_length() - 1
            offset = f"({reg.offset:#x}UL + ((IDX) << {shift}))"
        else:
            offset = f"({reg.offset:#x}UL + {reg.stride:#x}UL * (IDX))"
        t.add("/* Offset of the register of index IDX; UNIT names the unit and is not used. */")
        t.define(f"{p}_OFFSET(UNIT, IDX)", offset, reg.line)
        t.define(f"{p}_NUM", str(reg.dim), reg.line)
        for f in reg.fields:
            self._field(t, p, f)
        links = next((f.enumeration for f in reg.fields if f.enumeration is not None), None)
        if links is None:
            t.blank()
            for k, (name, _) in enumerate(reg.elements()):
                t.define(f"ZUNO_{unit.name}_{name}_OFFSET", f"{p}_OFFSET({unit.name}, {k})", reg.line)
            return
        self._switch_ports(t, unit, reg, links)

    def _switch_ports(self, t, unit, reg, links):
        """Link ids, destination indices and the port-naming macros of a stream switch."""
        if unit.instances != 1:
            raise SvdError(unit.line, f"stream switch {unit.name} has {unit.instances} instances; one is supported")
        s = unit.name
        t.blank()
        t.add(f"/* Source link ids: the values of the {reg.name} registers' link fields, one per unit output port. */")
        ports = []
        for v in links.values:
            t.define(f"ZUNO_{links.name}_{v.name}", f"({v.value:#x}UL)", v.line)
            ports.append((self._port(v.name, v.line), v))
        t.define(f"ZUNO_{links.name}_NUM", str(len(links.values)), links.line)
        t.blank()
        t.add("/* The same link ids under the names that ZUNOC_SRCPORT pastes (switch, switch instance, unit, "
              "instance, port). */")
        for (u, i, port), v in ports:
            t.define(f"ZUNO_{s}_0_{links.name}_{u}_{i}_{port}", f"ZUNO_{links.name}_{v.name}", v.line)
        t.blank()
        t.add("/* Destination indices (switch, switch instance, unit, instance, input port). */")
        dst = [(self._port(ix, reg.line), ix) for ix in reg.indexes]
        for k, ((u, i, port), _) in enumerate(dst):
            t.define(f"ZUNO_{s}_0_{reg.name}{u}_{i}_{port}_IDX", str(k), reg.line)
        t.blank()
        t.add(f"/* Destination registers {reg.name}<unit><instance>[_<port>] of the {s} page. */")
        for (u, i, port), ix in dst:
            t.define(f"ZUNO_{s}_{reg.name}{ix}_OFFSET",
                     f"ZUNO_{s}_{reg.name}_OFFSET({s}, ZUNO_{s}_0_{reg.name}{u}_{i}_{port}_IDX)", reg.line)
        per_instance = {}
        for (u, i, _), _ in dst:
            per_instance.setdefault(u, {}).setdefault(i, 0)
            per_instance[u][i] += 1
        t.blank()
        t.add("/* Destination registers per instance (the index step from one instance to the next) of the units",
              "   with several instances and input ports. */")
        for u, counts in per_instance.items():
            if len(counts) > 1 and max(counts.values()) > 1:
                if len(set(counts.values())) != 1:
                    raise SvdError(reg.line, f"instances of {u} have different numbers of {reg.name} registers")
                t.define(f"ZUNO_{s}_{u}_{reg.name}_PORTS", str(counts[0]), reg.line)
        t.blank()
        t.add(f"/* Link id and destination register offset by name: ZUNOC_SRCPORT({s}, 0, STRENG, 1, 0) is",
              f"   ZUNO_{links.name}_STRENG1; ZUNOC_DSTPORT({s}, 0, CONVACC, 1, 0) is the offset of "
              f"{reg.name}CONVACC1_0. */")
        t.define("ZUNOC_SRCPORT(S, J, U, I, P)", f"ZUNO_##S##_##J##_{links.name}_##U##_##I##_##P", reg.line)
        t.define("ZUNOC_DSTPORT(S, J, U, I, P)",
                 f"ZUNO_{s}_{reg.name}_OFFSET(S, ZUNO_##S##_##J##_{reg.name}##U##_##I##_##P##_IDX)", reg.line)
        t.blank()
        for u in per_instance:
            t.define(f"{u}_SRC(I, P)", f"ZUNOC_SRCPORT({s}, 0, {u}, I, P)", reg.line)
            t.define(f"{u}_DST(I, P)", f"ZUNOC_DSTPORT({s}, 0, {u}, I, P)", reg.line)

    def _port(self, name, line):
        """(unit, instance, port) of a port name such as STRENG3, CONVACC1_2 or RECBUF0_1."""
        m = re.fullmatch(r"([A-Z_]*[A-Z])(\d+)(?:_(\d+))?", name)
        if m is None or self.device.peripheral(m.group(1)) is None:
            raise SvdError(line, f"port name {name} is not <unit><instance>[_<port>] of a known unit")
        unit = self.device.peripheral(m.group(1))
        if int(m.group(2)) >= unit.instances:
            raise SvdError(line, f"port name {name}: {unit.name} has {unit.instances} instances")
        return m.group(1), int(m.group(2)), int(m.group(3) or 0)

    def _codebook_formats(self, t, unit):
        """Every valid codebook format value of a decompression unit: v codevectors (a power of two),
        w codewords per codevector and l codewords read from the last one (l < w)."""
        reg = next((r for r in unit.registers if all(r.field(n) for n in CODEBOOK_FORMAT_FIELDS)), None)
        if reg is None:
            return
        cvs, cws, osam = (reg.field(n) for n in CODEBOOK_FORMAT_FIELDS)
        # One macro per format: bound the count before any is listed, a wide field would give millions.
        count = (cvs.width + 1) * sum(min(w, 1 << osam.width) for w in range(1, (1 << min(cws.width, 8)) + 1))
        if cws.width > 8 or count > MAX_CODEBOOK_FORMATS:
            raise SvdError(reg.line, f"the codebook formats of {unit.name}.{reg.name} would be more than "
                                     f"{MAX_CODEBOOK_FORMATS} macros")
        t.blank()
        t.add(f"/* Valid {reg.name} values: ZUNO_{unit.name}_BFMT_CV<v>CW<w>LAST<l> for v codevectors, w codewords "
              "per", "   codevector and l codewords read from the last one. */")
        for vbits in range(cvs.width + 1):
            v = 1 << vbits
            for w in range(1, (1 << cws.width) + 1):
                for last in range(min(w, 1 << osam.width)):
                    value = last << osam.lsb | (w - 1) << cws.lsb | (v - 1) << cvs.lsb
                    t.define(f"ZUNO_{unit.name}_BFMT_CV{v}CW{w}LAST{last}", f"0x{value:04X}u", reg.line)


def _c_constant(v):
    """The value as the author wrote it where C reads it alike (decimal, 0x); else hexadecimal."""
    return v.text if re.fullmatch(r"0[xX][0-9a-fA-F]+|0|[1-9][0-9]*", v.text) else f"{v.value:#x}"


def _shape(f):
    return (f.name, f.lsb, f.width, f.access, f.description)

