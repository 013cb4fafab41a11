"""Reads the accelerator's CMSIS-SVD register description into a checked model.

Every error names the line of the element at fault: SvdError(line, message). The model holds what
the header and table writers need: units (peripherals) with their instances and pages, registers
(plain, arrays `NAME[%s]` and lists `NAME%s` with dimIndex), fields with their header access
kind and reset value, enumerations, and the vendor extensions of the register map.
"""

import re
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field as dc_field
from typing import List, Optional
from xml.parsers import expat

# Namespace of the register map's own entries under <vendorExtensions>.
ZUNO_NS = "urn:zuno:regmap"

# Header access kinds (the _AC codes) by SVD access, modifiedWriteValues and readAction.
ACCESS_KINDS = {
    ("read-write", None, None): "RW",
    ("read-only", None, None): "RO",
    ("write-only", None, None): "WO",
    ("read-write", "oneToClear", None): "W1C",
    ("read-write", "modify", None): "RWSC",
}
ACCESS_VALUES = {"read-write", "read-only", "write-only"}


_DIM = ["dim", "dimIncrement", "dimIndex", "dimName", "dimArrayIndex"]
_PROPERTIES = ["size", "access", "protection", "resetValue", "resetMask"]
# Children of each element in the order of the SVD 1.3 schema.
SCHEMA_ORDER = {
    "device": ["vendor", "vendorID", "name", "series", "version", "description", "licenseText", "cpu",
               "headerSystemFilename", "headerDefinitionsPrefix", "addressUnitBits", "width"] + _PROPERTIES
              + ["peripherals", "vendorExtensions"],
    "peripherals": ["peripheral"],
    "peripheral": _DIM + ["name", "version", "description", "alternatePeripheral", "groupName", "prependToName",
                          "appendToName", "headerStructName", "disableCondition", "baseAddress"] + _PROPERTIES
                  + ["addressBlock", "interrupt", "registers"],
    "addressBlock": ["offset", "size", "usage", "protection"],
    "registers": ["cluster", "register"],
    "register": _DIM + ["name", "displayName", "description", "alternateGroup", "alternateRegister",
                        "addressOffset"] + _PROPERTIES
                + ["dataType", "modifiedWriteValues", "writeConstraint", "readAction", "fields"],
    "fields": ["field"],
    "field": _DIM + ["name", "description", "bitOffset", "bitWidth", "lsb", "msb", "bitRange", "access",
                     "modifiedWriteValues", "writeConstraint", "readAction", "enumeratedValues"],
    "enumeratedValues": ["name", "headerEnumName", "usage", "enumeratedValue"],
    "enumeratedValue": ["name", "description", "value", "isDefault"],
}
# Children that may appear more than once.
REPEATED = {"peripheral", "addressBlock", "interrupt", "cluster", "register", "field", "enumeratedValues",
            "enumeratedValue"}


class SvdError(Exception):
    def __init__(self, line, message):
        super().__init__(message)
        self.line = line
        self.message = message


@dataclass
class EnumValue:
    name: str
    value: int
    text: str  # as written, so that headers keep the author's radix
    description: Optional[str]
    line: int


@dataclass
class Enumeration:
    name: Optional[str]
    values: List[EnumValue]
    line: int


@dataclass
class Field:
    name: str
    description: str
    lsb: int
    width: int
    access: str  # header access kind: RW, RO, WO, W1C, RWSC
    enumeration: Optional[Enumeration]
    line: int
    reset: int = 0

    @property
    def mask(self):
        return ((1 << self.width) - 1) << self.lsb


@dataclass
class Register:
    name: str  # without the %s of arrays and lists
    kind: str  # "plain", "array" (NAME[%s]) or "list" (NAME%s with dimIndex)
    dim: int
    stride: int
    indexes: List[str]  # the dimIndex names of a list
    description: str
    offset: int
    access: str
    reset: int
    data_type: Optional[str]
    fields: List[Field]
    line: int

    @property
    def holds_address(self):
        return self.data_type is not None and self.data_type.rstrip().endswith("*")

    def elements(self):
        """(name, offset) of every register word: list members are named NAME<index>, array
        elements NAME[<n>]."""
        if self.kind == "plain":
            return [(self.name, self.offset)]
        if self.kind == "list":
            return [(self.name + ix, self.offset + k * self.stride) for k, ix in enumerate(self.indexes)]
        return [(f"{self.name}[{k}]", self.offset + k * self.stride) for k in range(self.dim)]

    def field(self, name):
        return next((f for f in self.fields if f.name == name), None)


