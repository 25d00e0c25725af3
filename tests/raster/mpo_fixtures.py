# Multi-picture JPEG files in the camera form, made with Pillow in the folder
# argv[1]: every picture starts with its Exif APP1 segment right after the
# start of image, the first carries the MP index (APP2 "MPF") that Pillow's
# reader checks. Beside each NAME.mpo Pillow's own reading of its pictures
# (NAME.N.rgb: red, green, blue bytes from the top row down) and NAME.txt
# with the pictures' sizes as "W H" lines. Each picture is read from its own
# bytes (Pillow's MPO reader gives every frame the first frame's size).
import io, struct, sys
from PIL import Image

folder = sys.argv[1]


def picture(w, h, seed):
    image = Image.new('RGB', (w, h))
    image.putdata([((x * 9 + seed * 70) & 255, (y * 20 + seed * 40) & 255, (seed * 90 + 30) & 255)
                   for y in range(h) for x in range(w)])
    return image


def camera_jpeg(image):
    exif = Image.Exif()
    exif[0x010F] = 'Velunor test'
    out = io.BytesIO()
    image.save(out, 'JPEG', quality=95, exif=exif)
    data = out.getvalue()
    assert data[2:4] == b'\xff\xe0'  # Pillow's JFIF segment goes, Exif comes first
    length = struct.unpack('>H', data[4:6])[0]
    data = data[:2] + data[4 + length:]
    assert data[:4] == b'\xff\xd8\xff\xe1'
    return data


def mpf_segment(count, sizes, header_at):
    # TIFF header, one IFD of three entries (version, count, entries), the entries.
    entries_at = 8 + 2 + 3 * 12 + 4
    ifd = struct.pack('<2sHI', b'II', 42, 8) + struct.pack('<H', 3)
    ifd += struct.pack('<HHI4s', 0xB000, 7, 4, b'0100')
    ifd += struct.pack('<HHII', 0xB001, 4, 1, count)
    ifd += struct.pack('<HHII', 0xB002, 7, 16 * count, entries_at) + struct.pack('<I', 0)
    offset = 0
    for i, size in enumerate(sizes):
        ifd += struct.pack('<IIIHH', 0x030000 if i == 0 else 0, size, 0 if i == 0 else offset - header_at, 0, 0)
        offset += size
    body = b'MPF\0' + ifd
    return b'\xff\xe2' + struct.pack('>H', 2 + len(body)) + body


def write_mpo(name, pictures, tail=b''):
    jpegs = [camera_jpeg(p) for p in pictures]
    first = jpegs[0]
    app1_end = 4 + struct.unpack('>H', first[4:6])[0]
    segment_length = len(mpf_segment(len(jpegs), [0] * len(jpegs), 0))
    sizes = [len(first) + segment_length] + [len(j) for j in jpegs[1:]]
    header_at = app1_end + 8  # marker, length and "MPF\0" before the TIFF header
    jpegs[0] = first[:app1_end] + mpf_segment(len(jpegs), sizes, header_at) + first[app1_end:]
    path = folder + '/' + name + '.mpo'
    open(path, 'wb').write(b''.join(jpegs) + tail)
    read = Image.open(path)
    assert read.format == 'MPO' and read.n_frames == len(pictures), (name, read.format)
    with open(folder + '/' + name + '.txt', 'w') as sizes_out:
        for n, jpeg in enumerate(jpegs):
            frame = Image.open(io.BytesIO(jpeg)).convert('RGB')
            open('%s/%s.%d.rgb' % (folder, name, n), 'wb').write(frame.tobytes())
            sizes_out.write('%d %d\n' % frame.size)


write_mpo('pair', [picture(24, 10, 0), picture(24, 10, 1)])
write_mpo('widths', [picture(24, 10, 0), picture(16, 10, 1), picture(24, 12, 2), picture(8, 10, 3)])
write_mpo('four', [picture(20, 8, 0), picture(20, 8, 1), picture(20, 8, 2), picture(20, 8, 3)])
write_mpo('widest', [picture(16, 8, 0), picture(30, 8, 1), picture(16, 8, 2)])
# A picture that starts like one and breaks off: the search goes on past it.
write_mpo('cut', [picture(24, 10, 0), picture(24, 10, 1)], tail=b'\xff\xd8\xff\xe1\x00\x10Exif\x00\x00garbage')
open(folder + '/none.mpo', 'wb').write(b'\xff\xd8\xff\xe1\x00\x08Exif' + b'\x00' * 300 + b'\xff\xd8\xff\xe1')
