#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a pattern form with xlrd, a reader independent of ours, and checks what
a spreadsheet program shows of it. Usage: check_pattern_form.py file.xls"""
import struct
import sys

import xlrd
from xlrd import compdoc

SHEET = "|Nächster Schritt|Wert|Zeit|"
NOTES = {
    (0, 0): "Hier wird die nächste Zeile eingegeben.\n\nIn der letzten Zeile sollte ein rücksprung erfolgen.\n"
            "Z.B.: mittelse 0\n(Rücksprung  in die 1.Zeile ->Zeile 0)\n",
    (0, 1): "Hier wird der zu verwendende Wert eingegeben.\n",
    (0, 2): "Hier wird der zu verwendende Intervall eingegeben.\n",
}
THIN = 1
A4, PORTRAIT, NO_PRINT_SETUP = 9, 0x02, 0x04
PROTECTION_RECORDS = {0x0012: "PROTECT", 0x0013: "PASSWORD", 0x0019: "WINDOWPROTECT", 0x0063: "OBJPROTECT",
                      0x00DD: "SCENPROTECT", 0x01BC: "PROT4REVPASS", 0x01AF: "PROT4REV"}
FILEPASS, SETUP, MSODRAWING = 0x002F, 0x00A1, 0x00EC
CLIENT_ANCHOR = b"\x00\x00\x10\xf0\x12\x00\x00\x00"  # OfficeArtClientAnchor header, 18 bytes follow

failures = []


def expect(ok, what):
    if not ok:
        failures.append(what)


def records(stream):
    pos = 0
    while pos + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, pos)
        yield kind, stream[pos + 4:pos + 4 + length]
        pos += 4 + length


def check_book(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    expect(book.sheet_names() == [SHEET], "Blätter: %r" % book.sheet_names())
    sheet = book.sheet_by_index(0)

    # no values anywhere
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            expect(sheet.cell_type(r, c) in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK), "Wert in %d,%d" % (r, c))

    # columns: A..C visible, D..IV hidden with width 0, all bordered
    for c in range(256):
        info = sheet.colinfo_map.get(c)
        if info is None:
            failures.append("Spalte %d ohne Angaben" % c)
            continue
        if c < 3:
            expect(info.width == 2925 and not info.hidden, "Spalte %d: Breite %d, verborgen %d" % (c, info.width, info.hidden))
        else:
            expect(info.width == 0 and info.hidden, "Spalte %d: Breite %d, verborgen %d" % (c, info.width, info.hidden))
        border = book.xf_list[info.xf_index].border
        lines = (border.left_line_style, border.right_line_style, border.top_line_style, border.bottom_line_style)
        expect(lines == (THIN,) * 4, "Spalte %d: Rahmen %r" % (c, lines))

    # default font and row height
    normal = book.font_list[0]
    expect((normal.name, normal.height, normal.weight) == ("Arial", 200, 400),
           "Standardschrift %s %d %d" % (normal.name, normal.height, normal.weight))
    for c in range(3):
        font = book.font_list[book.xf_list[sheet.colinfo_map[c].xf_index].font_index]
        expect((font.name, font.height) == ("Arial", 200), "Spalte %d: Schrift %s %d" % (c, font.name, font.height))
    expect(sheet.default_row_height == 255, "Zeilenhöhe %r" % sheet.default_row_height)
    for r, info in sheet.rowinfo_map.items():
        expect(info.height == 255, "Zeile %d: Höhe %d" % (r, info.height))

    # notes: exact text, hidden, Tahoma 8 bold with the last line break regular
    expect(set(sheet.cell_note_map) == set(NOTES), "Notizen an %r" % sorted(sheet.cell_note_map))
    for cell, text in NOTES.items():
        note = sheet.cell_note_map.get(cell)
        if note is None:
            continue
        expect(note.text == text, "Notiz %r: %r" % (cell, note.text))
        expect(not note.show, "Notiz %r wird immer gezeigt" % (cell,))
        runs = note.rich_text_runlist
        fonts = [book.font_list[f] for _, f in runs]
        shape = [(pos, f.name, f.height, f.weight) for (pos, _), f in zip(runs, fonts)]
        expect(shape == [(0, "Tahoma", 160, 700), (len(text) - 1, "Tahoma", 160, 400)],
               "Notiz %r: Schriftläufe %r" % (cell, shape))


def check_records(path):
    with open(path, "rb") as f:
        doc = compdoc.CompDoc(f.read(), logfile=open("/dev/null", "w"))
    stream = doc.get_named_stream("Workbook")
    setups = []
    anchors = []
    for kind, body in records(stream):
        if kind in PROTECTION_RECORDS:
            expect(body == b"\x00\x00", "%s gesetzt" % PROTECTION_RECORDS[kind])
        expect(kind != FILEPASS, "Datei verschlüsselt")
        if kind == SETUP:
            setups.append(body)
        if kind == MSODRAWING:
            at = body.find(CLIENT_ANCHOR)
            while at >= 0:
                anchors.append(struct.unpack_from("<9H", body, at + len(CLIENT_ANCHOR)))
                at = body.find(CLIENT_ANCHOR, at + 1)
    expect(len(setups) == 1, "%d Seiteneinstellungen" % len(setups))
    for body in setups:
        paper, scale = struct.unpack_from("<HH", body, 0)
        flags = struct.unpack_from("<H", body, 10)[0]
        expect(paper == A4 and scale == 100, "Papier %d, Maßstab %d" % (paper, scale))
        expect(flags & PORTRAIT and not flags & NO_PRINT_SETUP, "Seiteneinstellung %#x" % flags)
    # the note boxes stay inside A..C, the columns that are not hidden
    expect(len(anchors) == 3, "%d Notizrahmen" % len(anchors))
    for _, col1, _, _, _, col2, dx2, _, _ in anchors:
        expect(col1 <= 2 and (col2 <= 2 or (col2 == 3 and dx2 == 0)), "Notizrahmen in Spalte %d bis %d" % (col1, col2))


def main():
    path = sys.argv[1]
    check_book(path)
    check_records(path)
    for f in failures:
        print("FEHLER:", f)
    if failures:
        sys.exit(1)
    print("Musterformular in Ordnung:", path)


if __name__ == "__main__":
    main()
