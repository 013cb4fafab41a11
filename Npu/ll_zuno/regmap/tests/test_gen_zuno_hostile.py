"""Hostile edits of a register map: each one stops gen_zuno_headers.py with "<svd>:<line>: error:
<message>" before anything is written, so the headers of an earlier run stay as they were; and the
outputs are replaced together or not at all when writing them fails."""

import contextlib
import errno
import io
import os
import shutil
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_zuno_headers  # noqa: E402
from test_gen_zuno_headers import MODE, VALID, line_of  # noqa: E402

MACRO = '<zuno:macro peripheral="OTHER" name="LIMIT" value="8u">A constant.</zuno:macro>'
LIST = "<dim>4</dim><dimIncrement>0x8</dimIncrement><dimIndex>A,B,C,D</dimIndex><name>SLOT%s</name>"
ARRAY = "<dim>4</dim><dimIncrement>0x8</dimIncrement><name>SLOT[%s]</name>"


def macro(name="LIMIT", value="8u", text="A constant."):
    return f'<zuno:macro peripheral="OTHER" name="{name}" value="{value}">{text}</zuno:macro>'


# (case, [(text, replacement), ...], text that starts the line at fault in the edited SVD, message)
HOSTILE = [
    # Names that become C identifiers.
    ("field name with a space", [("<name>EN</name><description>enable", "<name>E N</name><description>enable")],
     "<field><name>E N", "field name of ENGINE.CTRL 'E N' is not a C identifier"),
    ("field name with a minus", [("<name>EN</name><description>enable", "<name>EN-X</name><description>enable")],
     "<field><name>EN-X", "field name of ENGINE.CTRL 'EN-X' is not a C identifier"),
    ("field named by a keyword", [("<name>EN</name><description>enable", "<name>int</name><description>enable")],
     "<field><name>int", "field name of ENGINE.CTRL 'int' is a C keyword"),
    ("register name with a space", [("<name>DATA</name>", "<name>DA TA</name>")], "<register><name>DA TA",
     "register name 'DA TA' is not a C identifier"),
    ("array name with a minus", [("<name>SLOT[%s]</name>", "<name>SL-OT[%s]</name>")], "<register><dim>4",
     "register name 'SL-OT' is not a C identifier"),
    ("peripheral name with a space", [("<name>OTHER</name>", "<name>OTH ER</name>")], "<peripheral><name>OTH ER",
     "peripheral name 'OTH ER' is not a C identifier"),
    ("macro name with a space", [(MACRO, macro(name="INT TRIGGER"))], "<zuno:macro",
     "macro name 'INT TRIGGER' is not a C identifier"),
    ("enumerated value name", [("<name>FAST</name>", "<name>FA/ST</name>")], "<enumeratedValue><name>FA/ST",
     "enumerated value name of ENGINE.CTRL.MODE 'FA/ST' is not a C identifier"),
    ("dimIndex name", [(ARRAY, LIST.replace("D</dimIndex>", "D-E</dimIndex>"))], "<register><dim>4",
     "register SLOT%s: dimIndex name 'D-E' cannot end a C identifier"),
    ("arrayMacros name", [('offset="SLOT_BASE"', 'offset="SLOT BASE"')], "<zuno:arrayMacros",
     "arrayMacros offset name 'SLOT BASE' is not a C identifier"),
    # Text that reaches comments, strings and macro bodies.
    ("description ending the comment", [("<description>control</description><addressOffset>0x0</addressOffset><resetValue>0x4",
                                         "<description>control */ int injected; /*</description><addressOffset>0x0</addressOffset><resetValue>0x4")],
     "<register><name>CTRL</name><description>control */",
     "the description of register ENGINE.CTRL holds '*/', which would end the header's comment"),
    ("macro text opening a comment", [(MACRO, macro(text="A /* constant."))], "<zuno:macro",
     "the description of macro LIMIT holds '/*', which would open a comment inside one"),
    ("trigraph in a field description", [("<description>mode</description>", "<description>mode??/</description>")],
     "<field><name>MODE", "the description of field ENGINE.CTRL.MODE holds the trigraph '??/'"),
    ("version breaking its string", [("<version>1.2</version>", "<version>1.2??/</version>")],
     "<peripheral><dim>2", "peripheral ENGINE: version '1.2??/' is not a version number"),
    ("macro without a description", [(MACRO, macro(text=" "))], "<zuno:macro", "macro LIMIT has no description"),
    ("macro value with a line feed", [(MACRO, macro(value="8u&#10;int injected;&#10;#include &quot;/etc/passwd&quot;"))],
     "<zuno:macro", "attribute 'value' holds the character U+000A; a register map is printable ASCII"),
    ("macro value with a statement", [(MACRO, macro(value="8u; int injected"))], "<zuno:macro",
     "macro LIMIT: value '8u; int injected' holds ';', which no constant expression of the headers holds"),
    ("macro value with a directive", [(MACRO, macro(value="#include &quot;/etc/passwd&quot;"))], "<zuno:macro",
     "macro LIMIT: value '#include \"/etc/passwd\"' holds '#', which no constant expression of the headers holds"),
    ("macro value naming a variable", [(MACRO, macro(value="(errno + 1u)"))], "<zuno:macro",
     "macro LIMIT: value '(errno + 1u)' is not a constant expression: 'errno' is neither a parameter nor a ZUNO_ macro"),
    ("macro value unbalanced", [(MACRO, macro(value="(8u + 1u"))], "<zuno:macro",
     "macro LIMIT: value '(8u + 1u' is not a constant expression: ')' expected"),
    ("macro value pasting without parameters", [(MACRO, macro(value="ZUNO_A##_B"))], "<zuno:macro",
     "macro LIMIT: value 'ZUNO_A##_B' is not a constant expression: '##' pastes only in a macro with parameters"),
    ("macro value nested past the grammar's depth", [(MACRO, macro(value="(" * 40 + "1u" + ")" * 40))], "<zuno:macro",
     f"macro LIMIT: value '{'(' * 40}1u{')' * 40}' is not a constant expression: too deeply nested"),
    ("macro value with a run of signs", [(MACRO, macro(value="-" * 5000 + "1u"))], "<zuno:macro",
     f"macro LIMIT: value '{'-' * 5000}1u' is not a constant expression: too deeply nested"),
    ("macro value with a fraction", [(MACRO, macro(value="1.5"))], "<zuno:macro",
     "macro LIMIT: value '1.5' holds '1.5', which no constant expression of the headers holds"),
    # Numbers in the schema's integer forms only.
    ("negative hexadecimal offset", [("<addressOffset>0x8</addressOffset>", "<addressOffset>0x-4</addressOffset>")],
     "<register><name>DATA", "'0x-4' is not a number"),
    ("enumerated value with an underscore", [("<value>0x2</value>", "<value>0_0</value>")],
     "<enumeratedValue><name>FAST", "'0_0' is not a number"),
    ("negative bitOffset", [(MODE, "<bitOffset>-1</bitOffset><bitWidth>3</bitWidth>")],
     "<field><name>MODE", "'-1' is not a number"),
    ("reset value past 32 bits", [("<resetValue>0x4</resetValue>", "<resetValue>0x100000004</resetValue>")],
     "<register><name>CTRL</name><description>control</description><addressOffset>0x0</addressOffset><resetValue>",
     "'0x100000004' does not fit 32 bits"),
    ("a thousand digits", [("<addressOffset>0x8</addressOffset>", "<addressOffset>" + "9" * 1000 + "</addressOffset>")],
     "<register><name>DATA", f"'{'9' * 1000}' does not fit 32 bits"),
    # Sizes, bounded before anything is expanded.
    ("bitOffset past bit 31", [(MODE, "<bitOffset>32</bitOffset><bitWidth>1</bitWidth>")], "<field><name>MODE",
     "field ENGINE.CTRL.MODE: bitOffset 32 lies past bit 31"),
    ("bitWidth past 32", [(MODE, "<bitOffset>0</bitOffset><bitWidth>33</bitWidth>")], "<field><name>MODE",
     "field ENGINE.CTRL.MODE: bitWidth 33 is wider than the 32-bit register"),
    ("register dim past the page", [("<dim>4</dim><dimIncrement>0x8</dimIncrement><name>SLOT",
                                     "<dim>400000000</dim><dimIncrement>0x8</dimIncrement><name>SLOT")],
     "<register><dim>400000000", "register SLOT[%s] has <dim> 400000000; at most 1024 fit"),
    ("peripheral dim past the register space", [("<dim>2</dim>", "<dim>400000000</dim>")], "<peripheral><dim>",
     "peripheral ENGINE%s has <dim> 400000000; at most 64 fit"),
    ("dimIndex range past dim", [(ARRAY, LIST.replace("A,B,C,D", "0-400000000"))], "<register><dim>4",
     "dimIndex range 0-400000000 does not give <dim> 4 names"),
    ("unit page past the register space", [("<baseAddress>0x00012000</baseAddress>", "<baseAddress>0xFFFFF000</baseAddress>")],
     "<peripheral><name>OTHER", "peripheral OTHER: page 1048559 lies past the 64 pages an EC instruction can name"),
    ("page larger than a register id spans", [("<size>0x1000</size>", "<size>0x10000000</size>")],
     "<addressBlock>", "address block size 0x10000000 is not a power of two from 4 to 0x1000"),
    # Entities and character references.
    ("entity declared in a DTD", [('<?xml version="1.0" encoding="utf-8"?>\n',
                                   '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE device [<!ENTITY e "*/">]>\n')],
     "<!DOCTYPE", "a document type declaration is not allowed in a register map"),
    ("line feed reference in a name", [("<name>EN</name><description>enable", "<name>E&#10;N</name><description>enable")],
     "<field><name>E&#10;N", "field name of ENGINE.CTRL 'E N' is not a C identifier"),
    ("bidirectional override in a description", [("<description>data</description>", "<description>da&#x202E;ta</description>")],
     "<register><name>DATA", "text holds the character U+202E; a register map is printable ASCII"),
    ("control character reference", [("<description>data</description>", "<description>da&#1;ta</description>")],
     "<register><name>DATA", "reference to invalid character number"),
    # Encodings.
    ("non-ASCII letter", [("<description>data</description>", "<description>d\u00e4ta</description>")],
     "<register><name>DATA", "text holds the character U+00E4; a register map is printable ASCII"),
    ("non-ASCII digit", [(MODE, "<bitOffset>\u0664</bitOffset><bitWidth>3</bitWidth>")], "<field><name>MODE",
     "text holds the character U+0664; a register map is printable ASCII"),
    ("unknown encoding", [('encoding="utf-8"', 'encoding="utf-9"')], "<?xml",
     "the encoding cannot be read: unknown encoding: utf-9"),
    # Duplicates.
    ("enumerated value given twice", [('<enumeratedValue><name>FAST</name><value>0x2</value></enumeratedValue>',
                                       '<enumeratedValue><name>FAST</name><value>0x2</value></enumeratedValue>'
                                       '<enumeratedValue><name>QUICK</name><value>2</value></enumeratedValue>')],
     "<enumeratedValue><name>QUICK", "enumerated value QUICK of ENGINE.CTRL.MODE has the value of FAST (line 18)"),
    ("dimIndex name twice", [(ARRAY, LIST.replace("A,B,C,D", "A,B,A,D"))], "<register><dim>4",
     "register SLOT%s: dimIndex name 'A' is given twice"),
    ("reserved macro parameter", [(MACRO, macro(name="LIMIT(__VA_ARGS__)", value="(__VA_ARGS__)"))], "<zuno:macro",
     "parameter of macro LIMIT '__VA_ARGS__' is a name reserved to the compiler"),
    ("macro parameter twice", [(MACRO, macro(name="LIMIT(X, X)", value="(X)"))], "<zuno:macro",
     "macro LIMIT names a parameter twice"),
    ("attribute twice", [(MACRO, MACRO.replace('name="LIMIT"', 'name="LIMIT" name="LIMIT2"'))], "<zuno:macro",
     "duplicate attribute"),
    ("macro twice", [(MACRO, MACRO + "\n      " + macro(value="9u"))], "      <zuno:macro peripheral=\"OTHER\" name=\"LIMIT\" value=\"9u\"",
     "macro ZUNO_OTHER_LIMIT is defined twice (first for line 47)"),
]