@dataclass
class Peripheral:
    name: str  # without the %s of a dimmed peripheral
    instances: int
    version: Optional[str]
    description: str
    group: Optional[str]
    base: int
    registers: List[Register]
    line: int

    def register(self, name):
        return next((r for r in self.registers if r.name == name), None)


@dataclass
class ArrayMacros:
    """Object-like macro names for register arrays read as slots: offset, stride and count."""
    peripheral: str
    registers: List[str]
    offset: str
    stride: str
    count: str
    line: int


@dataclass
class Macro:
    """A unit constant or helper the register description cannot express, copied into the header."""
    peripheral: str
    name: str
    value: str
    description: str
    line: int


@dataclass
class Device:
    name: str
    description: str
    base: int
    page_size: int
    peripherals: List[Peripheral]
    array_macros: List[ArrayMacros] = dc_field(default_factory=list)
    macros: List[Macro] = dc_field(default_factory=list)

    @property
    def size(self):
        return max(p.base + p.instances * self.page_size for p in self.peripherals) - self.base

    def peripheral(self, name):
        return next((p for p in self.peripherals if p.name == name), None)

    def page_offset(self, peripheral):
        return peripheral.base - self.base


def parse_xml(data):
    """Parses SVD text into an ElementTree and the line of every element."""
    builder = ET.TreeBuilder()
    lines = {}
    parser = expat.ParserCreate(namespace_separator="}")

    def start(tag, attrs):
        element = builder.start("{" + tag if "}" in tag else tag, attrs)
        lines[element] = parser.CurrentLineNumber

    parser.StartElementHandler = start
    parser.EndElementHandler = lambda tag: builder.end("{" + tag if "}" in tag else tag)
    parser.CharacterDataHandler = builder.data
    try:
        parser.Parse(data, True)
    except expat.ExpatError as e:
        raise SvdError(e.lineno, expat.ErrorString(e.code)) from None
    return builder.close(), lines


class _Reader:
    def __init__(self, lines):
        self.lines = lines

    def line(self, element):
        return self.lines.get(element, 0)

    def text(self, element, tag, required=True, default=None):
        child = element.find(tag)
        if child is None or child.text is None or not child.text.strip():
            if required:
                raise SvdError(self.line(element), f"<{element.tag}> has no <{tag}>")
            return default
        return " ".join(child.text.split())

    def number(self, element, tag, required=True, default=None):
        text = self.text(element, tag, required)
        if text is None:
            return default
        return parse_number(text, self.line(element.find(tag)))


def _check_schema_order(r, element):
    """Children known to the schema, each once unless repeatable, in the schema's order."""
    order = SCHEMA_ORDER.get(element.tag)
    if order is None:
        return
    last, seen = -1, set()
    for child in element:
        if child.tag not in order:
            raise SvdError(r.line(child), f"<{child.tag}> is not an element of <{element.tag}>")
        rank = order.index(child.tag)
        if child.tag in seen and child.tag not in REPEATED:
            raise SvdError(r.line(child), f"<{child.tag}> appears twice in <{element.tag}>")
        if rank < last:
            raise SvdError(r.line(child), f"<{child.tag}> must come before <{order[last]}> in <{element.tag}>")
        last, seen = rank, seen | {child.tag}
        _check_schema_order(r, child)


def parse_number(text, line):
    t = text.strip()
    try:
        if t.lower().startswith("0x"):
            return int(t[2:], 16)
        if t.startswith("#"):
            return int(t[1:], 2)
        return int(t, 10)
    except ValueError:
        raise SvdError(line, f"'{text}' is not a number") from None


