# Fixtures and Pillow's view for the JPEG and PNG codec tests.
#   png PATH W H DEPTH TYPE [TRNS_HEX]: a PNG made by hand (zlib and struct),
#     sample c of pixel (x, y) = (x * 31 + y * 17 + c * 7) * 257 (16 bits)
#     or its low byte (8 bits); TRNS_HEX the tRNS chunk's bytes.
#   jpeg PATH MODE: a 40 x 30 JPEG of Pillow's in mode RGB, L or CMYK.
#   dump PATH OUT: Pillow's decoded bytes to OUT; prints MODE W H and the
#     JFIF density (x y, 0 0 without one).
import struct, sys, zlib


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)


def sample(x, y, c, depth):
    v = ((x * 31 + y * 17 + c * 7) * 257) & 0xffff
    return v if depth == 16 else v & 0xff


if sys.argv[1] == 'png':
    path, w, h, depth, ctype = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[ctype]
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            for c in range(channels):
                v = sample(x, y, c, depth)
                raw += struct.pack('>H', v) if depth == 16 else bytes([v])
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, ctype, 0, 0, 0))
    if len(sys.argv) > 7:
        data += chunk(b'tRNS', bytes.fromhex(sys.argv[7]))
    data += chunk(b'IDAT', zlib.compress(bytes(raw))) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)
elif sys.argv[1] == 'jpeg':
    from PIL import Image
    mode = sys.argv[3]
    image = Image.new('RGB', (40, 30))
    image.putdata([((x * 6) & 255, (y * 8) & 255, ((x + y) * 3) & 255) for y in range(30) for x in range(40)])
    image.convert(mode).save(sys.argv[2], quality=92)
else:
    from PIL import Image
    image = Image.open(sys.argv[2])
    open(sys.argv[3], 'wb').write(image.tobytes())
    density = image.info.get('jfif_density', (0, 0))
    print(image.mode, image.size[0], image.size[1], density[0], density[1])
