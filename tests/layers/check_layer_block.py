#!/usr/bin/env python3
"""Decodes a vector-layer block file from the published layout alone (block
header, 3104-byte head record with its 128-entry directory, the 1176-byte
geometry record with its record arrays and the list-data stream, the tables,
display, image, names, grid and state records) and prints what it holds,
one fact a line. Any inconsistency stops it with an assertion."""
import struct
import sys

ENTRY = struct.Struct('<iiqq')


def entries(data, at, count):
    return [ENTRY.unpack_from(data, at + 24 * i) for i in range(count)]


def counted(data, offset):
    n = struct.unpack_from('<i', data, offset)[0]
    return data[offset + 4:offset + 4 + 2 * n].decode('utf-16-le')


def text_entry(data, entry):
    count, _, length, offset = entry
    if length == 0:
        return ''
    assert length == 4 + 2 * count, entry
    assert struct.unpack_from('<i', data, offset)[0] == count
    return counted(data, offset)


def main(path):
    data = open(path, 'rb').read()
    head_size, kind, version = struct.unpack_from('<iii', data, 0)
    assert head_size == 96 and kind == 2 and version >= 1792, (head_size, kind, version)
    at = struct.unpack_from('<I', data, 16)[0] + 8  # header image and its checksum
    size, _object_id, reserved, aux, order, state_int = struct.unpack_from('<6i', data, at)
    assert size == 3104 and reserved == 0
    assert data[at + 25:at + 32] == bytes(7)
    print('aux', aux, 'order', order, 'state', state_int, data[at + 24])
    head = entries(data, at + 32, 128)
    for i in (16, 18) + tuple(range(20, 128)):
        assert head[i] == (0, 0, 0, 0), (i, head[i])
    print('title', text_entry(data, head[0]))

    count, _, length, g = head[1]
    assert (count, length) == (1, 1176)
    assert struct.unpack_from('<i', data, g)[0] == 1176
    pol_type, cpos, mark, option = data[g + 696:g + 700]
    assert mark == 1
    fill = struct.unpack_from('<i', data, g + 700)[0]
    print('options', pol_type, cpos, option, fill, *data[g + 704:g + 708])
    list_offset, list_length = struct.unpack_from('<qq', data, g + 712)
    arrays = entries(data, g + 728, 16)
    assert data[g + 1112:g + 1176] == bytes(64)
    sizes = [40, 88, 80, 36, 76, 32, 32, 32, 32]
    records = []
    for i, record_size in enumerate(sizes):
        count, reserved, length, offset = arrays[i]
        assert reserved == 0
        if count <= 0:
            assert arrays[i] == (0, 0, 0, 0), (i, arrays[i])
            records.append([])
            continue
        assert length == (count + 1) * record_size, (i, arrays[i])
        records.append([data[offset + record_size * n:offset + record_size * (n + 1)]
                        for n in range(count + 1)])
    print('counts', *[arrays[i][0] for i in range(9)])

    # The list stream, in the order nodes, arcs, polygons, unions.
    cursor = list_offset

    def take(n, size):
        nonlocal cursor
        chunk = data[cursor:cursor + n * size]
        assert len(chunk) == n * size
        cursor += n * size
        return chunk

    for n, rec in enumerate(records[0]):
        valid, count = rec[0], struct.unpack_from('<i', rec, 12)[0]
        if n == 0 or valid != 1:
            continue
        arcs = struct.unpack('<%di' % max(count, 0), take(max(count, 0), 4))
        print('node', n, 'xyz', *struct.unpack_from('<3d', rec, 16), 'arcs', *arcs)
    for n, rec in enumerate(records[1]):
        valid = rec[0]
        n1, n2, ra, la, points = struct.unpack_from('<5i', rec, 12)
        if n == 0 or valid != 1:
            continue
        xyz = struct.unpack('<%dd' % (3 * max(points, 0)), take(max(points, 0), 24))
        print('arc', n, 'nodes', n1, n2, 'sides', ra, la, 'xyz', *xyz)
    for n, rec in enumerate(records[2]):
        valid = rec[0]
        parent, boundaries, children = struct.unpack_from('<3i', rec, 12)
        if n != 0 and valid != 1:
            continue
        pba = struct.unpack('<%di' % max(boundaries, 0), take(max(boundaries, 0), 4)) if n else ()
        pch = struct.unpack('<%di' % max(children, 0), take(max(children, 0), 4))
        print('polygon', n, 'parent', parent, 'pba', *pba, 'pch', *pch)
    for n, rec in enumerate(records[3]):
        if n and rec[0] == 1:
            print('point', n, 'xyz', *struct.unpack_from('<3d', rec, 12))
    for n, rec in enumerate(records[4]):
        if n and rec[0] == 1:
            print('normal', n, rec[1], 'p', *struct.unpack_from('<7d', rec, 12))
    for slot in range(4):
        for n, rec in enumerate(records[5 + slot]):
            pilot, members = struct.unpack_from('<i', rec, 12)[0], struct.unpack_from('<i', rec, 28)[0]
            if n == 0 or rec[0] != 1:
                continue
            listed = struct.unpack('<%di' % max(members, 0), take(max(members, 0), 4))
            print('union', slot, n, 'pilot', pilot, 'members', *listed)
    assert cursor == list_offset + list_length, (cursor, list_offset, list_length)

    if head[2][2]:
        count, _, length, t = head[2]
        assert (count, length) == (5, 468) and struct.unpack_from('<i', data, t)[0] == 468
        for slot, (count, _, length, offset) in enumerate(entries(data, t + 20, 16)[:5]):
            table_kind = struct.unpack_from('<i', data, offset + 4)[0]
            assert table_kind == 3
            print('table', slot, 'records', count, 'fixed', data[t + 4 + slot])
    count, _, length, d = head[3]
    assert (count, length) == (5, 1840)
    assert all(struct.unpack_from('<i', data, d + 184 * i)[0] == 184 for i in range(10))
    if head[4][2]:
        count, _, length, m = head[4]
        assert (count, length) == (1, 176) and struct.unpack_from('<i', data, m)[0] == 176
        print('image settings', ENTRY.unpack_from(data, m + 16)[0])
    count, _, length, r = head[5]
    assert (count, length) == (5, 464) and struct.unpack_from('<i', data, r)[0] == 464
    print('names', *[text_entry(data, e) for e in entries(data, r + 16, 5)])
    print('path', text_entry(data, head[6]))
    print('memo', text_entry(data, head[7]))
    count, _, length, s = head[8]
    assert (count, length) == (1, 12)
    print('scale', *struct.unpack_from('<iff', data, s))
    if head[15][0]:
        count, _, length, q = head[15]
        assert (count, length) == (1, 176) and struct.unpack_from('<i', data, q)[0] == 176
        columns, rows, cells = struct.unpack_from('<3i', data, q + 4)
        print('grid', columns, rows, *struct.unpack_from('<%di' % (2 * cells), data, q + 176))
    if head[19][0]:
        count, _, length, z = head[19]
        assert (count, length) == (1, 352) and struct.unpack_from('<i', data, z)[0] == 352
        print('state record', struct.unpack_from('<i', data, z + 4)[0])


if __name__ == '__main__':
    main(sys.argv[1])