# Edits that stay a register map: the grammar and the number forms take them.
ACCEPTED = [
    ("function-like macro pasting a parameter", [(MACRO, macro(name="BIT(F, I)", value="(F##_LSB + (uint32_t)(I))"))],
     "#define ZUNO_OTHER_BIT(F, I) (F##_LSB + (uint32_t)(I))\n"),
    ("macro value with shifts and casts", [(MACRO, macro(value="(1u &lt;&lt; ~(uint32_t)ZUNO_OTHER_NUM) | 0x10UL"))],
     "#define ZUNO_OTHER_LIMIT (1u << ~(uint32_t)ZUNO_OTHER_NUM) | 0x10UL\n"),
    ("binary enumerated value", [("<value>0x2</value>", "<value>#010</value>")], "#define ZUNO_ENGINE_MODE_FAST 0x2u\n"),
    ("decimal with leading zeros", [("<value>0x2</value>", "<value>+002</value>")], "#define ZUNO_ENGINE_MODE_FAST 0x2u\n"),
]

REAL_SVD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ZUNO.svd")

# The same kinds of edit on the real register map: (case, text, replacement, text on the line at fault,
# lines from there to the element the message names, message).
REAL_MAP = [
    ("field name with a space", "<name>EN</name>", "<name>E N</name>", "<name>E N</name>", -1,
     "field name of CLKCTRL.CTRL 'E N' is not a C identifier"),
    ("macro name with a space", 'name="INT_TRIGGER" value', 'name="INT TRIGGER" value', "INT TRIGGER", 0,
     "macro name 'INT TRIGGER' is not a C identifier"),
    ("macro value with an include", 'value="29u"', 'value="29u&#10;int injected;&#10;#include &quot;/etc/passwd&quot;"',
     "int injected", 0, "attribute 'value' holds the character U+000A; a register map is printable ASCII"),
    ("description ending the comment", "<description>start address</description>",
     "<description>start */ address</description>", "start */", 0,
     "the description of register STRENG.ADDR holds '*/', which would end the header's comment"),
    ("negative offset", "<addressOffset>0x14</addressOffset>", "<addressOffset>0x-4</addressOffset>", "0x-4", 0,
     "'0x-4' is not a number"),
    ("codebook format field too wide", "minus 1</description>\n              <bitOffset>8</bitOffset>\n"
     "              <bitWidth>3</bitWidth>", "minus 1</description>\n              <bitOffset>16</bitOffset>\n"
     "              <bitWidth>16</bitWidth>", "<name>BFORMAT</name>", -1,
     "the codebook formats of DECUN.BFORMAT would be more than 4096 macros"),
    ("register dim far past the page", "<dim>4</dim>", "<dim>400000000</dim>", "<dim>400000000", -1,
     "register INTORMSK[%s] has <dim> 400000000; at most 1024 fit"),
]

