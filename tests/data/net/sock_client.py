#!/usr/bin/env python3
"""Drives the layer command server on loopback: every command once, then
fuzzed heads and offsets. Prints one line per answer: "name result n1 n2 ...".
The server's login (its 32-character token) comes from the environment
variable LAYER_SERVER_TOKEN, or from the file LAYER_SERVER_TOKEN_FILE names;
every message carries it in the head's bytes 96 to 127."""
import os
import random
import socket
import struct
import sys

HEAD = 656
PORT = int(sys.argv[1])
MODE = sys.argv[2]
TOKEN = os.environ.get("LAYER_SERVER_TOKEN", "")
if not TOKEN and os.environ.get("LAYER_SERVER_TOKEN_FILE"):
    with open(os.environ["LAYER_SERVER_TOKEN_FILE"], encoding="ascii") as token_file:
        TOKEN = token_file.read().strip()


def message(command, layer=1, kind=0, number=0, name=None, record=None, vertices=None,
            values=None, extra=None, text1="py", text2="walk"):
    head = bytearray(HEAD)
    body = bytearray()

    def place(data):
        offset = HEAD + len(body)
        body.extend(data)
        return offset

    struct.pack_into("<iii", head, 0, HEAD, 0, command)
    struct.pack_into("<i", head, 12, layer)
    if name is not None:
        struct.pack_into("<i", head, 16, place((name + "\0").encode("utf-16-le")))
    struct.pack_into("<ii", head, 24, kind, number)
    if record is not None:
        struct.pack_into("<i", head, 32, place(record))
    if vertices is not None:
        struct.pack_into("<i", head, 40, place(b"".join(struct.pack("<ddd", *v) for v in vertices)))
    if values is not None:
        struct.pack_into("<i", head, 48, place(values))
    head[96:128] = TOKEN.encode("ascii")[:32].ljust(32, b"\0")
    for at, fmt, value in extra or []:
        struct.pack_into(fmt, head, at, value)
    head[144:144 + 256] = text1.encode("utf-16-le").ljust(256, b"\0")
    head[400:400 + 256] = text2.encode("utf-16-le").ljust(256, b"\0")
    data = head + body
    struct.pack_into("<i", data, 4, len(data))
    return bytes(data)


def exchange(data, timeout=5.0):
    with socket.create_connection(("127.0.0.1", PORT), timeout=timeout) as s:
        s.sendall(data)
        reply = bytearray()
        while True:
            try:
                chunk = s.recv(65536)
            except (ConnectionResetError, socket.timeout):
                break
            if not chunk:
                break
            reply.extend(chunk)
    return bytes(reply)


def answer(name, data):
    reply = exchange(data)
    if len(reply) < HEAD:
        print(name, "closed")
        return reply
    size, total = struct.unpack_from("<ii", reply, 0)
    slots = struct.unpack_from("<8i", reply, 16)
    assert size == HEAD and total == len(reply), (size, total, len(reply))
    print(name, *slots)
    return reply


def arc_record(count):
    record = bytearray(92)
    struct.pack_into("<i", record, 28, count)
    return bytes(record)


def point_record(x, y, z):
    record = bytearray(36)
    struct.pack_into("<ddd", record, 12, x, y, z)
    return bytes(record)


if MODE == "walk":
    reply = answer("NOP", message(0))
    reply = answer("GETINFO", message(1))
    names = reply[HEAD:HEAD + struct.unpack_from("<i", reply, 20)[0]].decode("utf-16-le").rstrip("\0")
    print("NAMES", names.replace("\t", "|"))
    answer("GETLAYERINFO-unloaded", message(2))
    reply = answer("GETLAYERDATA", message(3, layer=0, name="roads"))
    print("DATA", reply[HEAD:].decode("ascii"))
    answer("GETLAYERINFO", message(2, layer=0, name="roads"))
    answer("GETITEMSTATUS", message(4, kind=1, number=1))
    answer("LOCKITEM", message(5, kind=1, number=1))
    answer("LOCKITEM-again", message(5, kind=1, number=1))
    answer("GETITEMSTATUS-locked", message(4, kind=1, number=1))
    answer("UPDATEITEM", message(7, kind=1, number=1, record=arc_record(2),
                                 vertices=[(1, 2, 0), (3, 4, 0)], values=b"attr=1"))
    answer("UPDATEITEM-unlocked", message(7, kind=1, number=2, record=arc_record(1), vertices=[(9, 9, 9)]))
    answer("UNLOCKITEM", message(6, kind=1, number=1))
    answer("UNLOCKITEM-again", message(6, kind=1, number=1))
    answer("ADDITEM-point", message(8, kind=4, record=point_record(5, 6, 7), values=b"p"))
    answer("ADDITEM-polygon", message(8, kind=3, record=arc_record(3),
                                      vertices=[(0, 0, 0), (1, 0, 0), (0, 1, 0)]))
    answer("DELITEM-unlocked", message(9, kind=4, number=1))
    answer("LOCKITEM-point", message(5, kind=4, number=1))
    answer("DELITEM", message(9, kind=4, number=1))
    answer("SAVE", message(10))
    answer("ABANDON", message(11))
    answer("GETLAYERINFO-after", message(2))
    answer("NOLAYER", message(2, layer=9))
    answer("UNKNOWN", message(42))
    # A head whose first word is not 656 is closed without a reply.
    answer("BADHEAD", b"\x01\x02\x03\x04" + bytes(652))
