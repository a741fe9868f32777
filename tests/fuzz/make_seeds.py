#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_records: a plain record and its compressed form, in the layout
of the record class inside fuzz_records.cpp (header, int32, string record, counted uint16 array),
and a run of string records. Run from this folder; the output is committed beside it."""
import struct
import zlib


def record(number, name, values):
    body = struct.pack("<i", number)
    body += struct.pack("<Q", len(name)) + name
    body += struct.pack("<Q", len(values)) + b"".join(struct.pack("<H", v) for v in values)
    size = 16 + len(body)
    return struct.pack("<QIf", size, 8, 0.0) + body


plain = record(-7, b"granite", [i % 17 for i in range(40)])
packed = zlib.compress(plain, 6)
seeds = {
    "plain.bin": plain,
    "compressed.bin": struct.pack("<QQ", len(packed), len(plain)) + packed,
    "strings.bin": b"".join(struct.pack("<Q", len(s)) + s for s in [b"abc", b"", b"stone"]),
}
for name, data in seeds.items():
    with open("corpus/fuzz_records/" + name, "wb") as out:
        out.write(data)