OLD = {"ZUNO.h": "old ZUNO.h\n", "ZUNO_units.h": "old ZUNO_units.h\n", "table.cpp": "old table\n"}


def edited(edits):
    text = VALID
    for old, new in edits:
        if old not in text:
            raise AssertionError(f"edit target not in the test SVD: {old}")
        text = text.replace(old, new, 1)
    return text


def run_over_old(svd_text):
    """Runs the generator into a folder holding an earlier run's outputs; returns (exit code,
    stderr, svd path, {name: text} of the folder afterwards)."""
    with tempfile.TemporaryDirectory() as work:
        svd = os.path.join(work, "ZUNO.svd")
        out = os.path.join(work, "out")
        os.mkdir(out)
        for name, text in OLD.items():
            with open(os.path.join(out, name), "w", encoding="utf-8") as f:
                f.write(text)
        with open(svd, "w", encoding="utf-8") as f:
            f.write(svd_text)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            code = gen_zuno_headers.main(["--svd", svd, "--headers", out, "--cpp-table", os.path.join(out, "table.cpp")])
        after = {}
        for name in os.listdir(out):
            with open(os.path.join(out, name), encoding="utf-8") as f:
                after[name] = f.read()
        return code, err.getvalue(), svd, after


class HostileSvdTest(unittest.TestCase):
    def test_hostile_edits_are_refused_and_leave_the_old_outputs(self):
        self.assertGreaterEqual(len(HOSTILE), 27)
        for case, edits, marker, message in HOSTILE:
            with self.subTest(case):
                text = edited(edits)
                code, err, svd, after = run_over_old(text)
                self.assertEqual(err, f"{svd}:{line_of(text, marker)}: error: {message}\n")
                self.assertEqual(code, 1)
                self.assertEqual(after, OLD)

    def test_hostile_edits_of_the_real_map(self):
        with open(REAL_SVD, encoding="utf-8") as f:
            real = f.read()
        for case, old, new, marker, delta, message in REAL_MAP:
            with self.subTest(case):
                self.assertIn(old, real)
                text = real.replace(old, new, 1)
                code, err, svd, after = run_over_old(text)
                self.assertEqual(err, f"{svd}:{line_of(text, marker) + delta}: error: {message}\n")
                self.assertEqual((code, after), (1, OLD))

    def test_the_table_alone_is_held_to_the_header_checks(self):
        # A macro CTRL_OFFSET of OTHER clashes with the offset macro of OTHER.CTRL in the headers: a check of
        # the headers, which holds when only the table is written.
        text = edited([(MACRO, macro(name="CTRL_OFFSET"))])
        with tempfile.TemporaryDirectory() as work:
            svd = os.path.join(work, "ZUNO.svd")
            with open(svd, "w", encoding="utf-8") as f:
                f.write(text)
            err = io.StringIO()
            with contextlib.redirect_stderr(err):
                code = gen_zuno_headers.main(["--svd", svd, "--cpp-table", os.path.join(work, "table.cpp")])
            self.assertEqual(code, 1)
            self.assertEqual(err.getvalue(), f"{svd}:{line_of(text, '<zuno:macro')}: error: macro ZUNO_OTHER_CTRL_OFFSET "
                                             "is defined twice (first for line 36)\n")
            self.assertEqual(sorted(os.listdir(work)), ["ZUNO.svd"])

    def test_accepted_edits(self):
        for case, edits, line in ACCEPTED:
            with self.subTest(case):
                code, err, _, after = run_over_old(edited(edits))
                self.assertEqual((code, err), (0, ""))
                self.assertIn(line, after["ZUNO.h"] + after["ZUNO_units.h"])

    def test_other_encodings_are_read_by_their_declaration(self):
        for declared, data in [
            ("iso-8859-1", VALID.replace("<description>data</description>", "<description>d\u00e4ta</description>")),
            ("utf-16", VALID),
        ]:
            with self.subTest(declared), tempfile.TemporaryDirectory() as work:
                svd = os.path.join(work, "ZUNO.svd")
                with open(svd, "wb") as f:
                    f.write(data.replace('encoding="utf-8"', f'encoding="{declared}"').encode(declared))
                err = io.StringIO()
                with contextlib.redirect_stderr(err):
                    code = gen_zuno_headers.main(["--svd", svd, "--headers", work])
                if "\u00e4" in data:
                    self.assertEqual((code, err.getvalue()), (1, f"{svd}:{line_of(data, '<register><name>DATA')}: error: "
                                                                 "text holds the character U+00E4; a register map is "
                                                                 "printable ASCII\n"))
                    self.assertEqual(sorted(os.listdir(work)), ["ZUNO.svd"])
                else:
                    self.assertEqual((code, err.getvalue()), (0, ""))


