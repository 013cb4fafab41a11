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


# Keywords of C11: a name the headers use as a C identifier may not be one.
C_KEYWORDS = frozenset("""auto break case char const continue default do double else enum extern float for goto if
inline int long register restrict return short signed sizeof static struct switch typedef union unsigned void
volatile while _Alignas _Alignof _Atomic _Bool _Complex _Generic _Imaginary _Noreturn _Static_assert
_Thread_local""".split())
C_IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# An EC instruction names a unit page in 6 bits, so the register space holds at most 64 pages.
MAX_PAGES = 64
# Every number of the map is a 32-bit quantity (addresses, offsets, reset values, field values).
MAX_NUMBER = 0xFFFFFFFF
# The integer forms of the SVD schema: decimal, 0x hexadecimal and # binary, with an optional plus.
_NUMBER = re.compile(r"\+?(?:0[xX](?P<hex>[0-9a-fA-F]+)|#(?P<bin>[01]+)|(?P<dec>[0-9]+))")
# Three-character sequences that a compiler with trigraphs enabled reads as other characters.
_TRIGRAPH = re.compile(r"\?\?[=/'()!<>-]")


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
        for name, value in attrs.items():
            _check_characters(value, parser.CurrentLineNumber, f"attribute '{name.split('}')[-1]}'")
        element = builder.start("{" + tag if "}" in tag else tag, attrs)
        lines[element] = parser.CurrentLineNumber

    def characters(text):
        _check_characters(text, parser.CurrentLineNumber, "text", allowed="\t\n\r")
        builder.data(text)

    def doctype(*_):
        # Entities declared in a DTD could expand into anything, or into too much: a register map
        # has no DTD.
        raise SvdError(parser.CurrentLineNumber, "a document type declaration is not allowed in a register map")

    parser.StartElementHandler = start
    parser.EndElementHandler = lambda tag: builder.end("{" + tag if "}" in tag else tag)
    parser.CharacterDataHandler = characters
    parser.StartDoctypeDeclHandler = doctype
    parser.EntityDeclHandler = doctype
    try:
        parser.Parse(data, True)
    except expat.ExpatError as e:
        raise SvdError(e.lineno, expat.ErrorString(e.code)) from None
    except (LookupError, UnicodeError) as e:
        # The encoding the XML declaration names is unknown, or its bytes do not decode.
        raise SvdError(parser.CurrentLineNumber, f"the encoding cannot be read: {e}") from None
    return builder.close(), lines


def _check_characters(text, line, what, allowed=""):
    """Everything the headers may copy is printable ASCII: no line feed can end a comment or a macro
    early, and no character changes its meaning with the reader's encoding."""
    at = next((k for k, c in enumerate(text) if not " " <= c <= "~" and c not in allowed), None)
    if at is not None:
        raise SvdError(line + text.count("\n", 0, at),
                       f"{what} holds the character U+{ord(text[at]):04X}; a register map is printable ASCII")


def check_c_name(text, line, what):
    """A name that the headers make into (a part of) a C identifier."""
    if not C_IDENTIFIER.fullmatch(text):
        raise SvdError(line, f"{what} '{text}' is not a C identifier")
    if text in C_KEYWORDS:
        raise SvdError(line, f"{what} '{text}' is a C keyword")
    return text


def check_description(text, line, what):
    """A description goes into a block comment or a string of the headers."""
    for bad, why in (("*/", "would end the header's comment"), ("/*", "would open a comment inside one")):
        if bad in text:
            raise SvdError(line, f"the description of {what} holds '{bad}', which {why}")
    m = _TRIGRAPH.search(text)
    if m:
        raise SvdError(line, f"the description of {what} holds the trigraph '{m.group(0)}'")
    return text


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

    def description(self, element, what, required=True):
        text = self.text(element, "description", required)
        return text if text is None else check_description(text, self.line(element.find("description")), what)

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
    """A number in one of the schema's integer forms, 32 bits at most. Python's own int() would also
    take '0_0', '0x-4' or non-ASCII digits, which no C compiler or SVD tool reads alike."""
    t = text.strip()
    m = _NUMBER.fullmatch(t)
    if m is None:
        raise SvdError(line, f"'{text}' is not a number")
    base, digits = next((b, m.group(g)) for b, g in ((16, "hex"), (2, "bin"), (10, "dec")) if m.group(g) is not None)
    digits = digits.lstrip("0") or "0"
    # Cut before converting: a 32-bit number has at most 32 digits in any of the three bases.
    if len(digits) > 32 or int(digits, base) > MAX_NUMBER:
        raise SvdError(line, f"'{text}' does not fit 32 bits")
    return int(digits, base)


