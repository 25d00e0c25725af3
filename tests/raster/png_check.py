# Decodes a PNG file with zlib alone and prints what a test compares:
# "IHDR w h depth type", "PLTE hex", "tRNS hex", "pHYs x y unit", then one
# "ROW hex" line per row from the top after undoing the row filters.
import struct, sys, zlib

data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, out = 8, b'', []
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    pos += 12 + length
    if kind == b'IHDR':
        w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
        out.append('IHDR %d %d %d %d' % (w, h, depth, ctype))
    elif kind == b'PLTE':
        out.append('PLTE ' + body.hex())
    elif kind == b'tRNS':
        out.append('tRNS ' + body.hex())
    elif kind == b'pHYs':
        out.append('pHYs %d %d %d' % struct.unpack('>IIB', body))
    elif kind == b'IDAT':
        idat += body
raw = zlib.decompress(idat)
channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
bpp = max(1, channels * depth // 8)
stride = (w * channels * depth + 7) // 8
prev = bytearray(stride)
at = 0
for _ in range(h):
    f = raw[at]
    line = bytearray(raw[at + 1:at + 1 + stride])
    at += 1 + stride
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    out.append('ROW ' + line.hex())
    prev = line
print('\n'.join(out))
