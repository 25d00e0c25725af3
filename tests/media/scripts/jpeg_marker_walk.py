#!/usr/bin/python3
"""An independent reading of a JPEG's markers, for the check-value tests.

usage: jpeg_marker_walk.py scan FILE     the bytes from the first start of
                                         scan (FFDA) to the first FFD9 after
                                         it, written to standard output
       jpeg_marker_walk.py markers FILE  the markers before the first scan,
                                         one a line as "FFxx offset length"
       jpeg_marker_walk.py pixels A B    "same" when both decode to the same
                                         pixels"""
import sys


def markers(data):
    at = 2
    out = []
    while at + 4 <= len(data):
        while data[at] == 0xFF and data[at + 1] == 0xFF:
            at += 1
        marker = data[at] << 8 | data[at + 1]
        length = data[at + 2] << 8 | data[at + 3]
        out.append((marker, at, length))
        if marker == 0xFFDA:
            break
        at += 2 + length
    return out


def main():
    if sys.argv[1] == "pixels":
        from PIL import Image
        a = Image.open(sys.argv[2]).convert("RGB").tobytes()
        b = Image.open(sys.argv[3]).convert("RGB").tobytes()
        print("same" if a == b else "different")
        return
    data = open(sys.argv[2], "rb").read()
    if sys.argv[1] == "scan":
        start = next(at for marker, at, _ in markers(data) if marker == 0xFFDA)
        end = data.index(b"\xff\xd9", start + 2) + 2
        sys.stdout.buffer.write(data[start:end])
    else:
        for marker, at, length in markers(data):
            print(f"{marker:04X} {at} {length}")


main()