def _dim_name(r, element, name, what, max_dim):
    """Splits a dimmed name into its base and kind; plain names need no dim. The base must be a C
    identifier, and <dim> at most max_dim, checked before anything is expanded."""
    line = r.line(element)
    dim = r.number(element, "dim", required=False)
    if dim is None:
        if "%s" in name:
            raise SvdError(line, f"{what} {name} has %s but no <dim>")
        return check_c_name(name, line, f"{what} name"), "plain", 1, 0, []
    stride = r.number(element, "dimIncrement")
    if dim < 1:
        raise SvdError(line, f"{what} {name} has <dim> 0")
    if dim > max_dim:
        raise SvdError(line, f"{what} {name} has <dim> {dim}; at most {max_dim} fit")
    if name.endswith("[%s]"):
        return check_c_name(name[:-4], line, f"{what} name"), "array", dim, stride, []
    if name.endswith("%s") and name.count("%s") == 1:
        base = check_c_name(name[:-2], line, f"{what} name")
        index_text = r.text(element, "dimIndex", required=False)
        indexes = [str(k) for k in range(dim)] if index_text is None else _dim_indexes(index_text, dim, line)
        if len(indexes) != dim:
            raise SvdError(line, f"{what} {name} has {len(indexes)} dimIndex names for <dim> {dim}")
        for ix in indexes:
            if not re.fullmatch(r"[A-Za-z0-9_]+", ix):
                raise SvdError(line, f"{what} {name}: dimIndex name '{ix}' cannot end a C identifier")
        seen = set()
        for ix in indexes:
            if ix in seen:
                raise SvdError(line, f"{what} {name}: dimIndex name '{ix}' is given twice")
            seen.add(ix)
        return base, "list", dim, stride, indexes
    raise SvdError(line, f"{what} {name} has <dim> but its name does not end in %s or [%s]")


def _dim_indexes(text, dim, line):
    m = re.fullmatch(r"([0-9]+)-([0-9]+)", text)
    if m:
        first, last = parse_number(m.group(1), line), parse_number(m.group(2), line)
        if last < first or last - first + 1 != dim:
            raise SvdError(line, f"dimIndex range {text} does not give <dim> {dim} names")
        return [str(k) for k in range(first, last + 1)]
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
        size = _page(r, ab)
        if sizes and size not in sizes:
            raise SvdError(r.line(ab), f"address block size {size:#x} differs from the page size {min(sizes):#x}")
        inc = r.number(p, "dimIncrement", required=False)
        if inc is not None and inc != size:
            raise SvdError(r.line(p), f"<dimIncrement> {inc:#x} differs from the page size {size:#x}")
        sizes.add(size)
    return sizes.pop()


def _page(r, block):
    """The page of a unit instance: a power of two that a register id (10 bits of words) spans."""
    size = r.number(block, "size")
    if size < 4 or size > 0x1000 or size & (size - 1):
        raise SvdError(r.line(block), f"address block size {size:#x} is not a power of two from 4 to 0x1000")
    return size


