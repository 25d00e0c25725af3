#!/usr/bin/env python3
"""Point-cloud index and point files, written from the layout tables of the
format, for the point-cloud tests: point_cloud_files.py OUT_DIR

Writes the cases into OUT_DIR and a manifest OUT_DIR/cases.txt, one line a
case: the index file's name, the expected load result (1, 0, -1 or 'any'),
then key=value facts of the loaded layer:
  main=0|1      a main quadtree
  subs=N        number of sub-clouds kept
  title=TEXT    the layer's title
  points=N      points a rectangle over the whole cloud delivers
  red=N         the sum of their red bytes
  type=N        the coordinate-type byte of the layer's coordinate system
  roots=V,R,F   the first sub-cloud's root value, real value and flag value
  bounds=...    the six cloud bounds
"""
import os
import random
import struct
import sys

KIND_POINT_CLOUD = 22
HEAD_SIZE = 96
HEADER_IMAGE = 96 + 32 * 24  # head and directory, no blocks
LAYER_RECORD = 1096
NODE_RECORD = 76
SUB_RECORD = 304
POINT_RECORD = 32


def block_header(kind=KIND_POINT_CLOUD, version=1792):
    head = struct.pack('<iiiiI', HEAD_SIZE, kind, version, 32, HEADER_IMAGE) + bytes(76)
    image = head + bytes(32 * 24)
    checksum = sum(b & 0xE7 for b in image)
    return image + struct.pack('<Q', checksum)


def entry(count=0, length=0, offset=0):
    return struct.pack('<iiqq', count, 0, length, offset)