elif MODE == "edit":
    # A real layer: arcs 1 and 2, points 1 and 2; argv[3] is a value set in
    # hex for the point table, argv[4] the file that receives the layer data.
    values = bytes.fromhex(sys.argv[3])
    reply = answer("GETLAYERDATA", message(3, layer=0, name="roads"))
    with open(sys.argv[4], "wb") as out:
        offset, length = struct.unpack_from("<ii", reply, 16)
        out.write(reply[offset:offset + length])
    answer("GETLAYERINFO", message(2))
    answer("UPDATEITEM-unlocked", message(7, kind=4, number=1, record=point_record(10, 20, 30), values=values))
    answer("LOCKITEM-point", message(5, kind=4, number=1))
    answer("UPDATEITEM-point", message(7, kind=4, number=1, record=point_record(10, 20, 30), values=values))
    answer("UNLOCKITEM-point", message(6, kind=4, number=1))
    answer("LOCKITEM-arc", message(5, kind=1, number=1))
    answer("UPDATEITEM-arc", message(7, kind=1, number=1, record=arc_record(3),
                                     vertices=[(0, 0, 0), (50, 0, 0), (50, 50, 0)]))
    answer("UPDATEITEM-move", message(7, kind=1, number=1, record=arc_record(0),
                                      extra=[(64, "<i", 1), (72, "<d", 5.0), (80, "<d", -5.0)]))
    answer("ADDITEM-point", message(8, kind=4, record=point_record(7, 8, 9), values=values))
    answer("ADDITEM-arc", message(8, kind=1, record=arc_record(2), vertices=[(100, 100, 0), (120, 130, 0)]))
    answer("LOCKITEM-point2", message(5, kind=4, number=2))
    answer("DELITEM-point2", message(9, kind=4, number=2))
    answer("SAVE", message(10, layer=0, name="roads"))
    answer("GETLAYERINFO-after", message(2))
    answer("ABANDON", message(11))
elif MODE == "addpoint":
    # argv: name x y. The names served, the layer loaded, a point added there.
    name, x, y = sys.argv[3], float(sys.argv[4]), float(sys.argv[5])
    reply = answer("GETINFO", message(1))
    names = reply[HEAD:HEAD + struct.unpack_from("<i", reply, 20)[0]].decode("utf-16-le").rstrip("\0")
    print("NAMES", names.replace("\t", "|"))
    answer("GETLAYERDATA", message(3, layer=0, name=name))
    answer("ADDITEM-point", message(8, layer=0, name=name, kind=4, record=point_record(x, y, 0)))
elif MODE == "movepoint":
    # argv: name number x y. The point locked, moved there and unlocked.
    name, number, x, y = sys.argv[3], int(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
    answer("LOCKITEM", message(5, layer=0, name=name, kind=4, number=number))
    answer("UPDATEITEM", message(7, layer=0, name=name, kind=4, number=number, record=point_record(x, y, 0)))
    answer("UNLOCKITEM", message(6, layer=0, name=name, kind=4, number=number))
elif MODE == "movearcs":
    # argv: name dx dy. The layer loaded; arcs 1 and 2 locked; arc 2
    # reshaped to (10, 0), (10, 5), (10, 10); both moved by (dx, dy); the
    # layer saved.
    name, dx, dy = sys.argv[3], float(sys.argv[4]), float(sys.argv[5])
    answer("GETLAYERDATA", message(3, layer=0, name=name))
    for number in (1, 2):
        answer("LOCKITEM-%d" % number, message(5, layer=0, name=name, kind=1, number=number))
    answer("UPDATEITEM-arc2", message(7, layer=0, name=name, kind=1, number=2, record=arc_record(3),
                                      vertices=[(10, 0, 0), (10, 5, 0), (10, 10, 0)]))
    for number in (1, 2):
        answer("UPDATEITEM-move%d" % number, message(7, layer=0, name=name, kind=1, number=number,
                                                     record=arc_record(0),
                                                     extra=[(64, "<i", 1), (72, "<d", dx), (80, "<d", dy)]))
    answer("SAVE", message(10, layer=0, name=name))
elif MODE == "fuzz":
    rng = random.Random(int(sys.argv[3]))
    closed = answered = 0
    for i in range(int(sys.argv[4])):
        command = rng.choice([2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 0x7FFFFFFF, -1])
        data = bytearray(message(command, layer=rng.choice([0, 1, 2, 5, -3]), kind=rng.choice([1, 3, 4, 7]),
                                 number=rng.randint(1000, 1 << 30), record=arc_record(rng.randint(-5, 1 << 30)),
                                 vertices=[(1, 1, 1)]))
        for _ in range(rng.randint(1, 12)):
            at = rng.randrange(8, HEAD)
            data[at] = rng.randrange(256)
        if rng.random() < 0.3:
            struct.pack_into("<i", data, 4, rng.choice([0, 7, len(data) + 1, 1 << 30, -1]))
        if rng.random() < 0.1:
            data = data[:rng.randrange(1, len(data) + 1)]
        data = bytes(data)
        try:
            reply = exchange(data, timeout=0.5)
        except OSError:
            reply = b""
        if len(reply) >= HEAD:
            answered += 1
        else:
            closed += 1
    print("FUZZ", answered, closed)
