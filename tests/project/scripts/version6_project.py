#!/usr/bin/env python3
"""Writes a project file of the version-6 layout from its layout tables, for
the reader's tests: the older block-file header (96-byte head, 32 entries of
16 bytes, the sixteen integers and the kind value, the checksum of the image
as the sum of every byte AND 0xE7), the 1056-byte project header with its 64
entries of 16 bytes, and the sections a description names. Member objects
come as files of their own binary form; the map bookmarks are laid out here
from the bookmark tables (list block, 128-byte records, counted texts).

Usage: version6_project.py DESCRIPTION.json OUTPUT
"""
import json
import struct
import sys


def text(value):
    """A text of the version-6 form: the character count, then UTF-16LE."""
    units = value.encode("utf-16-le")
    return struct.pack("<i", len(units) // 2) + units


def entry16(length, count, offset):
    return struct.pack("<iiq", length, count, offset)


def block_header():
    head = bytearray(96)
    directory = bytearray(32 * 16)
    blocks = struct.pack("<16i", *([0] * 16)) + bytes(8)
    directory[0:16] = entry16(64, 16, 608)
    directory[16:32] = entry16(8, 1, 672)
    image_length = 608 + len(blocks)
    struct.pack_into("<iiiiI", head, 0, 96, 1, 1538, 32, image_length)
    image = bytes(head) + bytes(directory) + blocks
    checksum = sum(b & 0xE7 for b in image)
    return image + struct.pack("<Q", checksum)


def bookmark_record(mark):
    """A 128-byte record and its two extra entries, then its title and the
    scale array, located from the record's start."""
    fixed = 128 + 2 * 16
    title = text(mark["title"])
    scales = struct.pack("<16d", mark.get("scale", 0.0), *([0.0] * 15))
    record = bytearray(fixed)
    struct.pack_into("<i", record, 0, 128)
    record[4] = mark.get("set", 1)
    record[5] = mark.get("selected", 0)
    record[6] = mark.get("value", 0)
    record[7] = 2
    struct.pack_into("<i", record, 8, mark.get("epsg", 0))
    struct.pack_into("<5d", record, 16, *mark["view"])
    struct.pack_into("<d", record, 56, mark.get("time", 0.0))
    record[64:80] = entry16(len(title), len(mark["title"]), fixed)
    record[144:160] = entry16(len(scales), 16, fixed + len(title))
    return bytes(record) + title + scales


def bookmark_list(marks, list_title, at):
    """The list block at `at` (from the base): 96 bytes, the records' offsets
    from the block, the records, then the list's title."""
    records = [bookmark_record(m) for m in marks]
    table_size = 4 * len(records)
    offsets, position = [], 96 + table_size
    for r in records:
        offsets.append(position)
        position += len(r)
    title = text(list_title)
    block = bytearray(96)
    struct.pack_into("<iii", block, 0, 96, len(records), 0)
    block[32:48] = entry16(len(title), len(list_title), at + position)
    out = bytes(block) + struct.pack("<%di" % len(offsets), *offsets) + b"".join(records) + title
    return out, len(records)


def main():
    description = json.load(open(sys.argv[1], encoding="utf-8"))
    out = bytearray(block_header())
    header_at = len(out)
    header = bytearray(1056)
    struct.pack_into("<iiii", header, 0, 1056, 0, description.get("serial", 0), 0)
    out += bytes(1056)

    def put(section, length, count, offset):
        header[32 + 16 * section:48 + 16 * section] = entry16(length, count, offset)

    def read(path):
        return open(path, "rb").read()

    title = description["title"]
    put(0, len(text(title)), len(title), len(out))
    out += text(title)

    # Section 1: the layer items (a 64-byte item record each, the layer
    # inline after it), the 64-byte section record, then the items' entries.
    items = []
    for layer in description["layers"]:
        items.append(len(out))
        record = bytearray(64)
        struct.pack_into("<ii", record, 0, 64, layer.get("status", 1))
        out += bytes(record) + read(layer["file"])
    section_at = len(out)
    record = bytearray(64)
    struct.pack_into("<iii", record, 0, 64, 0, len(items))
    out += bytes(record)
    for at in items:
        out += entry16(64, 1, at)
    put(1, len(out) - section_at, len(items), section_at)

    # One-piece sections: the object's bytes at the entry.
    for section, path in description.get("whole", {}).items():
        data = read(path)
        put(int(section), len(data), 1, len(out))
        out += data

    # Item sections: the items, then one 16-byte entry each.
    for section, paths in description.get("items", {}).items():
        at = []
        for path in paths:
            at.append(len(out))
            out += read(path)
        section_at = len(out)
        for a, path in zip(at, paths):
            out += entry16(len(read(path)), 1, a)
        put(int(section), len(out) - section_at, len(at), section_at)

    # Section 28: the 64-byte record (path length at 4, inline length at 8),
    # then the path text or the inline block.
    shapes = description.get("quickShapes")
    if shapes:
        record = bytearray(64)
        if "path" in shapes:
            stored = text(shapes["path"])
            struct.pack_into("<iii", record, 0, 64, len(stored), 0)
            tail = stored
        else:
            tail = read(shapes["file"])
            struct.pack_into("<iii", record, 0, 64, 0, len(tail))
        put(28, 64 + len(tail), 1, len(out))
        out += bytes(record) + tail

    # Section 36: the map bookmarks.
    marks = description.get("bookmarks")
    if marks:
        data, count = bookmark_list(marks, description.get("bookmarkTitle", ""), len(out))
        put(36, len(data), count, len(out))
        out += data

    out[header_at:header_at + 1056] = header
    open(sys.argv[2], "wb").write(out)


if __name__ == "__main__":
    main()