def counted_text(text):
    data = text.encode('utf-16-le')
    return struct.pack('<i', len(data) // 2) + data


def coord_block(kind_byte):
    block = bytearray(692)
    block[0] = kind_byte  # coordinate type
    block[1] = 1          # datum
    struct.pack_into('<i', block, 120, 9)  # plane zone
    return bytes(block)


def point_record(x, y, z, r, g, b):
    return struct.pack('<ddd2sBBB3s', x, y, z, b'\x07\x08', r, g, b, b'\x09\x0a\x0b')


class Tree:
    """A quadtree in pre-order: nodes (level, bounds, points or children)."""

    def __init__(self, bounds, level=0):
        self.bounds = bounds
        self.level = level
        self.children = []
        self.points = []

    def split(self):
        x0, y0, x1, y1, z0, z1 = self.bounds
        mx, my = x0 + (x1 - x0) / 2, y0 + (y1 - y0) / 2
        boxes = [(x0, y0, mx, my), (x0, my, mx, y1), (mx, y0, x1, my), (mx, my, x1, y1)]
        self.children = [Tree((a, b, c, d, z0, z1), self.level + 1) for a, b, c, d in boxes]
        return self.children

    def records(self, point_file, overrides=None):
        """The node records of the subtree; the leaves' points go to point_file."""
        out = bytearray()
        overrides = overrides or {}
        for node in self.walk():
            marker, level = 1, node.level
            count = 0 if node.children else len(node.points)
            offset = 0
            if not node.children:
                offset = len(point_file)
                for p in node.points:
                    point_file += point_record(*p)
            fix = overrides.get(id(node), {})
            marker = fix.get('marker', marker)
            level = fix.get('level', level)
            count = fix.get('count', count)
            offset = fix.get('offset', offset)
            flag = fix.get('children', 1 if node.children else 0)
            out += struct.pack('<ii6diB3xiq', marker, level, *node.bounds, count, flag, 0, offset)
        return bytes(out)

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()


def sample_tree(rng, bounds, depth_split=True, n=40):
    tree = Tree(bounds)
    leaves = tree.split() if depth_split else [tree]
    if depth_split:
        leaves = leaves[:3] + leaves[3].split()
    for leaf in leaves:
        x0, y0, x1, y1, z0, z1 = leaf.bounds
        for _ in range(n):
            leaf.points.append((rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(z0, z1),
                                rng.randrange(256), rng.randrange(256), rng.randrange(256)))
    return tree


def index_file(title='', coord=None, main=None, subs=(), version=1792, kind=KIND_POINT_CLOUD,
               record_size=LAYER_RECORD, bounds=(0, 0, 100, 100, 0, 10), root_value=0,
               main_count=1, sub_count=None, overrides=None, title_count=None):
    """The index file and the point file of a layer."""
    header = block_header(kind, version)
    base_after = len(header) + LAYER_RECORD
    body = bytearray()
    points = bytearray()
    entries = [entry() for _ in range(32)]
    if title:
        text = counted_text(title)
        count = len(title) if title_count is None else title_count
        entries[0] = entry(count, len(text), base_after + len(body))
        body += text
    if coord is not None:
        entries[1] = entry(1, len(coord), base_after + len(body))
        body += coord
    if main is not None:
        at = base_after + len(body)
        body += main.records(points, overrides)
        entries[2] = entry(main_count, 0, at)
    if subs:
        # The records first, their trees after them.
        table_at = base_after + len(body)
        trees = bytearray()
        table = bytearray()
        trees_at = table_at + SUB_RECORD * len(subs)
        for value, real, flag, tree in subs:
            node_at = trees_at + len(trees)
            trees += tree.records(points, overrides)
            record = bytearray(SUB_RECORD)
            struct.pack_into('<iiqd', record, 0, 0, flag, value, real)
            struct.pack_into('<q', record, 296, node_at)
            table += record
        body += table + trees
        entries[3] = entry(len(subs) if sub_count is None else sub_count, SUB_RECORD * len(subs), table_at)
    record = bytearray(LAYER_RECORD)
    struct.pack_into('<i', record, 0, record_size)
    struct.pack_into('<q', record, 16, root_value)
    struct.pack_into('<6d', record, 24, *bounds)
    record[328:328 + 768] = b''.join(entries)
    return header + bytes(record) + bytes(body), bytes(points)


def total(tree):
    pts = [p for node in tree.walk() for p in node.points]
    return len(pts), sum(p[3] for p in pts)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(97)
    lines = []

    def case(name, files, expected, **facts):
        index, points = files
        with open(os.path.join(out, name), 'wb') as f:
            f.write(index)
        if points is not None:
            with open(os.path.join(out, name + '.cps'), 'wb') as f:
                f.write(points)
        lines.append(' '.join([name, str(expected)] + ['%s=%s' % kv for kv in facts.items()]))

    bounds = (0.0, 0.0, 100.0, 100.0, 0.0, 10.0)
    tree = sample_tree(rng, bounds)
    n, red = total(tree)
    main_files = index_file('点群地上', coord_block(2), tree, bounds=bounds, root_value=77)
    case('main.pcl', main_files, 1, main=1, subs=0, title='点群地上', points=n, red=red, type=2,
         bounds=','.join('%g' % b for b in bounds))
    # The index's own extension stays in the point file's name.
    case('a.bin', main_files, 1, main=1, points=n)
    case('b.bin', (main_files[0], None), -1)
    with open(os.path.join(out, 'b.cps'), 'wb') as f:
        f.write(main_files[1])
    subs = [(11, 2.5, 3, sample_tree(rng, bounds, False, 10)), (12, -1.0, 1, sample_tree(rng, bounds, True, 5))]
    case('subclouds.pcl', index_file('sub', coord_block(2), tree, subs, bounds=bounds), 1, main=1, subs=2,
         points=n, roots='11,2.5,3')
    case('v1791.pcl', index_file('', None, tree, version=1791), 0)
    case('v1792.pcl', index_file('', None, tree, version=1792), 1, main=1, type=1)
    case('v1800.pcl', index_file('', None, tree, version=1800), 1, main=1)
    case('kind21.pcl', index_file('', None, tree, kind=21), 0)
    case('record1095.pcl', index_file('', None, tree, record_size=1095), 0)
    case('no-main.pcl', index_file('空', None, tree, main_count=0), 1, main=0, subs=0, title='空')
    case('coord600.pcl', index_file('', coord_block(2)[:600], tree), 1, main=1, type=1)
    case('coord692.pcl', index_file('', coord_block(3), tree), 1, main=1, type=3)
    case('untitled.pcl', index_file('名前', None, tree, title_count=0), 1, title='')
    # A root whose record fails rejects the file; a failing sub-cloud root
    # drops itself and those after it.
    case('bad-root.pcl', index_file('', None, tree, overrides={id(tree): {'marker': 2}}), 0)
    second = sample_tree(rng, bounds, False, 3)
    third = sample_tree(rng, bounds, False, 3)
    case('bad-sub.pcl', index_file('', None, tree, [(1, 0, 1, subs[0][3]), (2, 0, 1, second), (3, 0, 1, third)],
                                   overrides={id(second): {'marker': 0}}), 1, main=1, subs=1)
    # Damaged trees: a level out of place, a child level past the split
    # limit, a leaf block outside the point file, a negative count.
    case('root-level.pcl', index_file('', None, tree, overrides={id(tree): {'level': 1}}), 0)
    deep = Tree(bounds)
    node = deep
    for _ in range(9):
        node = node.split()[0]
    case('too-deep.pcl', index_file('', None, deep), 1, main=1)
    leaf = tree.children[0]
    case('leaf-outside.pcl', index_file('', None, tree, overrides={id(leaf): {'offset': 1 << 40}}), 1, main=1,
         points=n - len(leaf.points))
    single = sample_tree(rng, bounds, False, 4)
    case('root-outside.pcl', index_file('', None, single, overrides={id(single): {'count': 1 << 30}}), 0)
    case('root-negative.pcl', index_file('', None, single, overrides={id(single): {'count': -5}}), 0)
    # Children announced without records: the four children fail, the root stands.
    case('children-missing.pcl', index_file('', None, single, overrides={id(single): {'children': 1}}), 1, main=1,
         points=0)
    case('sub-count-huge.pcl', index_file('', None, tree, subs[:1], sub_count=0x7FFFFFFF), 1, main=1, subs=1)
    case('title-huge.pcl', index_file('長い題', None, tree, title_count=0x7FFFFFFF), 1, main=1)
    # Files that cannot be opened.
    case('no-points.pcl', (main_files[0], None), -1)
    lines.append('missing.pcl -1')

    # Cut files: every cut in the header, the layer record and the root
    # record rejects; cuts further on leave the root standing.
    index, points = main_files
    head_end = len(block_header()) + LAYER_RECORD
    for cut in [0, 10, 95, 871, 872, 900, head_end - 1]:
        case('cut-%d.pcl' % cut, (index[:cut], points), 0)
    tree_at = struct.unpack_from('<q', index, len(block_header()) + 328 + 2 * 24 + 16)[0]
    case('cut-root.pcl', (index[:tree_at + 40], points), 0)
    for cut in [tree_at + NODE_RECORD, tree_at + 3 * NODE_RECORD + 7, len(index) - 1]:
        case('cut-%d.pcl' % cut, (index[:cut], points), 1, main=1)
    case('points-cut.pcl', (index, points[:len(points) // 2]), 1, main=1)

    # Fuzzed files: random bytes changed, bytes cut and runs inserted.
    frng = random.Random(1792)
    sub_index, sub_points = index_file('sub', coord_block(2), tree, subs, bounds=bounds)
    for i in range(150):
        source, pts = (index, points) if i % 2 == 0 else (sub_index, sub_points)
        data = bytearray(source)
        start = len(block_header()) if i % 5 else 0
        for _ in range(frng.randint(1, 12)):
            at = frng.randrange(start, len(data))
            choice = frng.random()
            if choice < 0.6:
                data[at] = frng.randrange(256)
            elif choice < 0.8:
                struct.pack_into('<i', data, min(at, len(data) - 4), frng.choice([-1, 0, 1, 2, 9, 0x7FFFFFFF, -0x80000000]))
            else:
                del data[at:at + frng.randint(1, 80)]
        p = bytearray(pts)
        if i % 3 == 0:
            p = p[:frng.randrange(len(p) + 1)]
        case('fuzz-%03d.pcl' % i, (bytes(data), bytes(p)), 'any')

    with open(os.path.join(out, 'cases.txt'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
