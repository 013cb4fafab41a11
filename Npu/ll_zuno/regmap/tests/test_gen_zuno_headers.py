"""Tests of gen_zuno_headers.py: a small valid SVD, and a table of bad ones that each stop the
generator with "<svd>:<line>: error: <message>" and leave nothing written."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import gen_zuno_headers  # noqa: E402

VALID = """\
<?xml version="1.0" encoding="utf-8"?>
<device schemaVersion="1.3">
  <name>T</name>
  <version>1.0</version>
  <description>test device</description>
  <addressUnitBits>8</addressUnitBits>
  <width>32</width>
  <peripherals>
    <peripheral><dim>2</dim><dimIncrement>0x1000</dimIncrement><name>ENGINE%s</name><version>1.2</version>
      <description>test unit</description><groupName>Processing</groupName><baseAddress>0x00010000</baseAddress>
      <addressBlock><offset>0x0</offset><size>0x1000</size><usage>registers</usage></addressBlock>
      <registers>
        <register><name>CTRL</name><description>control</description><addressOffset>0x0</addressOffset><resetValue>0x4</resetValue>
          <fields>
            <field><name>EN</name><description>enable</description><bitOffset>0</bitOffset><bitWidth>1</bitWidth></field>
            <field><name>MODE</name><description>mode</description><bitOffset>1</bitOffset><bitWidth>3</bitWidth>
              <enumeratedValues><name>ENGINE_MODE</name>
                <enumeratedValue><name>FAST</name><value>0x2</value></enumeratedValue>
              </enumeratedValues>
            </field>
          </fields>
        </register>
        <register><name>VERSION</name><description>version</description><addressOffset>0x4</addressOffset><access>read-only</access><resetValue>0x1200</resetValue>
          <fields>
            <field><name>MINOR</name><description>minor version</description><bitOffset>8</bitOffset><bitWidth>4</bitWidth></field>
            <field><name>MAJOR</name><description>major version</description><bitOffset>12</bitOffset><bitWidth>4</bitWidth></field>
          </fields>
        </register>
        <register><name>DATA</name><description>data</description><addressOffset>0x8</addressOffset><dataType>uint32_t *</dataType></register>
        <register><dim>4</dim><dimIncrement>0x8</dimIncrement><name>SLOT[%s]</name><description>slot</description><addressOffset>0x800</addressOffset></register>
      </registers>
    </peripheral>
    <peripheral><name>OTHER</name><description>other unit</description><baseAddress>0x00012000</baseAddress>
      <addressBlock><offset>0x0</offset><size>0x1000</size><usage>registers</usage></addressBlock>
      <registers>
        <register><name>CTRL</name><description>control</description><addressOffset>0x0</addressOffset>
          <fields>
            <field><name>EN</name><description>enable</description><bitOffset>0</bitOffset><bitWidth>1</bitWidth></field>
          </fields>
        </register>
      </registers>
    </peripheral>
  </peripherals>
  <vendorExtensions>
    <zuno:headers xmlns:zuno="urn:zuno:regmap">
      <zuno:arrayMacros peripheral="ENGINE" registers="SLOT" offset="SLOT_BASE" stride="SLOT_SIZE" count="SLOTS"/>
      <zuno:macro peripheral="OTHER" name="LIMIT" value="8u">A constant.</zuno:macro>
    </zuno:headers>
  </vendorExtensions>
