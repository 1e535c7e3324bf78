#!/usr/bin/env python3
"""Prints the version resource of a Windows file, as llvm-readobj shows it.

Usage: version_resource.py LLVM-READOBJ FILE

One line a value: FixedFileVersion=a.b.c.d and FixedProductVersion=a.b.c.d
from the fixed part, then Name=text for each string of each string table.
Exits 1 when the file has no version resource.
"""
import re
import struct
import subprocess
import sys


def resource_bytes(listing):
    """The bytes of the first VERSIONINFO resource in `llvm-readobj --coff-resources` output."""
    lines = listing.splitlines()
    start = next((i for i, line in enumerate(lines) if "Type: VERSIONINFO" in line), None)
    if start is None:
        return None
    data = bytearray()
    inside = False
    for line in lines[start:]:
        if re.match(r"\s*Data \($", line):
            inside = True
        elif inside and line.strip() == ")":
            return bytes(data)
        elif inside:
            # "0010: 52005300 49004F00 ...  |R.S.I.O.N._.|": bytes in file order.
            hex_part = line.split(":", 1)[1].split("|", 1)[0]
            data += bytes.fromhex("".join(hex_part.split()))
    return None


def align(offset):
    return (offset + 3) & ~3


def read_node(data, offset):
    """One block of the resource: (key, value, children); text values decoded."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_start = offset + 6
    key_end = key_start
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    position = align(key_end + 2)
    if is_text:
        value = data[position:position + 2 * value_length].decode("utf-16-le").rstrip("\0")
        position += 2 * value_length
    else:
        value = data[position:position + value_length]
        position += value_length
    children = []
    position = align(position)
    while position < end:
        child, position = read_node(data, position)
        children.append(child)
        position = align(position)
    return (key, value, children), end


def version_text(high, low):
    return "%d.%d.%d.%d" % (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)


def main():
    readobj, path = sys.argv[1:3]
    listing = subprocess.run([readobj, "--coff-resources", path], check=True,
                             capture_output=True, text=True).stdout
    data = resource_bytes(listing)
    if data is None:
        print("%s: no version resource" % path, file=sys.stderr)
        return 1
    (key, fixed, children), _ = read_node(data, 0)
    signature, _, file_high, file_low, product_high, product_low = struct.unpack_from("<6I", fixed)
    if key != "VS_VERSION_INFO" or signature != 0xFEEF04BD:
        print("%s: the version resource has no fixed part" % path, file=sys.stderr)
        return 1
    print("FixedFileVersion=" + version_text(file_high, file_low))
    print("FixedProductVersion=" + version_text(product_high, product_low))
    for name, _, tables in children:
        if name != "StringFileInfo":
            continue
        for _, _, strings in tables:
            for string_name, text, _ in strings:
                print("%s=%s" % (string_name, text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
