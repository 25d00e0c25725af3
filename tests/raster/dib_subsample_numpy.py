"""Every f-th pixel of every f-th stored row by numpy, as pixel values.

Arguments, repeated for every image: rows file, width, height, bits per
pixel, factor, output file.
The rows file holds the image's rows as stored (4-byte padded); the output
holds (height // f) x (width // f) pixels: one byte per pixel (the index)
for depths of 8 bits and fewer, else the pixel's bytes.
"""
import sys

import numpy as np



def subsample(rows_path, width, height, bits, factor, out_path):
    stride = (bits * width + 31) // 32 * 4
    rows = np.fromfile(rows_path, dtype=np.uint8).reshape(height, stride)
    if bits <= 8:
        per_byte = 8 // bits
        shifts = np.arange(per_byte - 1, -1, -1, dtype=np.uint8) * bits
        pixels = ((rows[:, :, None] >> shifts) & ((1 << bits) - 1)).reshape(height, stride * per_byte)[:, :width]
    else:
        pixels = rows[:, : width * bits // 8].reshape(height, width, bits // 8)
    ow, oh = width // factor, height // factor
    np.ascontiguousarray(pixels[::factor, ::factor][:oh, :ow]).tofile(out_path)


args = sys.argv[1:]
for at in range(0, len(args), 6):
    rows_path, width, height, bits, factor, out_path = args[at : at + 6]
    subsample(rows_path, int(width), int(height), int(bits), int(factor), out_path)
