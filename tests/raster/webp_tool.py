# WebP files through Pillow's libwebp binding, for the WebP tests:
#   make <raw> <width> <height> <RGB|RGBA> <out.webp>  writes the raw rows
#       (from the top) as a lossless WebP;
#   dump <in.webp>  prints "<width> <height> <mode>" and then the RGBA bytes
#       of the decoded picture, rows from the top, as one hex line.
import sys
from PIL import Image

if sys.argv[1] == 'make':
    raw = open(sys.argv[2], 'rb').read()
    size = (int(sys.argv[3]), int(sys.argv[4]))
    Image.frombytes(sys.argv[5], size, raw).save(sys.argv[6], 'WEBP', lossless=True, quality=100, exact=True)
elif sys.argv[1] == 'dump':
    image = Image.open(sys.argv[2])
    image.load()
    print(image.size[0], image.size[1], image.mode)
    print(image.convert('RGBA').tobytes().hex())
