#!/usr/bin/env python3
"""Decodes an attribute-table block file from the published layout alone
(container head, 1636-byte table header with its 64-entry directory, field
definition records, column blocks and null-flag blocks, the search-options
XML document and the named record lists) and prints one line per field:
name, type, and the values of records 0 to N as text; then the search
options and the record lists."""
import struct
import sys
import xml.etree.ElementTree as ET


def u16(data, offset, units):
    raw = data[offset:offset + 2 * units]
    text = raw.decode('utf-16-le')
    return text.split('\0', 1)[0]


def main(path):
    data = open(path, 'rb').read()
    head_size, kind, version = struct.unpack_from('<iii', data, 0)
    assert head_size == 96 and kind == 3 and version == 1792, (head_size, kind, version)
    image_length = struct.unpack_from('<I', data, 16)[0]
    table = image_length + 8  # the header image, then its 8-byte checksum
    assert struct.unpack_from('<i', data, table)[0] == 1636
    entries = [struct.unpack_from('<iiqq', data, table + 100 + 24 * i) for i in range(64)]
    count, _, length, offset = entries[0]
    title = data[offset + 4:offset + 4 + 2 * count].decode('utf-16-le')
    print('title', title)
    fields = []
    count, _, _, offset = entries[1]
    for i in range(count):
        sub = struct.unpack_from('<iiqq', data, offset + 24 * i)
        at = sub[3]
        assert struct.unpack_from('<i', data, at)[0] == 3076
        name = u16(data, at + 16, 256)
        ftype = struct.unpack_from('<i', data, at + 656)[0]
        calc_mode = data[at + 2792]
        flags = data[at + 2832]
        fields.append((name, ftype, calc_mode, flags))
    n = entries[2][0]
    print('records', n)
    col_offsets = struct.unpack_from('<%dq' % len(fields), data, entries[2][3])
    null_offsets = struct.unpack_from('<%dq' % len(fields), data, entries[21][3])
    null_at = entries[21][3] + 8 * len(fields)
    for index, (name, ftype, calc_mode, flags) in enumerate(fields):
        at = col_offsets[index]
        values = []
        if calc_mode in (1, 3):
            values = ['(calculated)']
        elif ftype in (0, 9):
            assert struct.unpack_from('<ii', data, at) == (64, 1)
            cells = struct.unpack_from('<i', data, at + 8)[0]
            pos = at + 64
            for _ in range(cells):
                units = struct.unpack_from('<H', data, pos)[0]
                values.append(data[pos + 2:pos + 2 + 2 * units].decode('utf-16-le'))
                pos += 2 + 2 * units
        elif ftype in (1, 2, 32):
            values = [str(v) for v in struct.unpack_from('<%di' % (n + 1), data, at)]
        elif ftype == 3:
            values = [str(v) for v in struct.unpack_from('<%dq' % (n + 1), data, at)]
        elif ftype in (4, 6, 10, 16, 23):
            values = ['%g' % v for v in struct.unpack_from('<%dd' % (n + 1), data, at)]
        elif ftype in (5, 14):
            values = [str(v) for v in data[at:at + n + 1]]
        nulls = ''
        if null_offsets[index]:
            nulls = ' nulls=' + ''.join(str(b) for b in data[null_at:null_at + n + 1])
            null_at += n + 1
        print('field %s type=%d%s: %s' % (name, ftype, nulls, '|'.join(values)))
    count, _, length, offset = entries[7]
    if count > 0:
        text = data[offset:offset + length]
        assert text.startswith(b'<?xml version="1.0" encoding="utf-8"?>'), text[:60]
        root = ET.fromstring(text)
        assert root.tag == 'DbSearchCore'
        options = root.find('Options').attrib
        print('search title=%s mode=%s' % (root.find('Title').text or '', options['Mode']))
        for key in root.findall('SKEY'):
            a = key.attrib
            print('  SKEY %s KeyCheck=%s Field=%s FieldName=%s Key=%s' %
                  (a['ID'], a['KeyCheck'], a['Field'], a['FieldName'], a['Key']))
    count, _, length, offset = entries[24]
    if count > 0:
        assert struct.unpack_from('<i', data, offset)[0] == 192
        total, lists, first = struct.unpack_from('<iiq', data, offset + 32)
        at = offset + first
        for _ in range(lists):
            assert struct.unpack_from('<i', data, at)[0] == 192
            name_len, name_count, name_off = struct.unpack_from('<iiq', data, at + 32)
            num_len, num_count, num_off = struct.unpack_from('<iiq', data, at + 48)
            units = struct.unpack_from('<i', data, at + name_off)[0]
            assert units == name_count
            name = data[at + name_off + 4:at + name_off + 4 + 2 * units].decode('utf-16-le')
            numbers = struct.unpack_from('<%di' % num_count, data, at + num_off) if num_count else ()
            print('list %s: %s' % (name, ' '.join(str(v) for v in numbers)))
            at = max(at + name_off + name_len, at + num_off + num_len)


if __name__ == '__main__':
    main(sys.argv[1])
