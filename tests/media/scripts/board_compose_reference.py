#!/usr/bin/python3
"""The board composed over a photo, computed with Pillow from the published
rule, compared with the program's result pixel by pixel.

usage: board_compose_reference.py make FOLDER
       board_compose_reference.py check PHOTO BOARD RESULT X1 Y1 W H ALPHA

make writes the photo and the boards the test composes; check prints the
number of pixels of RESULT that differ from the reference, then the first
difference."""
import sys

import numpy
from PIL import Image


def make(folder):
    rng = numpy.random.default_rng(20261229)
    photo = rng.integers(0, 256, size=(90, 120, 3), dtype=numpy.uint8)
    Image.fromarray(photo, "RGB").save(f"{folder}/photo.png")
    board = rng.integers(0, 256, size=(30, 40, 3), dtype=numpy.uint8)
    board[0:6, :, :] = 255                      # pure white: never reaches the photo
    board[6:10, :, :] = (254, 255, 255)         # near white: does
    board[10:12, :, :] = (255, 255, 254)
    Image.fromarray(board, "RGB").save(f"{folder}/board24.png")
    alpha = rng.integers(0, 256, size=(30, 40, 1), dtype=numpy.uint8)
    alpha[12:14, :, 0] = 255
    alpha[14:16, :, 0] = 0
    Image.fromarray(numpy.concatenate([board, alpha], axis=2), "RGBA").save(f"{folder}/board32.png")
    Image.fromarray(board, "RGB").convert("L").save(f"{folder}/board8.png")


def reference(photo, board, x1, y1, w, h, alpha):
    """The Part's rule: the board scaled to w x h by nearest sampling of its
    bottom-up rows and its columns, white skipped, the opacity 255 or the
    board's alpha, times alpha / 255 unless alpha is 0 or 255, copied when
    opaque, else ((255 - a) * photo + a * board) / 255 per channel."""
    out = photo.copy()
    bh, bw = board.shape[0], board.shape[1]
    ph, pw = photo.shape[0], photo.shape[1]
    o = alpha & 0xFF
    for r in range(h):
        i = h - 1 - r                              # memory row of the scaled board (bottom-up)
        t = int(bh / h * i)                        # memory row of the board it samples
        source_row = bh - 1 - t
        ty = y1 + r
        if ty < 0 or ty >= ph:
            continue
        for c in range(w):
            tx = x1 + c
            if tx < 0 or tx >= pw:
                continue
            s = board[source_row, bw * c // w]
            if s[0] == 255 and s[1] == 255 and s[2] == 255:
                continue
            a = int(s[3]) if board.shape[2] == 4 else 255
            if 1 <= o <= 254:
                a = a * o // 255
            if a == 255:
                out[ty, tx] = s[:3]
            elif a > 0:
                p = photo[ty, tx].astype(int)
                out[ty, tx] = ((255 - a) * p + a * s[:3].astype(int)) // 255
    return out


def check(photo_path, board_path, result_path, x1, y1, w, h, alpha):
    photo = numpy.asarray(Image.open(photo_path).convert("RGB"))
    board_image = Image.open(board_path)
    result = numpy.asarray(Image.open(result_path).convert("RGB"))
    if board_image.mode in ("RGB", "RGBA"):
        expected = reference(photo, numpy.asarray(board_image), x1, y1, w, h, alpha)
    else:
        expected = photo                            # a board of 8 bits is not blended
    if result.shape != expected.shape:
        print(-1, "size", result.shape, expected.shape)
        return
    differ = numpy.argwhere(numpy.any(result != expected, axis=2))
    if len(differ) == 0:
        print(0)
        return
    y, x = differ[0]
    print(len(differ), f"at {x},{y}: {list(result[y, x])} instead of {list(expected[y, x])}")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        check(sys.argv[2], sys.argv[3], sys.argv[4], *map(int, sys.argv[5:10]))
