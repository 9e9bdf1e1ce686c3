#!/usr/bin/env python3
"""Rewrites values in a Kinhold save file (docs/save-format.md), for tests that start further on in
the story. Usage: save_edit.py IN OUT NAME=VALUE...  where NAME is a member path from the record,
such as Activity, m_PlayerData.PlayerCoins or m_LevelsData.3.Unlock, and VALUE an integer or
true/false. The layout is read from the file, so only values change, never its shape."""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        value = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return value[0]

    def text(self):
        n = self.take("I")
        raw = self.data[self.at:self.at + n]
        self.at += n
        return raw.decode("utf-8")


def write_text(out, s):
    raw = s.encode("utf-8")
    out += struct.pack("<I", len(raw)) + raw


VALUE_FORMAT = {1: "i", 2: "B", 4: "I"}


def load(data):
    r = Reader(data)
    assert data[:4] == b"KHOG", "not a save file"
    r.at = 4
    assert r.take("I") == 1, "unknown version"
    classes = []
    for _ in range(r.take("I")):
        name = r.text()
        classes.append((name, [(r.text(), r.take("B")) for _ in range(r.take("I"))]))
    nodes = []
    for _ in range(r.take("I")):
        kind = r.take("B")
        if kind == 1:
            cid = r.take("I")
            values = [r.text() if t == 3 else r.take(VALUE_FORMAT[t]) for _, t in classes[cid][1]]
            nodes.append([kind, cid, values])
        elif kind == 2:
            nodes.append([kind, r.text()])
        elif kind == 3:
            nodes.append([kind, [r.take("I") for _ in range(r.take("I"))]])
        else:
            raise ValueError("unknown node kind %d" % kind)
    assert r.at == len(data), "trailing bytes"
    return classes, nodes


def dump(classes, nodes):
    out = bytearray(b"KHOG") + struct.pack("<I", 1) + struct.pack("<I", len(classes))
    for name, members in classes:
        write_text(out, name)
        out += struct.pack("<I", len(members))
        for member, t in members:
            write_text(out, member)
            out += struct.pack("<B", t)
    out += struct.pack("<I", len(nodes))
    for node in nodes:
        out += struct.pack("<B", node[0])
        if node[0] == 1:
            out += struct.pack("<I", node[1])
            for (_, t), v in zip(classes[node[1]][1], node[2]):
                if t == 3:
                    write_text(out, v)
                else:
                    out += struct.pack("<" + VALUE_FORMAT[t], v)
        elif node[0] == 2:
            write_text(out, node[1])
        else:
            out += struct.pack("<I", len(node[1]))
            out += b"".join(struct.pack("<I", i) for i in node[1])
    return bytes(out)


def set_value(classes, nodes, path, text):
    node = nodes[0]
    parts = path.split(".")
    for i, part in enumerate(parts):
        if node[0] == 3:
            node = nodes[node[1][int(part)]]
            continue
        members = classes[node[1]][1]
        index = [m for m, _ in members].index(part)
        kind = members[index][1]
        if i == len(parts) - 1:
            if kind == 2:
                node[2][index] = {"true": 1, "false": 0}[text]
            elif kind == 1:
                node[2][index] = int(text)
            else:
                raise ValueError(path + " is not an int or a bool")
            return
        assert kind == 4, path + ": " + part + " is not a reference"
        node = nodes[node[2][index]]


def main():
    src, dst, *edits = sys.argv[1:]
    classes, nodes = load(open(src, "rb").read())
    for edit in edits:
        name, value = edit.split("=", 1)
        set_value(classes, nodes, name, value)
    open(dst, "wb").write(dump(classes, nodes))


if __name__ == "__main__":
    main()