</device>
"""

MODE = "<bitOffset>1</bitOffset><bitWidth>3</bitWidth>"

# (case, [(text, replacement), ...], text on the line at fault in the changed SVD, message)
BAD = [
    ("malformed XML", [("</fields>\n        </register>\n        <register><name>VERSION", "\n        </register>\n        <register><name>VERSION")],
     "</register>\n        <register><name>VERSION", "mismatched tag"),
    ("missing element", [("<addressOffset>0x8</addressOffset>", "")], "<name>DATA</name>", "<register> has no <addressOffset>"),
    ("schema order", [("<name>DATA</name><description>data</description>", "<description>data</description><name>DATA</name>")],
     "<description>data</description><name>DATA", "<name> must come before <description> in <register>"),
    ("element twice", [("<description>data</description>", "<description>data</description><description>d</description>")],
     "<name>DATA</name>", "<description> appears twice in <register>"),
    ("unknown element", [("<description>data</description>", "<description>data</description><colour>red</colour>")],
     "<name>DATA</name>", "<colour> is not an element of <register>"),
    ("not a number", [("<addressOffset>0x8</addressOffset>", "<addressOffset>0x8g</addressOffset>")],
     "<name>DATA</name>", "'0x8g' is not a number"),
    ("overlapping fields", [(MODE, "<bitOffset>0</bitOffset><bitWidth>3</bitWidth>")], "<name>MODE</name>",
     "field ENGINE.CTRL.MODE (bits 2:0) overlaps EN (bits 0:0)"),
    ("field past bit 31", [(MODE, "<bitOffset>30</bitOffset><bitWidth>3</bitWidth>")], "<name>MODE</name>",
     "field ENGINE.CTRL.MODE (bits 32:30) ends past bit 31"),
    ("field of width 0", [(MODE, "<bitOffset>1</bitOffset><bitWidth>0</bitWidth>")], "<name>MODE</name>",
     "field ENGINE.CTRL.MODE has width 0"),
    ("duplicate field", [("<name>MODE</name>", "<name>EN</name>")], "<field><name>EN</name><description>mode",
     "field ENGINE.CTRL.EN is defined twice (first on line 15)"),
    ("duplicate register", [("<name>DATA</name>", "<name>CTRL</name>")], "<name>CTRL</name><description>data",
     "register ENGINE.CTRL is defined twice (first on line 13)"),
    ("duplicate peripheral", [("<name>OTHER</name>", "<name>ENGINE</name>")], "<name>ENGINE</name>",
     "peripheral ENGINE is defined twice (first on line 9)"),
    ("register outside its page", [("<addressOffset>0x800</addressOffset>", "<addressOffset>0xFF8</addressOffset>")],
     "<name>SLOT[%s]</name>", "register ENGINE.SLOT[1] at offset 0x1000 lies outside its 0x1000-byte page"),
    ("overlapping registers", [("<addressOffset>0x8</addressOffset>", "<addressOffset>0x4</addressOffset>")],
     "<name>DATA</name>", "register ENGINE.DATA overlaps ENGINE.VERSION at offset 0x4"),
    ("unaligned register", [("<addressOffset>0x8</addressOffset>", "<addressOffset>0x9</addressOffset>")],
     "<name>DATA</name>", "register ENGINE.DATA is not word-aligned"),
    ("shared page", [("<baseAddress>0x00012000</baseAddress>", "<baseAddress>0x00011000</baseAddress>")],
     "<name>OTHER</name>", "peripheral OTHER shares page 1 with ENGINE"),
    ("reset value outside the fields", [("<resetValue>0x4</resetValue>", "<resetValue>0x14</resetValue>")],
     "<name>CTRL</name><description>control</description><addressOffset>0x0</addressOffset><resetValue>",
     "reset value 0x00000014 of ENGINE.CTRL sets bits outside its fields"),
    ("version against VERSION", [("<version>1.2</version>", "<version>1.3</version>")], "<name>ENGINE%s</name>",
     "peripheral ENGINE: version 1.3 disagrees with the VERSION reset value (1.2)"),
    ("access without a header kind", [(MODE, MODE + "<access>read-only</access><modifiedWriteValues>oneToClear</modifiedWriteValues>")],
     "<name>MODE</name>", "field ENGINE.CTRL.MODE: no header access kind for read-only, oneToClear"),
    ("register access SVD knows but the headers do not", [("0x8</addressOffset><dataType>", "0x8</addressOffset><access>writeOnce</access><dataType>")],
     "<name>DATA</name>", "register ENGINE.DATA: access 'writeOnce' is not supported"),
    ("enumerated value too wide", [("<value>0x2</value>", "<value>0x8</value>")], "<name>FAST</name>",
     "value 0x8 of ENGINE.CTRL.MODE does not fit its 3 bits"),
    ("dimIndex against dim", [("<dim>4</dim><dimIncrement>0x8</dimIncrement><name>SLOT[%s]</name>",
                               "<dim>4</dim><dimIncrement>0x8</dimIncrement><dimIndex>A,B</dimIndex><name>SLOT%s</name>")],
     "<name>SLOT%s</name>", "register SLOT%s has 2 dimIndex names for <dim> 4"),
    ("unknown peripheral in an extension", [('peripheral="OTHER" name="LIMIT"', 'peripheral="NONE" name="LIMIT"')],
     "<zuno:macro", "unknown peripheral 'NONE'"),
    ("macro defined twice", [('name="LIMIT" value="8u"', 'name="CTRL_OFFSET" value="8u"')], "<zuno:macro",
     "macro ZUNO_OTHER_CTRL_OFFSET is defined twice (first for line 36)"),
    ("unit named like a helper", [("<name>ENGINE%s</name>", "<name>UNIT%s</name>"), ("peripheral=\"ENGINE\"", "peripheral=\"UNIT\"")],
     "<name>UNIT%s</name>", "macro ZUNO_UNIT_BASE is defined twice (the header's own helpers define it)"),
]


def run_generator(svd_text):
    """Runs the generator on svd_text; returns (exit code, stderr, svd path, files written)."""
    with tempfile.TemporaryDirectory() as work:
        svd = os.path.join(work, "ZUNO.svd")
        out = os.path.join(work, "out")
        os.mkdir(out)
        with open(svd, "w", encoding="utf-8") as f:
            f.write(svd_text)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            code = gen_zuno_headers.main(["--svd", svd, "--headers", out, "--cpp-table", os.path.join(out, "table.cpp")])
        written = {}
        for name in os.listdir(out):
            with open(os.path.join(out, name), encoding="utf-8") as f:
                written[name] = f.read()
        return code, err.getvalue(), svd, written


def line_of(text, marker):
    return text[: text.index(marker)].count("\n") + 1


class GeneratorTest(unittest.TestCase):
    def test_valid_svd(self):
        code, err, _, written = run_generator(VALID)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(sorted(written), ["ZUNO.h", "ZUNO_units.h", "table.cpp"])
        units = written["ZUNO_units.h"]
        for line in [
            "#define ZUNO_ENGINE_CTRL_MODE_MASK ZUNO_FIELD_MASK(ZUNO_ENGINE_CTRL_MODE_LSB, ZUNO_ENGINE_CTRL_MODE_W)",
            "#define ZUNO_ENGINE_CTRL_MODE_DT 0x2u",
            "#define ZUNO_ENGINE_MODE_FAST 0x2u",
            "#define ZUNO_ENGINE_SLOT_BASE 0x800u",
            "#define ZUNO_ENGINE_SLOTS 4u",
            "#define ZUNO_ENGINE_SLOT_OFFSET ZUNO_ENGINE_SLOT_BASE",
        ]:
            self.assertIn(line + "\n", units)
        header = written["ZUNO.h"]
        for line in [
            "#define ZUNO_ENGINE_NUM 2",
            '#define ZUNO_ENGINE_VERSION "1.2"',
            "#define ZUNO_ENGINE_CTRL_RESET 0x00000004u /* reset value of CTRL */",
            "#define ZUNO_ENGINE_CTRL_EN_LSB ZUNO_COMMON_CTRL_EN_LSB",
            "#define ZUNO_OTHER_PAGE_OFFSET 0x2000u",
            "#define ZUNO_OTHER_LIMIT 8u",
            "#define ZUNO_REGSPACE_SIZE 0x3000u",
        ]:
            self.assertIn(line + "\n", header)
        self.assertIn('{"DATA", 0x8, 1, 0, Access::RW, 0x0u, true, nullptr, 0, "data"},', written["table.cpp"])

    def test_bad_svd(self):
        for case, edits, marker, message in BAD:
            with self.subTest(case):
                text = VALID
                for old, new in edits:
                    self.assertIn(old, text)
                    text = text.replace(old, new, 1)
                code, err, svd, written = run_generator(text)
                self.assertEqual(code, 1)
                self.assertEqual(err, f"{svd}:{line_of(text, marker)}: error: {message}\n")
                self.assertEqual(written, {})


if __name__ == "__main__":
    unittest.main()
