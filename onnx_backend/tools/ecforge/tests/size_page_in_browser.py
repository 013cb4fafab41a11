#!/usr/bin/env python3
"""Opens the `ecforge size --html` page of each network's blob header in headless Chromium: the page must
load without console messages, fetch nothing, and show its charts (their bar colours on the screenshot)."""

import argparse
import json
import pathlib
import re
import struct
import subprocess
import sys
import zlib

# The bar colours of the page (size_page.h).
FLASH = (0x2F, 0x6D, 0xB5)
RAM = (0xD9, 0x82, 0x2B)
EPOCH = (0x3C, 0x9A, 0x5F)
# A chart is drawn when this many pixels of its colour are on the screenshot: more than twice the
# 12x12 key of the legend.
MIN_PIXELS = 400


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


def check_network(args, net):
    header = args.run_dir / net / f"{net}_ecblobs.h"
    page = args.work_dir / f"{net}_sizes.html"
    shot = args.work_dir / f"{net}_sizes.png"
    size = subprocess.run([args.ecforge, "size", str(header), "--html", str(page), "--json"],
                          capture_output=True, text=True)
    if size.returncode != 0:
        return [f"{net}: ecforge size failed (exit {size.returncode}): {size.stderr}"]
    ram_bytes = json.loads(size.stdout)["total"]["ram_bytes"]
    html = page.read_text()
    failures = []
    for pattern in (r"https?:", r"<script", r"<link", r"\ssrc=", r"@import", r"url\("):
        if re.search(pattern, html, re.IGNORECASE):
            failures.append(f"{net}: the page is not self-contained: it holds {pattern}")
    browser = subprocess.run([args.chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                              "--enable-logging=stderr", "--v=0", f"--user-data-dir={args.work_dir / 'profile'}",
                              "--window-size=1280,2400", f"--screenshot={shot}", page.resolve().as_uri()],
                             capture_output=True, text=True, timeout=120)
    if browser.returncode != 0 or not shot.is_file():
        return failures + [f"{net}: chromium took no screenshot (exit {browser.returncode}): {browser.stderr}"]
    console = [line for line in browser.stderr.splitlines() if "CONSOLE" in line]
    if console:
        failures.append(f"{net}: the page wrote to the console:\n" + "\n".join(console))
    counts = count_colours(shot, [FLASH, RAM, EPOCH])
    wanted = {"flash bars": FLASH, "epoch bars": EPOCH}
    if ram_bytes > 0:
        wanted["RAM bars"] = RAM
    for what, colour in wanted.items():
        if counts[colour] < MIN_PIXELS:
            failures.append(f"{net}: the screenshot shows no {what} ({counts[colour]} pixels of #%02x%02x%02x)"
                            % colour)
    print(f"{net}: page {page.stat().st_size} bytes; pixels flash {counts[FLASH]}, RAM {counts[RAM]}, "
          f"epochs {counts[EPOCH]}")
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
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