def _dim_name(r, element, name, what):
    """Splits a dimmed name into its base and kind; plain names need no dim."""
    dim = r.number(element, "dim", required=False)
    if dim is None:
        if "%s" in name:
            raise SvdError(r.line(element), f"{what} {name} has %s but no <dim>")
        return name, "plain", 1, 0, []
    stride = r.number(element, "dimIncrement")
    if dim < 1:
        raise SvdError(r.line(element), f"{what} {name} has <dim> 0")
    if name.endswith("[%s]"):
        return name[:-4], "array", dim, stride, []
    if name.endswith("%s") and name.count("%s") == 1:
        index_text = r.text(element, "dimIndex", required=False)
        indexes = [str(k) for k in range(dim)] if index_text is None else _dim_indexes(index_text)
        if len(indexes) != dim:
            raise SvdError(r.line(element), f"{what} {name} has {len(indexes)} dimIndex names for <dim> {dim}")
        return name[:-2], "list", dim, stride, indexes
    raise SvdError(r.line(element), f"{what} {name} has <dim> but its name does not end in %s or [%s]")


def _dim_indexes(text):
    m = re.fullmatch(r"(\d+)-(\d+)", text)
    if m:
        return [str(k) for k in range(int(m.group(1)), int(m.group(2)) + 1)]
    return [s.strip() for s in text.split(",")]


def read_device(data):
    """Parses and checks SVD text; returns the Device model or raises SvdError."""
    root, lines = parse_xml(data)
    r = _Reader(lines)
    _check_schema_order(r, root)
    if root.tag != "device":
        raise SvdError(r.line(root), f"the root element is <{root.tag}>, not <device>")
    if r.number(root, "addressUnitBits") != 8 or r.number(root, "width") != 32:
        raise SvdError(r.line(root), "only byte-addressed devices with a 32-bit bus are supported")
    defaults = {"size": r.number(root, "size", False, 32), "access": r.text(root, "access", False, "read-write"),
                "resetValue": r.number(root, "resetValue", False, 0)}
    block = root.find("peripherals")
    if block is None:
        raise SvdError(r.line(root), "<device> has no <peripherals>")
    peripherals = [_read_peripheral(r, p, defaults) for p in block.findall("peripheral")]
    if not peripherals:
        raise SvdError(r.line(block), "<peripherals> is empty")
    device = Device(name=r.text(root, "name"), description=r.text(root, "description"),
                    base=min(p.base for p in peripherals), page_size=_page_size(r, block), peripherals=peripherals)
    _check_pages(device)
    _read_extensions(r, root.find("vendorExtensions"), device)
    return device


def _page_size(r, block):
    sizes = set()
    for p in block.findall("peripheral"):
        ab = p.find("addressBlock")
        if ab is None:
            raise SvdError(r.line(p), f"peripheral {r.text(p, 'name')} has no <addressBlock>")
        size = r.number(ab, "size")
        if sizes and size not in sizes:
            raise SvdError(r.line(ab), f"address block size {size:#x} differs from the page size {min(sizes):#x}")
        inc = r.number(p, "dimIncrement", required=False)
        if inc is not None and inc != size:
            raise SvdError(r.line(p), f"<dimIncrement> {inc:#x} differs from the page size {size:#x}")
        sizes.add(size)
    return sizes.pop()


def _read_peripheral(r, p, defaults):
    name, kind, instances, _, _ = _dim_name(r, p, r.text(p, "name"), "peripheral")
    if kind == "array":
        raise SvdError(r.line(p), f"peripheral {name}[%s]: name the instances with {name}%s")
    if re.search(r"\d$", name):
        raise SvdError(r.line(p), f"peripheral name {name} ends in a digit, which instance numbers follow")
    defaults = dict(defaults)
    defaults["size"] = r.number(p, "size", False, defaults["size"])
    defaults["access"] = r.text(p, "access", False, defaults["access"])
    defaults["resetValue"] = r.number(p, "resetValue", False, defaults["resetValue"])
    block = p.find("addressBlock")
    if block is None:
        raise SvdError(r.line(p), f"peripheral {name} has no <addressBlock>")
    page = r.number(block, "size")
    periph = Peripheral(name=name, instances=instances, version=r.text(p, "version", False),
                        description=r.text(p, "description"), group=r.text(p, "groupName", False),
                        base=r.number(p, "baseAddress"), registers=[], line=r.line(p))
    if periph.base % page:
        raise SvdError(r.line(p), f"peripheral {name}: base address {periph.base:#x} is not page-aligned")
    regs = p.find("registers")
    if regs is None:
        raise SvdError(r.line(p), f"peripheral {name} has no <registers>")
    if regs.find("cluster") is not None:
        raise SvdError(r.line(regs.find("cluster")), "clusters are not supported; use register arrays")
    seen = {}
    for reg_element in regs.findall("register"):
        reg = _read_register(r, reg_element, defaults, page, name)
        for element_name, _ in reg.elements():
            if element_name in seen:
                raise SvdError(reg.line, f"register {name}.{element_name} is defined twice (first on line {seen[element_name]})")
            seen[element_name] = reg.line
        periph.registers.append(reg)
    _check_register_overlap(periph)
    _check_version(periph)
    return periph


