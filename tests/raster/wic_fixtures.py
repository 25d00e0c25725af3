# Fixtures of the imaging-component tests, made by Pillow in the folder
# argv[1]: each NAME with NAME.rgb beside it, Pillow's own reading of the
# file as red, green, blue bytes from the top row down.
import sys
from PIL import Image

folder = sys.argv[1]
W, H = 23, 7


def colour(x, y):
    return ((x * 11) & 255, (y * 37) & 255, ((x + y) * 5) & 255)


rgb = Image.new('RGB', (W, H))
rgb.putdata([colour(x, y) for y in range(H) for x in range(W)])
rgba = rgb.copy()
rgba.putalpha(Image.new('L', (W, H), 200))
palette = rgb.quantize(colors=16)
two = rgb.convert('1')

made = {
    'rgb.png': (rgb, {'dpi': (96, 96)}),
    'rgba.png': (rgba, {}),
    'p16.png': (palette, {'bits': 4}),
    'p2.png': (two.convert('P'), {'bits': 1}),
    'grey.png': (rgb.convert('L'), {}),
    'deep.png': (rgb.convert('L').convert('I'), {}),
    'rgb.jpg': (rgb, {'quality': 95, 'dpi': (300, 300)}),
    'grey.jpg': (rgb.convert('L'), {}),
    'cmyk.jpg': (rgb.convert('CMYK'), {'quality': 100}),
    'rgb.tif': (rgb, {'dpi': (150, 150), 'compression': 'tiff_lzw'}),
    'p16.tif': (palette, {}),
    'grey.tif': (rgb.convert('L'), {}),
    'cmyk.tif': (rgb.convert('CMYK'), {}),
    'rgb.gif': (palette, {}),
    'rgb.bmp': (rgb, {}),
    'rgba.ico': (rgba, {'sizes': [(W, H)]}),
}
for name, (image, options) in made.items():
    path = folder + '/' + name
    image.save(path, **options)
    open(path + '.rgb', 'wb').write(Image.open(path).convert('RGB').tobytes())
# Two pages: the first is read.
rgb.save(folder + '/pages.tif', save_all=True, append_images=[rgb.convert('L').convert('RGB').resize((5, 5))])
open(folder + '/pages.tif.rgb', 'wb').write(rgb.tobytes())
