#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets from the test files and the example networks' outputs.

Usage: make_seeds.py <ecforge executable> <output corpus dir> <input files...>
Inputs are EC assembly files (.s) and blob headers (*_ecblobs.h); images above 8 KiB are skipped so
that the corpora stay small. Seeds are named by the hash of their bytes, so reruns add nothing twice.
"""
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import ec_format  # noqa: E402

MAX_SEED = 8192
EC = ec_format.load()


def save(corpus, target, data):
    if len(data) > MAX_SEED:
        return
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def header_images(path):
    """The byte images of the arrays that a blob header defines with initial values."""
    text = open(path, encoding="utf-8").read()
    for body in re.findall(r"uint64_t\s+\w+\s*\[\]\s*=\s*\{([^}]*)\}", text):
        words = [int(v, 16) for v in re.findall(r"0x([0-9a-f]{16})UL", body)]
        yield b"".join(struct.pack("<Q", w) for w in words)


def program_section(image):
    """Byte offset of the image's program section and its number of words (None when it has no size word)."""
    fields = list(struct.unpack_from(f"<{len(image) // EC['EC_FILE_ENTRY_SIZE']}I", image))
    start = ec_format.program_section_start(fields, EC)
    size_at = start + EC["EC_PROGRAM_SIZE_IDX"]
    return start * EC["EC_FILE_ENTRY_SIZE"], fields[size_at] if size_at < len(fields) else None


def trimmed(image):
    """An image as the file holds it: the C array pads the last 64-bit word with zeros."""
    offset, words = program_section(image)
    if offset == 0 or words is None:
        return image
    return image[: offset + (EC["EC_PROGRAM_WORDS_IDX"] + words) * EC["EC_FILE_ENTRY_SIZE"]]


def program_words(image):
    offset, words = program_section(image)
    start = offset + EC["EC_PROGRAM_WORDS_IDX"] * EC["EC_FILE_ENTRY_SIZE"]
    return image[start : start + (words or 0) * EC["EC_FILE_ENTRY_SIZE"]]


def add_image(corpus, image):
    save(corpus, "binary_file", image)
    # decode: no relocation and no debug entries, then the words.
    save(corpus, "decode", bytes(8) + program_words(image))
    # blob_loader: shape, room sizes, relocation choices, then the image.
    choices = bytes(range(1, 65))
    save(corpus, "blob_loader", bytes(9) + choices + image)
    save(corpus, "blob_loader", bytes([0x04]) + bytes(8) + choices + image)


def main():
    ecforge, corpus = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        for path in sys.argv[3:]:
            if path.endswith(".s"):
                data = open(path, "rb").read()
                save(corpus, "asm_text", data)
                out = os.path.join(tmp, "seed.bin")
                if subprocess.run([ecforge, "asm", path, "-o", out], capture_output=True).returncode == 0:
                    add_image(corpus, open(out, "rb").read())
            elif path.endswith("_ecblobs.h"):
                for image in header_images(path):
                    add_image(corpus, trimmed(image))
    for seed in (b"", b"\x00" * 16, bytes(range(256)), b"\x01\x02\x03\x04" * 40):
        save(corpus, "roundtrip", seed)


if __name__ == "__main__":
    main()