def _read_register(r, e, defaults, page, unit):
    name, kind, dim, stride, indexes = _dim_name(r, e, r.text(e, "name"), "register")
    line = r.line(e)
    size = r.number(e, "size", False, defaults["size"])
    if size != 32:
        raise SvdError(line, f"register {unit}.{name} has size {size}; only 32-bit registers are supported")
    access = r.text(e, "access", False, defaults["access"])
    if access not in ACCESS_VALUES:
        raise SvdError(line, f"register {unit}.{name}: access '{access}' is not supported")
    reg = Register(name=name, kind=kind, dim=dim, stride=stride, indexes=indexes,
                   description=r.text(e, "description"), offset=r.number(e, "addressOffset"), access=access,
                   reset=r.number(e, "resetValue", False, defaults["resetValue"]),
                   data_type=r.text(e, "dataType", False), fields=[], line=line)
    if reg.offset % 4 or (kind != "plain" and stride % 4):
        raise SvdError(line, f"register {unit}.{name} is not word-aligned")
    outside = next(((n, o) for n, o in reg.elements() if o + 4 > page), None)
    if outside is not None:
        raise SvdError(line, f"register {unit}.{outside[0]} at offset {outside[1]:#x} lies outside its "
                             f"{page:#x}-byte page")
    fields = e.find("fields")
    if fields is not None:
        for f in fields.findall("field"):
            reg.fields.append(_read_field(r, f, access, f"{unit}.{name}"))
    _check_fields(reg, f"{unit}.{name}")
    return reg


def _read_field(r, f, register_access, where):
    name = r.text(f, "name")
    line = r.line(f)
    if f.find("bitOffset") is None or f.find("bitWidth") is None:
        raise SvdError(line, f"field {where}.{name}: give its position as <bitOffset> and <bitWidth>")
    lsb, width = r.number(f, "bitOffset"), r.number(f, "bitWidth")
    access = r.text(f, "access", False, register_access)
    mwv = r.text(f, "modifiedWriteValues", False)
    read_action = r.text(f, "readAction", False)
    kind = ACCESS_KINDS.get((access, mwv, read_action))
    if kind is None:
        what = ", ".join(x for x in (access, mwv, read_action) if x)
        raise SvdError(line, f"field {where}.{name}: no header access kind for {what}")
    field = Field(name=name, description=r.text(f, "description"), lsb=lsb, width=width, access=kind,
                  enumeration=None, line=line)
    if width < 1:
        raise SvdError(line, f"field {where}.{name} has width 0")
    if lsb + width > 32:
        raise SvdError(line, f"field {where}.{name} (bits {lsb + width - 1}:{lsb}) ends past bit 31")
    enums = f.findall("enumeratedValues")
    if len(enums) > 1:
        raise SvdError(r.line(enums[1]), f"field {where}.{name} has more than one <enumeratedValues>")
    if enums:
        field.enumeration = _read_enumeration(r, enums[0], field, where)
    return field


def _read_enumeration(r, e, field, where):
    enum = Enumeration(name=r.text(e, "name", False), values=[], line=r.line(e))
    for v in e.findall("enumeratedValue"):
        text = r.text(v, "value")
        value = EnumValue(name=r.text(v, "name"), value=parse_number(text, r.line(v)), text=text,
                          description=r.text(v, "description", False), line=r.line(v))
        if value.value >> field.width:
            raise SvdError(value.line, f"value {text} of {where}.{field.name} does not fit its {field.width} bits")
        if any(x.name == value.name for x in enum.values):
            raise SvdError(value.line, f"enumerated value {value.name} of {where}.{field.name} is defined twice")
        enum.values.append(value)
    if not enum.values:
        raise SvdError(enum.line, f"<enumeratedValues> of {where}.{field.name} is empty")
    return enum