def _read_peripheral(r, p, defaults):
    name, kind, instances, _, _ = _dim_name(r, p, r.text(p, "name"), "peripheral", MAX_PAGES)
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
    page = _page(r, block)
    periph = Peripheral(name=name, instances=instances, version=r.text(p, "version", False),
                        description=r.description(p, f"peripheral {name}"), group=r.text(p, "groupName", False),
                        base=r.number(p, "baseAddress"), registers=[], line=r.line(p))
    if periph.version is not None and not re.fullmatch(r"[0-9A-Za-z][0-9A-Za-z._+-]*", periph.version):
        raise SvdError(r.line(p), f"peripheral {name}: version '{periph.version}' is not a version number")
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
    line = r.line(e)
    name, kind, dim, stride, indexes = _dim_name(r, e, r.text(e, "name"), "register", page // 4)
    size = r.number(e, "size", False, defaults["size"])
    if size != 32:
        raise SvdError(line, f"register {unit}.{name} has size {size}; only 32-bit registers are supported")
    access = r.text(e, "access", False, defaults["access"])
    if access not in ACCESS_VALUES:
        raise SvdError(line, f"register {unit}.{name}: access '{access}' is not supported")
    reg = Register(name=name, kind=kind, dim=dim, stride=stride, indexes=indexes,
                   description=r.description(e, f"register {unit}.{name}"), offset=r.number(e, "addressOffset"),
                   access=access,
                   reset=r.number(e, "resetValue", False, defaults["resetValue"]),
                   data_type=r.text(e, "dataType", False), fields=[], line=line)
    if reg.offset % 4 or (kind != "plain" and stride % 4):
        raise SvdError(line, f"register {unit}.{name} is not word-aligned")
    # <dim> is bounded by the page's words, so listing the elements costs little.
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
    line = r.line(f)
    name = check_c_name(r.text(f, "name"), line, f"field name of {where}")
    if f.find("bitOffset") is None or f.find("bitWidth") is None:
        raise SvdError(line, f"field {where}.{name}: give its position as <bitOffset> and <bitWidth>")
    lsb, width = r.number(f, "bitOffset"), r.number(f, "bitWidth")
    if lsb > 31:
        raise SvdError(line, f"field {where}.{name}: bitOffset {lsb} lies past bit 31")
    if width > 32:
        raise SvdError(line, f"field {where}.{name}: bitWidth {width} is wider than the 32-bit register")
    access = r.text(f, "access", False, register_access)
    mwv = r.text(f, "modifiedWriteValues", False)
    read_action = r.text(f, "readAction", False)
    kind = ACCESS_KINDS.get((access, mwv, read_action))
    if kind is None:
        what = ", ".join(x for x in (access, mwv, read_action) if x)
        raise SvdError(line, f"field {where}.{name}: no header access kind for {what}")
    field = Field(name=name, description=r.description(f, f"field {where}.{name}"), lsb=lsb, width=width,
                  access=kind,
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
    if enum.name is not None:
        check_c_name(enum.name, enum.line, f"enumeration name of {where}.{field.name}")
    for v in e.findall("enumeratedValue"):
        text = r.text(v, "value")
        line = r.line(v)
        value = EnumValue(name=check_c_name(r.text(v, "name"), line, f"enumerated value name of {where}.{field.name}"),
                          value=parse_number(text, line), text=text,
                          description=r.description(v, f"{where}.{field.name} value", required=False), line=line)
        if value.value >> field.width:
            raise SvdError(value.line, f"value {text} of {where}.{field.name} does not fit its {field.width} bits")
        if any(x.name == value.name for x in enum.values):
            raise SvdError(value.line, f"enumerated value {value.name} of {where}.{field.name} is defined twice")
        same = next((x for x in enum.values if x.value == value.value), None)
        if same is not None:
            raise SvdError(value.line, f"enumerated value {value.name} of {where}.{field.name} has the value of "
                                       f"{same.name} (line {same.line})")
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
            if page >= MAX_PAGES:
                raise SvdError(p.line, f"peripheral {p.name}: page {page} lies past the {MAX_PAGES} pages an EC "
                                       "instruction can name")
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
                for what, attr in zip(("offset", "stride", "count"), attrs):
                    check_c_name(attr, line, f"arrayMacros {what} name")
                device.array_macros.append(ArrayMacros(unit, names, *attrs, line))
            elif e.tag == f"{{{ZUNO_NS}}}macro":
                if e.get("name") is None or e.get("value") is None:
                    raise SvdError(line, "macro needs a name and a value")
                name, params = _macro_name(e.get("name"), line)
                check_macro_value(e.get("value"), params, line, f"macro {name}")
                text = " ".join((e.text or "").split())
                if not text:
                    raise SvdError(line, f"macro {name} has no description")
                device.macros.append(Macro(unit, e.get("name"), e.get("value"),
                                           check_description(text, line, f"macro {name}"), line))
            else:
                raise SvdError(line, f"unknown register map extension <{e.tag.split('}')[-1]}>")


# ---- macros of the vendor extensions -----------------------------------------------------------

# What a macro value may hold: integer constants (decimal, octal or hexadecimal with the C suffixes),
# identifiers, the arithmetic and bitwise operators, parentheses and, in a function-like macro, token
# pasting. Nothing else, so no value can hold a second line, a directive, a statement or a string.
_VALUE_TOKEN = re.compile(r" *(?:(?P<num>(?:0[xX][0-9a-fA-F]+|0[0-7]*|[1-9][0-9]*)"
                          r"(?:[uU](?:ll|LL|[lL])?|(?:ll|LL|[lL])[uU]?)?)(?![A-Za-z0-9_.])"
                          r"|(?P<id>[A-Za-z_][A-Za-z0-9_]*)|(?P<op><<|>>|##|[-+*/%&|^~()]))")
_BINARY_OPERATORS = {"+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^"}
_UNARY_OPERATORS = {"+", "-", "~"}
_CAST_TYPES = {"uint8_t", "uint16_t", "uint32_t", "uint64_t", "int8_t", "int16_t", "int32_t", "int64_t",
               "uintptr_t", "unsigned", "int"}
# A value refers to other macros of the headers, which all begin so.
_MACRO_PREFIX = "ZUNO_"


def _macro_name(text, line):
    """NAME or NAME(P, Q, ...): the name and its parameters (None for an object-like macro)."""
    m = re.fullmatch(r"([^()]*)(?:\(([^()]*)\))?", text)
    if m is None:
        raise SvdError(line, f"macro name '{text}' is not NAME or NAME(PARAMETERS)")
    name = check_c_name(m.group(1), line, "macro name")
    if m.group(2) is None:
        return name, None
    params = [check_c_name(p.strip(), line, f"parameter of macro {name}") for p in m.group(2).split(",")]
    # A parameter stands alone in the header: names reserved to the compiler (__VA_ARGS__, _Pragma...)
    # could change what the macro means.
    reserved = next((p for p in params if re.match(r"_[_A-Z]", p)), None)
    if reserved is not None:
        raise SvdError(line, f"parameter of macro {name} '{reserved}' is a name reserved to the compiler")
    if len(set(params)) != len(params):
        raise SvdError(line, f"macro {name} names a parameter twice")
    return name, params


def check_macro_value(text, params, line, what):
    """Parses a macro value with the grammar
         expr    := unary (binary-operator unary)*
         unary   := ('+' | '-' | '~') unary | '(' type ')' unary | primary
         primary := '(' expr ')' | operand ('##' operand)*
         operand := number | identifier
       where a lone identifier is a parameter or a ZUNO_ macro, and a pasted name holds a parameter."""
    tokens, at = [], 0
    while at < len(text):
        m = _VALUE_TOKEN.match(text, at)
        if m is None or m.end() == at:
            if text[at:].strip(" ") == "":
                break
            bad = re.match(r"[A-Za-z0-9_.]+|.", text[at:].lstrip(" ")).group(0)
            raise SvdError(line, f"{what}: value '{text}' holds '{bad}', which no constant expression of the "
                                 "headers holds")
        kind = m.lastgroup
        tokens.append((kind, m.group(kind)))
        at = m.end()
    params = set(params or ())
    pos = 0

    def fail(why):
        raise SvdError(line, f"{what}: value '{text}' is not a constant expression: {why}")

    def peek(k=0):
        return tokens[pos + k] if pos + k < len(tokens) else (None, None)

    def take(value=None):
        nonlocal pos
        kind, tok = peek()
        if tok is None or (value is not None and tok != value):
            fail(f"'{value}' expected" if value is not None else "it ends early")
        pos += 1
        return kind, tok

    def expr(depth):
        unary(depth)
        while peek()[1] in _BINARY_OPERATORS and peek()[0] == "op":
            take()
            unary(depth)

    def unary(depth):
        if depth > 32:
            fail("too deeply nested")
        kind, tok = peek()
        if kind == "op" and tok in _UNARY_OPERATORS:
            take()
            return unary(depth + 1)
        if tok == "(" and peek(1)[1] in _CAST_TYPES and peek(2)[1] == ")":
            take(), take(), take()
            return unary(depth + 1)
        primary(depth)

    def primary(depth):
        kind, tok = peek()
        if tok == "(":
            take()
            expr(depth + 1)
            take(")")
            return
        pieces = [operand()]
        while peek()[1] == "##":
            if not params:
                fail("'##' pastes only in a macro with parameters")
            take()
            pieces.append(operand())
        if len(pieces) > 1:
            if not any(p in params for p in pieces):
                fail(f"'{'##'.join(pieces)}' pastes no parameter")
        elif pieces[0][0].isalpha() or pieces[0][0] == "_":
            if pieces[0] not in params and not pieces[0].startswith(_MACRO_PREFIX):
                fail(f"'{pieces[0]}' is neither a parameter nor a {_MACRO_PREFIX} macro")

    def operand():
        kind, tok = take()
        if kind not in ("num", "id"):
            fail(f"'{tok}' where a number or a name belongs")
        return tok

    if not tokens:
        fail("it is empty")
    expr(0)
    if pos != len(tokens):
        fail(f"'{tokens[pos][1]}' after the end of the expression")
