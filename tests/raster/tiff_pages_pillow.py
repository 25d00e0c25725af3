# Pillow's side of the TIFF page tests.
#   make FOLDER: writes the source pictures rgb.tif, grey.tif, pal.tif and
#     bw.tif (uncompressed strips) that tiffcp and gdal_translate rework.
#   dump PATH PAGE OUT: decodes page PAGE (0 the first) and writes its pixels
#     to OUT, rows from the top: float32 samples for float pages, else RGBA
#     bytes; prints "MODE WIDTH HEIGHT".
import sys
from PIL import Image

if sys.argv[1] == 'make':
    folder = sys.argv[2]
    w, h = 70, 45
    rgb = Image.new('RGB', (w, h))
    rgb.putdata([((x * 7 + y) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255) for y in range(h) for x in range(w)])
    rgb.save(folder + '/rgb.tif')
    grey = Image.new('L', (w, h))
    grey.putdata([(x * 3 + y * 2) & 255 for y in range(h) for x in range(w)])
    grey.save(folder + '/grey.tif')
    rgb.quantize(colors=200).save(folder + '/pal.tif')
    grey.point(lambda v: 255 if v > 100 else 0).convert('1').save(folder + '/bw.tif')
else:
    image = Image.open(sys.argv[2])
    image.seek(int(sys.argv[3]))
    mode = image.mode
    if mode == 'F':
        data = image.tobytes('raw', 'F;32F')
    else:
        data = image.convert('RGBA').tobytes()
    open(sys.argv[4], 'wb').write(data)
    print(mode, image.size[0], image.size[1])