def _check_fields(reg, where):
    used = {}
    for f in reg.fields:
        other = next((g for g in reg.fields if g is not f and g.name == f.name), None)
        if other is not None and other.line < f.line:
            raise SvdError(f.line, f"field {where}.{f.name} is defined twice (first on line {other.line})")
        for bit in range(f.lsb, f.lsb + f.width):
            if bit in used:
                g = used[bit]
                raise SvdError(f.line, f"field {where}.{f.name} (bits {f.lsb + f.width - 1}:{f.lsb}) overlaps "
                                       f"{g.name} (bits {g.lsb + g.width - 1}:{g.lsb})")
            used[bit] = f
    if reg.fields:
        mask = 0
        for f in reg.fields:
            mask |= f.mask
            f.reset = (reg.reset >> f.lsb) & ((1 << f.width) - 1)
        if reg.reset & ~mask & 0xFFFFFFFF or reg.reset >> 32:
            raise SvdError(reg.line, f"reset value {reg.reset:#010x} of {where} sets bits outside its fields")
    if reg.access == "read-only" and any(f.access != "RO" for f in reg.fields):
        raise SvdError(reg.line, f"read-only register {where} has writable fields")


def _check_register_overlap(periph):
    words = {}
    for reg in periph.registers:
        for name, offset in reg.elements():
            if offset in words:
                raise SvdError(reg.line, f"register {periph.name}.{name} overlaps {periph.name}.{words[offset]} "
                                         f"at offset {offset:#x}")
            words[offset] = name


def _check_version(periph):
    """The version string must agree with the MAJOR and MINOR reset values of the VERSION register."""
    reg = periph.register("VERSION")
    if periph.version is None or reg is None or reg.field("MAJOR") is None or reg.field("MINOR") is None:
        return
    fields = f"{reg.field('MAJOR').reset}.{reg.field('MINOR').reset}"
    if periph.version != fields:
        raise SvdError(periph.line, f"peripheral {periph.name}: version {periph.version} disagrees with the "
                                    f"VERSION reset value ({fields})")


def _check_pages(device):
    pages = {}
    for p in device.peripherals:
        for i in range(p.instances):
            page = (p.base - device.base) // device.page_size + i
            if page in pages:
                raise SvdError(p.line, f"peripheral {p.name} shares page {page} with {pages[page]}")
            pages[page] = p.name
    names = {}
    for p in device.peripherals:
        if p.name in names:
            raise SvdError(p.line, f"peripheral {p.name} is defined twice (first on line {names[p.name]})")
        names[p.name] = p.line


def _read_extensions(r, ext, device):
    if ext is None:
        return
    for block in ext.findall(f"{{{ZUNO_NS}}}headers"):
        for e in block:
            line = r.line(e)
            unit = e.get("peripheral")
            periph = device.peripheral(unit)
            if periph is None:
                raise SvdError(line, f"unknown peripheral '{unit}'")
            if e.tag == f"{{{ZUNO_NS}}}arrayMacros":
                names = (e.get("registers") or "").split()
                for n in names:
                    reg = periph.register(n)
                    if reg is None or reg.kind != "array":
                        raise SvdError(line, f"{unit}.{n} is not a register array")
                    first = periph.register(names[0])
                    if (reg.dim, reg.stride) != (first.dim, first.stride) or not 0 <= reg.offset - first.offset < reg.stride:
                        raise SvdError(line, f"{unit}.{n} is not a word of the slots of {unit}.{names[0]}")
                attrs = [e.get(a) for a in ("offset", "stride", "count")]
                if not names or None in attrs:
                    raise SvdError(line, "arrayMacros needs registers, offset, stride and count")
                device.array_macros.append(ArrayMacros(unit, names, *attrs, line))
            elif e.tag == f"{{{ZUNO_NS}}}macro":
                if e.get("name") is None or e.get("value") is None:
                    raise SvdError(line, "macro needs a name and a value")
                device.macros.append(Macro(unit, e.get("name"), e.get("value"), " ".join((e.text or "").split()), line))
            else:
                raise SvdError(line, f"unknown register map extension <{e.tag.split('}')[-1]}>")
