#!/usr/bin/env python3
"""Opens `ecforge size --html` pages in headless Chromium: the page of each network's blob header, and pages
of small programs made here (one epoch without RAM, sizes orders of magnitude apart, a budget exceeded).
Each page must load without console messages, fetch nothing, show its charts (their bar colours on the
screenshot) and carry every value as text in the document Chromium built (what a printout shows)."""

import argparse
import html.parser
import json
import pathlib
import re
import struct
import subprocess
import sys
import zlib

# The bar colours of the page (size_charts.h).
FLASH = (0x2F, 0x6D, 0xB5)
RAM = (0xD9, 0x82, 0x2B)
EPOCH = (0x3C, 0x9A, 0x5F)
OVER = (0xC0, 0x39, 0x2B)
# A chart is drawn when this many pixels of its colour are on the screenshot: more than twice the
# 12x12 key of the legend.
MIN_PIXELS = 400
# The narrowest bar of a small program beside a large one, in pixels of the 560 of the longest.
MIN_SMALL_BAR = 60


def png_pixels(path):
    """Returns (width, height, rows of RGB tuples) of an 8-bit RGB or RGBA PNG file."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is no PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: PNG kind not read here (depth {depth}, colour {colour}, interlace {interlace})")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(line)
        previous = line
    return width, height, [[tuple(row[x * channels:x * channels + 3]) for x in range(width)] for row in rows]


def count_colours(path, colours):
    _, _, rows = png_pixels(path)
    counts = {colour: 0 for colour in colours}
    for row in rows:
        for pixel in row:
            if pixel in counts:
                counts[pixel] += 1
    return counts


class PageText(html.parser.HTMLParser):
    """The document's title, the texts written in its charts, and the width of each bar by its tooltip."""

    def __init__(self):
        super().__init__()
        self.title, self.texts, self.bars, self.body = "", [], {}, []
        self._open, self._rect_width, self._in_rect = None, None, False

    def handle_starttag(self, tag, attrs):
        if tag == "rect":
            self._in_rect, self._rect_width = True, float(dict(attrs).get("width", 0))
        self._open = tag

    def handle_endtag(self, tag):
        if tag == "rect":
            self._in_rect = False
        self._open = None

    def handle_data(self, data):
        if self._open == "title" and self._in_rect:
            self.bars[data] = self._rect_width
        elif self._open == "title":
            self.title += data
        elif self._open == "text":
            self.texts.append(data)
        self.body.append(data)


def render(args, label, page):
    """Opens `page` in Chromium: returns (failures, colour counts of the screenshot, PageText of the DOM)."""
    shot = args.work_dir / f"{label}.png"
    common = [args.chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
              "--enable-logging=stderr", "--v=0", f"--user-data-dir={args.work_dir / 'profile'}",
              "--window-size=1280,2400"]
    browser = subprocess.run(common + [f"--screenshot={shot}", page.resolve().as_uri()],
                             capture_output=True, text=True, timeout=120)
    if browser.returncode != 0 or not shot.is_file():
        return [f"{label}: chromium took no screenshot (exit {browser.returncode}): {browser.stderr}"], {}, None
    failures = []
    console = [line for line in browser.stderr.splitlines() if "CONSOLE" in line]
    if console:
        failures.append(f"{label}: the page wrote to the console:\n" + "\n".join(console))
    dom = subprocess.run(common + ["--dump-dom", page.resolve().as_uri()], capture_output=True, text=True,
                         timeout=120)
    if dom.returncode != 0 or "<svg" not in dom.stdout:
        return failures + [f"{label}: chromium gave no document (exit {dom.returncode}): {dom.stderr}"], {}, None
    text = PageText()
    text.feed(dom.stdout)
    return failures, count_colours(shot, [FLASH, RAM, EPOCH, OVER]), text


def size_page(args, label, inputs, options=(), exit_code=0):
    """Runs `ecforge size` with --html and --json: returns (failures, page path, JSON document)."""
    page = args.work_dir / f"{label}.html"
    size = subprocess.run([args.ecforge, "size", *inputs, "--html", str(page), "--json", *options],
                          capture_output=True, text=True)
    if size.returncode != exit_code:
        return [f"{label}: ecforge size exited {size.returncode}, not {exit_code}: {size.stderr}"], page, None
    html = page.read_text()
    failures = []
    for pattern in (r"https?:", r"<script", r"<link", r"\ssrc=", r"@import", r"url\("):
        if re.search(pattern, html, re.IGNORECASE):
            failures.append(f"{label}: the page is not self-contained: it holds {pattern}")
    return failures, page, json.loads(size.stdout)


def written_values(label, sizes, text):
    """Every bar's value must be written on the page, not only in its tooltip."""
    failures = []
    any_ram = sizes["total"]["ram_bytes"] > 0
    for blob in sizes["blobs"]:
        wanted = [(blob["flash_bytes"], "flash")] + ([(blob["ram_bytes"], "RAM")] if any_ram else [])
        for value, what in wanted:
            if not any(re.fullmatch(f"{value} B \\([0-9.]+ KiB\\) {what}", t) for t in text.texts):
                failures.append(f"{label}: {blob['name']}: no written value {value} B of {what}")
        for epoch in blob["epoch_words"]:
            words = "word" if epoch["words"] == 1 else "words"
            if f"{epoch['words']} {words} from word {epoch['first_word']}" not in text.texts:
                failures.append(f"{label}: {blob['name']}: epoch {epoch['epoch']} has no written value")
            if f"epoch {epoch['epoch']}" not in text.texts:
                failures.append(f"{label}: {blob['name']}: epoch {epoch['epoch']} has no label")
    if "/" in text.title:
        failures.append(f"{label}: the title names a path: {text.title}")
    return failures


