#!/usr/bin/env python3
"""Writes the seeds of fuzz_ziplegacy from the legacy-method archives of the test data: each
entry's raw compressed bytes behind the five-byte header the target reads (kind, declared size,
cutting). Run from the repository root: python3 fuzz/ziplegacy/makeseeds.py
The seeds named encoded-* (Shrink with partial clears, the Implode variants without an archive
of their own) were written once with the same header by the tests' encoders
(tests/ziplegacy/legacyencoders.h); this script leaves them alone."""
import pathlib
import struct
import zipfile

KINDS = {(1, 0): 0, (6, 0): 1, (6, 2): 2, (6, 4): 3, (6, 6): 4, (9, 0): 5}
data = pathlib.Path("tests/data/zip-legacy")
out = pathlib.Path("fuzz/ziplegacy/corpus")
out.mkdir(parents=True, exist_ok=True)
for archive in sorted(list(data.glob("*.zip")) + list(data.glob("*.ZIP"))):
    raw = archive.read_bytes()
    for info in zipfile.ZipFile(archive).infolist():
        # The local header: 30 fixed bytes, then the name and the extra field.
        name_len, extra_len = struct.unpack_from("<HH", raw, info.header_offset + 26)
        start = info.header_offset + 30 + name_len + extra_len
        stream = raw[start:start + info.compress_size]
        kind = KINDS[(info.compress_type, info.flag_bits & 6 if info.compress_type == 6 else 0)]
        size = info.file_size
        for cutting in (0, 7, 200):
            header = bytes([kind, size & 0xff, (size >> 8) & 0xff, (size >> 16) & 0x03, cutting])
            stem = f"{archive.stem}-{info.filename.replace('/', '_')}-{cutting}".lower()
            (out / stem).write_bytes(header + stream)

# Shrink made of nothing but partial clears around two bytes, once 30 s per 8 MiB to decode.
bits, held, stream = 0, 0, bytearray()
for code in [ord("a")] + [256, 2] * 4000 + [ord("b")]:
    bits |= code << held
    held += 9
    while held >= 8:
        stream.append(bits & 0xFF)
        bits >>= 8
        held -= 8
if held:
    stream.append(bits & 0xFF)
(out / "crafted-shrink-partial-clears").write_bytes(bytes([0, 2, 0, 0, 7]) + bytes(stream))