class WriteTogetherTest(unittest.TestCase):
    """The outputs are replaced together: a failure while writing or renaming leaves every old file."""

    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work)
        self.paths = {name: os.path.join(self.work, name) for name in ("ZUNO.h", "ZUNO_units.h")}

    def outputs(self):
        return {path: f"new {name}\n" for name, path in self.paths.items()}

    def listing(self):
        result = {}
        for name in sorted(os.listdir(self.work)):
            path = os.path.join(self.work, name)
            result[name] = "<dir>"
            if os.path.isfile(path):
                with open(path, encoding="utf-8") as f:
                    result[name] = f.read()
        return result

    def write_old(self):
        for name, path in self.paths.items():
            with open(path, "w", encoding="utf-8") as f:
                f.write(f"old {name}\n")

    def test_full_disk_on_the_second_file(self):
        self.write_old()
        real_fsync, calls = os.fsync, []

        def fsync(fd):
            calls.append(fd)
            if len(calls) == 2:
                raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
            real_fsync(fd)

        with mock.patch.object(gen_zuno_headers.os, "fsync", fsync):
            with self.assertRaises(OSError) as raised:
                gen_zuno_headers.write_together(self.outputs())
        self.assertEqual(raised.exception.errno, errno.ENOSPC)
        self.assertEqual(raised.exception.filename, self.paths["ZUNO_units.h"])
        self.assertEqual(self.listing(), {"ZUNO.h": "old ZUNO.h\n", "ZUNO_units.h": "old ZUNO_units.h\n"})

    def test_failed_rename_puts_the_first_file_back(self):
        with open(self.paths["ZUNO.h"], "w", encoding="utf-8") as f:
            f.write("old ZUNO.h\n")
        os.mkdir(self.paths["ZUNO_units.h"])  # renaming a file over a folder fails
        with self.assertRaises(OSError) as raised:
            gen_zuno_headers.write_together(self.outputs())
        self.assertEqual(raised.exception.filename, self.paths["ZUNO_units.h"])
        self.assertEqual(self.listing(), {"ZUNO.h": "old ZUNO.h\n", "ZUNO_units.h": "<dir>"})

    def test_failed_rename_removes_a_first_file_that_was_new(self):
        os.mkdir(self.paths["ZUNO_units.h"])
        with self.assertRaises(OSError):
            gen_zuno_headers.write_together(self.outputs())
        self.assertEqual(self.listing(), {"ZUNO_units.h": "<dir>"})

    def test_missing_folder_is_named_and_nothing_is_written(self):
        outputs = self.outputs()
        outputs[os.path.join(self.work, "gone", "table.cpp")] = "table\n"
        with self.assertRaises(OSError) as raised:
            gen_zuno_headers.write_together(outputs)
        self.assertEqual(raised.exception.filename, os.path.join(self.work, "gone", "table.cpp"))
        self.assertEqual(self.listing(), {})

    def test_success_keeps_modes_and_links(self):
        self.write_old()
        os.chmod(self.paths["ZUNO.h"], 0o640)
        target = os.path.join(self.work, "real_units.h")
        os.replace(self.paths["ZUNO_units.h"], target)
        os.symlink("real_units.h", self.paths["ZUNO_units.h"])
        gen_zuno_headers.write_together(self.outputs())
        self.assertEqual(self.listing(), {"ZUNO.h": "new ZUNO.h\n", "ZUNO_units.h": "new ZUNO_units.h\n",
                                          "real_units.h": "new ZUNO_units.h\n"})
        self.assertEqual(os.stat(self.paths["ZUNO.h"]).st_mode & 0o777, 0o640)
        self.assertTrue(os.path.islink(self.paths["ZUNO_units.h"]))


if __name__ == "__main__":
    unittest.main()
