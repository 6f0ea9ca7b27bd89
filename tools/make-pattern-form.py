#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds res/PatternForm.xls from tools/PatternForm.fods.

LibreOffice converts the hand-written sheet to an Excel 97-2003 workbook; two
things it cannot do are then mended in the bytes, in place:
  - the hidden columns D..IV keep the visible width; Excel writes width 0.
  - every note's object record carries a fresh random identifier, which would
    make each build differ; it gets a fixed value.
Then the result is checked with tests/check_pattern_form.py.

Needs: apt-get install -y --no-install-recommends libreoffice-calc-nogui fonts-liberation2
The column width LibreOffice writes depends on the default font's metrics, so
fonts-liberation2 (the Arial stand-in) must be installed.

Usage: tools/make-pattern-form.py [output]   (default res/PatternForm.xls)
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "tools", "PatternForm.fods")
CHECK = os.path.join(ROOT, "tests", "check_pattern_form.py")

COLINFO = 0x007D
OBJ = 0x005D
FT_NTS = 0x000D
ENDOFSUBRECORDS = 0x0000
FREE, END_OF_CHAIN = 0xFFFFFFFF, 0xFFFFFFFE


class CompoundFile:
    """Just enough of the OLE2 container to find where a stream's bytes lie."""

    def __init__(self, data):
        if data[:8] != bytes.fromhex("d0cf11e0a1b11ae1"):
            raise ValueError("kein OLE2-Dokument")
        self.data = data
        self.sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini = 1 << struct.unpack_from("<H", data, 0x20)[0]
        fat_count, dir_start = struct.unpack_from("<II", data, 0x2C)
        self.cutoff, minifat_start = struct.unpack_from("<II", data, 0x38)
        difat_start, difat_count = struct.unpack_from("<II", data, 0x44)
        difat = list(struct.unpack_from("<109I", data, 0x4C))
        sec = difat_start
        for _ in range(difat_count):
            entries = struct.unpack_from("<%dI" % (self.sector // 4), data, self.offset(sec))
            difat += entries[:-1]
            sec = entries[-1]
        self.fat = []
        for s in difat[:fat_count]:
            self.fat += struct.unpack_from("<%dI" % (self.sector // 4), data, self.offset(s))
        self.minifat = []
        for s in self.chain(minifat_start):
            self.minifat += struct.unpack_from("<%dI" % (self.sector // 4), data, self.offset(s))
        self.entries = {}
        for s in self.chain(dir_start):
            for i in range(self.sector // 128):
                e = self.offset(s) + i * 128
                name_len, kind = struct.unpack_from("<HB", data, e + 0x40)
                if kind == 0:
                    continue
                name = data[e:e + max(name_len - 2, 0)].decode("utf-16-le")
                start, size = struct.unpack_from("<II", data, e + 0x74)
                self.entries[name] = (kind, start, size)
        root = next(v for v in self.entries.values() if v[0] == 5)
        self.mini_stream = self.byte_offsets(root[1], root[2], False)

    def offset(self, sector):
        return (sector + 1) * self.sector

    def chain(self, start, table=None):
        table = self.fat if table is None else table
        out = []
        while start not in (END_OF_CHAIN, FREE):
            out.append(start)
            start = table[start]
        return out

    def byte_offsets(self, start, size, mini):
        out = []
        if mini:
            for m in self.chain(start, self.minifat):
                out += self.mini_stream[m * self.mini:(m + 1) * self.mini]
        else:
            for s in self.chain(start):
                out += range(self.offset(s), self.offset(s) + self.sector)
        return out[:size]

    def stream(self, name):
        """The file offset of every byte of the stream."""
        _, start, size = self.entries[name]
        return self.byte_offsets(start, size, size < self.cutoff)


def patch(data):
    data = bytearray(data)
    where = CompoundFile(bytes(data)).stream("Workbook")
    stream = bytes(data[o] for o in where)

    def put(pos, raw):
        for i, b in enumerate(raw):
            data[where[pos + i]] = b

    hidden_columns = []
    notes = 0
    pos = 0
    while pos + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, pos)
        body = pos + 4
        if kind == COLINFO:
            first, last, width, xf, flags = struct.unpack_from("<HHHHH", stream, body)
            if flags & 1 and width != 0:
                put(body + 4, struct.pack("<H", 0))
                hidden_columns.append((first, last))
        elif kind == OBJ:
            sub = body
            object_id = struct.unpack_from("<H", stream, body + 6)[0]  # from ftCmo, the first subrecord
            while sub + 4 <= body + length:
                ft, cb = struct.unpack_from("<HH", stream, sub)
                if ft == ENDOFSUBRECORDS:
                    break
                if ft == FT_NTS:
                    put(sub + 4, b"QuendrixNote" + struct.pack("<I", object_id))
                    notes += 1
                sub += 4 + cb
        pos = body + length
    return bytes(data), hidden_columns, notes


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "res", "PatternForm.xls")
    soffice = shutil.which("soffice") or sys.exit("soffice fehlt: apt-get install libreoffice-calc-nogui")
    with tempfile.TemporaryDirectory() as work:
        # A private profile: no user settings leak into the form.
        subprocess.run([soffice, "--headless", "--norestore", "-env:UserInstallation=file://" + work + "/profile",
                        "--convert-to", "xls:MS Excel 97", "--outdir", work, SOURCE],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(work, "PatternForm.xls"), "rb") as f:
            data = f.read()
    data, hidden_columns, notes = patch(data)
    # One range D..IV (LibreOffice, like Excel, may end it one past IV).
    if len(hidden_columns) != 1 or hidden_columns[0][0] != 3 or hidden_columns[0][1] < 255 or notes != 3:
        sys.exit("unerwartete Ausgabe: verborgene Spalten %r, %d Notizen" % (hidden_columns, notes))
    with open(target, "wb") as f:
        f.write(data)
    # The check needs Debian's python3-xlrd.
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    subprocess.run([python, CHECK, target], check=True)
    print("%s: %d Bytes" % (target, len(data)))


if __name__ == "__main__":
    main()