def seen(label, counts, wanted, absent=()):
    failures = []
    for what, colour in wanted.items():
        if counts[colour] < MIN_PIXELS:
            failures.append(f"{label}: the screenshot shows no {what} ({counts[colour]} pixels of #%02x%02x%02x)"
                            % colour)
    for what, colour in absent:
        if counts[colour] != 0:
            failures.append(f"{label}: the screenshot shows {what} ({counts[colour]} pixels)")
    return failures


def check_network(args, net):
    header = args.run_dir / net / f"{net}_ecblobs.h"
    failures, page, sizes = size_page(args, f"{net}_sizes", [str(header.resolve())])
    if sizes is None:
        return failures
    shown, counts, text = render(args, f"{net}_sizes", page)
    if text is None:
        return failures + shown
    wanted = {"flash bars": FLASH, "epoch bars": EPOCH}
    if sizes["total"]["ram_bytes"] > 0:
        wanted["RAM bars"] = RAM
    failures += shown + seen(net, counts, wanted, [("a budget exceeded", OVER)]) + written_values(net, sizes, text)
    if text.title != f"EC program sizes: {net}_ecblobs.h":
        failures.append(f"{net}: the title is {text.title!r}")
    print(f"{net}: page {page.stat().st_size} bytes; pixels flash {counts[FLASH]}, RAM {counts[RAM]}, "
          f"epochs {counts[EPOCH]}; {len(text.texts)} texts")

    # The whole network against a flash budget it exceeds: the command fails and the page shows it.
    failures_over, page, sizes = size_page(args, f"{net}_over", [str(header)], ["--flash-budget", "1K"], 1)
    if sizes is None:
        return failures + failures_over
    shown, counts, text = render(args, f"{net}_over", page)
    if text is None:
        return failures + failures_over + shown
    failures += failures_over + shown + seen(f"{net} over budget", counts, {"the flash over budget": OVER})
    if not any(t.startswith("over by ") for t in text.body):
        failures.append(f"{net} over budget: the page does not say by how much")
    return failures


def check_small_programs(args):
    """One epoch without relocations (no RAM at all), and a 16-byte program beside a large one."""
    ecforge = args.ecforge
    tiny_s, big_s = args.work_dir / "tiny.s", args.work_dir / "big.s"
    tiny_s.write_text("label 0x1\nwrite 3 12 0x10\nstop 0x0\n")
    big_s.write_text("label 0x1\nwrite 3 14 pool_a(0x40)\n" + "".join(f"write 3 {i % 1000} 0x{i:x}\n" for i in range(3000)) +
                     "label 0x2\nstop 0x0\nlabel 0x3\nirq 0x0\n")
    tiny, big = args.work_dir / "tiny.bin", args.work_dir / "big.bin"
    for source, binary, options in ((tiny_s, tiny, ["--no-header"]), (big_s, big, [])):
        made = subprocess.run([ecforge, "asm", str(source), "-o", str(binary), *options], capture_output=True,
                              text=True)
        if made.returncode != 0:
            return [f"ecforge asm {source.name} failed: {made.stderr}"]
    failures, page, sizes = size_page(args, "one_epoch", [str(tiny)])
    if sizes is None:
        return failures
    shown, counts, text = render(args, "one_epoch", page)
    if text is None:
        return failures + shown
    failures += shown + written_values("one_epoch", sizes, text)
    failures += seen("one_epoch", counts, {"flash bars": FLASH, "epoch bars": EPOCH}, [("RAM bars", RAM)])

    failures_apart, page, sizes = size_page(args, "apart", [str(big), str(tiny)])
    if sizes is None:
        return failures + failures_apart
    shown, counts, text = render(args, "apart", page)
    if text is None:
        return failures + failures_apart + shown
    failures += failures_apart + shown + written_values("apart", sizes, text)
    failures += seen("apart", counts, {"flash bars": FLASH, "epoch bars": EPOCH, "RAM bars": RAM})
    small = text.bars.get(f"tiny.bin: {sizes['blobs'][1]['flash_bytes']} bytes of flash", 0)
    if small < MIN_SMALL_BAR:
        failures.append(f"apart: the {sizes['blobs'][1]['flash_bytes']}-byte program's bar is {small} pixels wide")
    if not any("Logarithmic scale" in t for t in text.body):
        failures.append("apart: the page does not say that its axis is logarithmic")
    print(f"small programs: one epoch and apart; the small bar {small} pixels")
    return failures


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ecforge", required=True)
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--run-dir", type=pathlib.Path, required=True)
    parser.add_argument("--work-dir", type=pathlib.Path, required=True)
    parser.add_argument("networks", nargs="+")
    args = parser.parse_args(argv)
    args.work_dir.mkdir(parents=True, exist_ok=True)
    failures = []
    for net in args.networks:
        failures += check_network(args, net)
    failures += check_small_programs(args)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
