#!/usr/bin/python3
"""Writes the .xls fixtures of tests/fixtures/xls.

Real writers make the well-formed files: python3-xlwt directly, LibreOffice
(soffice --headless --convert-to xls) and gnumeric's ssconvert from .xlsx
files written here with openpyxl. The damaged and special files are built
byte by byte below, each field commented, over a small compound-file writer.

Usage: tools/make_xls_fixtures.py [OUTPUT_DIR]   (default tests/fixtures/xls)
Needs: tools/install-deps.sh fixtures
"""

import datetime as dt
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import openpyxl
import xlwt

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "tests", "fixtures", "xls")


# ---------------------------------------------------------------------------
# Content shared with tests/xls_reader_test.cpp, which rebuilds the expected
# tables from the same rules.

def long_sst_owner(i):
    """Owner text of row i of long_shared_strings.xls: Latin-1 texts (stored
    compressed), texts outside Latin-1 (stored as UTF-16) and, every 97th row,
    a text long enough to cross a CONTINUE record."""
    if i % 97 == 0:
        return ("Ñandú " * 100 if i % 2 == 0 else "Ωmega € " * 100) + str(i)
    if i % 2 == 0:
        return "Propietario número %d" % i
    return "Ωwner € %d" % i


LONG_SST_ROWS = 600


# ---------------------------------------------------------------------------
# python3-xlwt

def xlwt_template(path):
    wb = xlwt.Workbook()
    decoy = wb.add_sheet("Hoja1")
    decoy.write(0, 0, "otra hoja")
    decoy.write(1, 0, "ZZZ999")
    ws = wb.add_sheet("Matriculas")
    builtin_date = xlwt.easyxf(num_format_str="M/D/YY")         # built-in format 14
    builtin_date_time = xlwt.easyxf(num_format_str="D-MMM-YY")  # built-in format 15
    custom_date_time = xlwt.easyxf(num_format_str="dd/mm/yyyy hh:mm:ss")
    four_digits = xlwt.easyxf(num_format_str="0000")
    percent = xlwt.easyxf(num_format_str="0%")
    for col, title in enumerate(["Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"]):
        ws.write(0, col, title)
    # Row 1: an RK integer card, dates by a built-in and a custom format.
    ws.write(1, 0, "1234ABC")
    ws.write(1, 1, 1)
    ws.write(1, 2, "  Ana  ")
    ws.write(1, 3, dt.datetime(2024, 1, 5, 7, 8, 9), builtin_date_time)
    ws.write(1, 4, dt.datetime(2024, 12, 31, 23, 59, 59), custom_date_time)
    ws.write(1, 5, "Activa")
    # Row 2: plain numbers in the serial range stay numbers; a date by format 14.
    # Columns 3 to 5 are adjacent RK numbers, written as one MULRK.
    ws.write(2, 0, "5678DEF")
    ws.write(2, 1, 25000)
    ws.write(2, 2, "Bob")
    ws.write(2, 3, 45000.5)
    ws.write(2, 4, 45000, builtin_date)
    ws.write(2, 5, 0)
    # Row 3: formats that are not dates, a NUMBER (not RK), RK x100 and a boolean.
    ws.write(3, 0, "9999ZZZ")
    ws.write(3, 1, 7, four_digits)
    ws.write(3, 2, 0.5, percent)
    ws.write(3, 3, 123456789012)
    ws.write(3, 4, 12.34)
    ws.write(3, 5, -25000)
    ws.write(3, 6, True)
    # Row 4: floats that need a full NUMBER record, and an RK float.
    ws.write(4, 0, "X")
    ws.write(4, 1, 0.1)
    ws.write(4, 2, 3.75)
    ws.write(4, 3, 1.5e-7)
    ws.write(4, 4, 1e21)
    wb.save(path)


def xlwt_dates_1904(path):
    wb = xlwt.Workbook()
    wb.dates_1904 = True
    ws = wb.add_sheet("Hoja1")
    ws.write(0, 0, dt.datetime(2024, 1, 5, 7, 8, 9), xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss"))
    ws.write(0, 1, 45000)
    wb.save(path)


def xlwt_sheet_choice(path):
    """No sheet is named exactly "Matriculas": the first sheet is read."""
    wb = xlwt.Workbook()
    wb.add_sheet("Hoja1").write(0, 0, "PRIMERA")
    wb.add_sheet("matriculas").write(0, 0, "MINUSCULAS")
    wb.add_sheet("Matrículas").write(0, 0, "ACENTO")
    wb.add_sheet("Matriculas ").write(0, 0, "ESPACIO")
    wb.save(path)


def xlwt_empty_first_sheet(path):
    """The first sheet holds no cells; a later one, not "Matriculas", does."""
    wb = xlwt.Workbook()
    wb.add_sheet("Vacia")
    wb.add_sheet("Datos").write(0, 0, "1234ABC")
    wb.save(path)


# ---------------------------------------------------------------------------
# LibreOffice and gnumeric, from .xlsx written with openpyxl

def convert_with_soffice(xlsx, target):
    workdir = tempfile.mkdtemp()
    try:
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + workdir + "/profile",
                        "--convert-to", "xls:MS Excel 97", "--outdir", workdir, xlsx],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.move(os.path.join(workdir, os.path.splitext(os.path.basename(xlsx))[0] + ".xls"), target)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def convert_with_ssconvert(xlsx, target):
    subprocess.run(["ssconvert", "--export-type=Gnumeric_Excel:excel_biff8", xlsx, target],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def formulas_workbook(path):
    """A visible first sheet and a hidden "Matriculas" whose used range starts
    at B3, with formulas of every result kind and error cells."""
    wb = openpyxl.Workbook()
    first = wb.active
    first.title = "Hoja1"
    first["A1"] = "NOPE"
    ws = wb.create_sheet("Matriculas")
    ws.sheet_state = "hidden"
    ws["B3"] = "Placa"
    ws["C3"] = "Tarjeta"
    ws["B4"] = "AAA111"
    ws["C4"] = "=1+1"
    ws["D4"] = '="Ana"&" "&"Pérez"'
    ws["E4"] = "=NA()"
    ws["F4"] = "=1/0"
    ws["G4"] = "=1=1"
    ws["B5"] = '=""'
    ws["C5"] = '=TEXT(5,"0")'
    ws["D5"] = "=DATE(2024,3,15)"
    ws["D5"].number_format = "dd/mm/yyyy"
    ws["E5"] = 45000
    ws["E5"].number_format = '"Fecha" 0'
    ws["F5"] = 45000
    ws["F5"].number_format = "[h]:mm"
    ws["B7"] = "ZZZ999"
    ws["G7"] = False
    wb.save(path)


def long_strings_workbook(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Matriculas"
    for i in range(LONG_SST_ROWS):
        ws.cell(row=i + 1, column=1, value="PLACA%04d" % i)
        ws.cell(row=i + 1, column=2, value=i)
        ws.cell(row=i + 1, column=3, value=long_sst_owner(i))
    wb.save(path)


def dates_workbook(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Hoja1"
    rows = [
        ("yyyy-mm-dd hh:mm", dt.datetime(2024, 3, 15, 12, 30)),
        ("d/m/yy", dt.datetime(2023, 3, 15)),
        ("hh:mm:ss", 45000.25),
        ('"Día" 0', 45000),
        ("0.00", 45000.5),
    ]
    for r, (code, value) in enumerate(rows, start=1):
        ws.cell(row=r, column=1, value=code)
        cell = ws.cell(row=r, column=2, value=value)
        cell.number_format = code
    ws["C1"] = "=NA()"
    ws["C2"] = '=UPPER("abc")'
    wb.save(path)


def dates_1904_workbook(path):
    wb = openpyxl.Workbook()
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Hoja1"
    ws["A1"] = dt.datetime(2024, 1, 5, 7, 8, 9)
    ws["A1"].number_format = "yyyy-mm-dd hh:mm:ss"
    wb.save(path)


# ---------------------------------------------------------------------------
# Hand-built files: a BIFF8 record writer and a compound-file writer

def record(record_id, data=b""):
    """A BIFF record: id (2), length (2), data."""
    return struct.pack("<HH", record_id, len(data)) + data


BOF, EOF, FILEPASS, BOUNDSHEET, SST, CONTINUE, XF, FORMAT, DATEMODE = (
    0x0809, 0x000A, 0x002F, 0x0085, 0x00FC, 0x003C, 0x00E0, 0x041E, 0x0022)
DIMENSIONS, LABELSST, LABEL, NUMBER, RK = 0x0200, 0x00FD, 0x0204, 0x0203, 0x027E
BOOLERR, FORMULA, STRING, SHRFMLA, MULRK, RSTRING = 0x0205, 0x0006, 0x0207, 0x04BC, 0x00BD, 0x00D6


def xf(format_id):
    """XF: ifnt, ifmt, then flags, alignment, borders and colours (zero here)."""
    return record(XF, struct.pack("<HH", 0, format_id) + b"\x00" * 16)


def formula(row, col, xf_index, value):
    """FORMULA: rw, col, ixfe, FormulaValue (8), grbit, chn, then the parsed
    expression (cce 3: ptgInt 1), whose bytes this reader does not use."""
    return record(FORMULA, struct.pack("<HHH", row, col, xf_index) + value
                  + struct.pack("<HI", 0, 0) + struct.pack("<HBH", 3, 0x1E, 1))


def special_result(kind, byte=0):
    """A FormulaValue that is no number: kind, 0, byte, 0 0 0, then 0xFFFF."""
    return struct.pack("<BBBBBBH", kind, 0, byte, 0, 0, 0, 0xFFFF)


def bof(kind, version=0x0600):
    # vers, dt (0x0005 globals, 0x0010 worksheet), rupBuild, rupYear,
    # bfh flags (4), sfo lowest version (4)
    return record(BOF, struct.pack("<HHHHII", version, kind, 0x0DBB, 0x07CC, 0, 0x0600))


def short_unicode(text):
    """ShortXLUnicodeString, compressed: cch (1), fHighByte=0 (1), Latin-1 bytes."""
    return struct.pack("<BB", len(text), 0) + text.encode("latin-1")


def unicode_string(text, high_byte=False):
    """XLUnicodeString: cch (2), option byte (1), characters."""
    if high_byte:
        return struct.pack("<HB", len(text), 1) + text.encode("utf-16-le")
    return struct.pack("<HB", len(text), 0) + text.encode("latin-1")


def workbook_stream(sheet_cells, sst_records=None, globals_extra=b"", sheet_name="Hoja1", sheet_offset=None,
                    dimensions=(0, 1, 0, 1)):
    """Globals (BOF, extra records, BOUNDSHEET8, SST, EOF) then one worksheet
    (BOF, DIMENSIONS, the given cell records, EOF)."""
    def globals_part(offset):
        boundsheet = record(BOUNDSHEET,
                            struct.pack("<I", offset)   # lbPlyPos: the sheet's BOF in this stream
                            + b"\x00"                   # hsState: visible
                            + b"\x00"                   # dt: worksheet
                            + short_unicode(sheet_name))
        return bof(0x0005) + globals_extra + boundsheet + (sst_records or b"") + record(EOF)

    offset = len(globals_part(0))
    sheet = (bof(0x0010)
             # rwMic, rwMac (exclusive), colMic, colMac (exclusive), reserved
             + record(DIMENSIONS, struct.pack("<IIHHH", *dimensions, 0))
             + sheet_cells + record(EOF))
    return globals_part(offset if sheet_offset is None else sheet_offset) + sheet


ENDOFCHAIN, FREESECT, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF


def compound_file(streams, corrupt_fat=None):
    """A version 3 compound file (512-byte sectors) with the given root streams,
    each stored in regular sectors (padded to the 4096-byte mini-stream cutoff).
    Layout: stream sectors, then the directory sector, then the FAT sector.
    `corrupt_fat(fat, starts)` may rewrite FAT links before they are written."""
    sector = 512
    names = list(streams)
    data = [streams[n] + b"\x00" * max(0, 4096 - len(streams[n])) for n in names]
    starts, fat, body = [], [], b""
    for blob in data:
        count = (len(blob) + sector - 1) // sector
        starts.append(len(fat))
        fat += [len(fat) + k + 1 for k in range(count - 1)] + [ENDOFCHAIN]
        body += blob + b"\x00" * (count * sector - len(blob))
    directory_sector = len(fat)
    fat.append(ENDOFCHAIN)
    fat_sector = len(fat)
    fat.append(FATSECT)
    assert len(fat) <= sector // 4
    if corrupt_fat:
        corrupt_fat(fat, starts)
    fat += [FREESECT] * (sector // 4 - len(fat))

    def entry(name, kind, child, right, start, size):
        encoded = name.encode("utf-16-le") + b"\x00\x00"
        return (encoded.ljust(64, b"\x00")            # name, UTF-16LE, NUL-terminated
                + struct.pack("<H", len(encoded))      # name length in bytes, NUL included
                + struct.pack("<BB", kind, 1)          # object type (5 root, 2 stream), colour black
                + struct.pack("<III", NOSTREAM, right, child)  # left sibling, right sibling, child
                + b"\x00" * 16                         # CLSID
                + b"\x00" * 4                          # state bits
                + b"\x00" * 16                         # creation and modification times
                + struct.pack("<IQ", start, size))     # starting sector, stream size

    entries = entry("Root Entry", 5, 1 if names else NOSTREAM, NOSTREAM, ENDOFCHAIN, 0)
    for i, name in enumerate(names):
        right = i + 2 if i + 1 < len(names) else NOSTREAM
        entries += entry(name, 2, NOSTREAM, right, starts[i], len(data[i]))
    entries = entries.ljust(sector, b"\x00")  # unused entries are all zero

    header = (bytes.fromhex("D0CF11E0A1B11AE1")   # signature
              + b"\x00" * 16                       # CLSID
              + struct.pack("<HH", 0x003E, 3)      # minor version, major version 3
              + struct.pack("<H", 0xFFFE)          # byte order: little-endian
              + struct.pack("<HH", 9, 6)           # sector shift (512), mini sector shift (64)
              + b"\x00" * 6                        # reserved
              + struct.pack("<I", 0)               # directory sectors (0 in version 3)
              + struct.pack("<I", 1)               # FAT sectors
              + struct.pack("<I", directory_sector)  # first directory sector
              + struct.pack("<I", 0)               # transaction signature
              + struct.pack("<I", 4096)            # mini stream cutoff
              + struct.pack("<II", ENDOFCHAIN, 0)  # first MiniFAT sector, MiniFAT sectors
              + struct.pack("<II", ENDOFCHAIN, 0)  # first DIFAT sector, DIFAT sectors
              + struct.pack("<I", fat_sector)      # DIFAT[0]: the one FAT sector
              + struct.pack("<I", FREESECT) * 108)  # DIFAT[1..108] unused
    assert len(header) == sector
    return header + body + entries + b"".join(struct.pack("<I", v) for v in fat)


def minimal_cells():
    # LABEL at A1: rw, col, ixfe, then the string "OK1234".
    return record(LABEL, struct.pack("<HHH", 0, 0, 15) + unicode_string("OK1234"))


def hand_built(out):
    def write(name, blob):
        with open(os.path.join(out, name), "wb") as f:
            f.write(blob)

    valid = workbook_stream(minimal_cells())
    write("minimal_label.xls", compound_file({"Workbook": valid}))

    # The Workbook stream's chain leads back to its own first sector.
    def cycle(fat, starts):
        fat[starts[0] + 1] = starts[0]
    write("fat_cycle.xls", compound_file({"Workbook": valid}, corrupt_fat=cycle))

    # The Workbook stream's second sector is a sector far past the file's end.
    def past_end(fat, starts):
        fat[starts[0]] = 999
    write("sector_index_past_end.xls", compound_file({"Workbook": valid}, corrupt_fat=past_end))

    # SST claims one 50-character string but holds 10 characters; no CONTINUE follows.
    truncated_sst = record(SST, struct.pack("<II", 1, 1)        # cstTotal, cstUnique
                           + struct.pack("<HB", 50, 0)          # cch 50, compressed
                           + b"ABCDEFGHIJ")                     # only 10 characters
    write("truncated_sst.xls", compound_file({"Workbook": workbook_stream(
        record(LABELSST, struct.pack("<HHHI", 0, 0, 15, 0)), sst_records=truncated_sst)}))

    # A LABELSST cell names string 5 of a one-string table.
    one_string = record(SST, struct.pack("<II", 1, 1) + unicode_string("ONLY"))
    write("labelsst_index_past_table.xls", compound_file({"Workbook": workbook_stream(
        record(LABELSST, struct.pack("<HHHI", 0, 0, 15, 5)), sst_records=one_string)}))

    # Two SST records: the second, shorter table replaces the first, so
    # string 1 (of the first table only) is missing, not read past the text.
    first_table = record(SST, struct.pack("<II", 2, 2) + unicode_string("AAAAAAAA") + unicode_string("BBBBBBBB"))
    write("labelsst_into_replaced_table.xls", compound_file({"Workbook": workbook_stream(
        record(LABELSST, struct.pack("<HHHI", 0, 0, 15, 1)), sst_records=first_table + one_string)}))

    # SST strings crossing CONTINUE records: string 0 starts compressed and
    # goes on as UTF-16 (option byte 0x01 at the CONTINUE's start); string 1's
    # rich-text runs cross into the next CONTINUE, which then starts with a
    # run, not an option byte; string 2 starts as UTF-16 and goes on
    # compressed, its phonetic data crossing one more CONTINUE.
    switching_sst = (
        record(SST, struct.pack("<II", 3, 3)           # cstTotal, cstUnique
               + struct.pack("<HB", 8, 0)              # string 0: cch 8, compressed
               + b"ABCD")                              # its first 4 characters
        + record(CONTINUE, b"\x01"                     # option byte: UTF-16 from here
                 + "ÑΩ€Z".encode("utf-16-le")          # its last 4 characters
                 + struct.pack("<HBH", 3, 0x08, 2)     # string 1: cch 3, compressed, rich, cRun 2
                 + b"XYZ"                              # its characters
                 + b"\x00\x00\x01\x00")                # run 1 of 2 (ich, ifnt)
        + record(CONTINUE, b"\x02\x00\x02\x00"         # run 2, no option byte before runs
                 + struct.pack("<HBI", 4, 0x05, 6)     # string 2: cch 4, UTF-16 + phonetic, cbExtRst 6
                 + "Ωa".encode("utf-16-le"))           # its first 2 characters
        + record(CONTINUE, b"\x00"                     # option byte: compressed from here
                 + b"bc"                               # its last 2 characters
                 + b"\x01\x02\x03")                    # phonetic data, first 3 of 6 bytes
        + record(CONTINUE, b"\x04\x05\x06"))            # phonetic data, last 3 bytes
    write("sst_continue_switches_character_width.xls", compound_file({"Workbook": workbook_stream(
        record(LABELSST, struct.pack("<HHHI", 0, 0, 15, 0))
        + record(LABELSST, struct.pack("<HHHI", 0, 1, 15, 1))
        + record(LABELSST, struct.pack("<HHHI", 0, 2, 15, 2)), sst_records=switching_sst)}))

    # Every cell record kind in a sheet whose DIMENSIONS start at B3 (rows 2..4,
    # columns 1..7). Styles: XF 0 General, 1 custom "dd/mm/yyyy" (FORMAT 164),
    # 2 built-in 14, 3 built-in 22, 4 built-in 10 (0.00%), 5 custom "[Red]0".
    styles = (record(FORMAT, struct.pack("<H", 164) + unicode_string("dd/mm/yyyy"))
              + record(FORMAT, struct.pack("<H", 165) + unicode_string("[Red]0"))
              + xf(0) + xf(164) + xf(14) + xf(22) + xf(10) + xf(165))
    cells = (
        # Row 2: BOOLERR true, false and #N/A (0x2A with fError 1); RSTRING
        # with one formatting run after its text; LABEL in UTF-16.
        record(BOOLERR, struct.pack("<HHHBB", 2, 1, 0, 1, 0))
        + record(BOOLERR, struct.pack("<HHHBB", 2, 2, 0, 0, 0))
        + record(BOOLERR, struct.pack("<HHHBB", 2, 3, 0, 0x2A, 1))
        + record(RSTRING, struct.pack("<HHH", 2, 4, 0) + unicode_string("Rico")
                 + struct.pack("<H", 1) + struct.pack("<HH", 0, 5))  # cRun 1, run (ich, ifnt)
        + record(LABEL, struct.pack("<HHH", 2, 5, 0) + unicode_string("Ωmega", high_byte=True))
        # Row 3: NUMBER 45000.5 under each style: date, date, date-time, percent, [Red]0.
        + b"".join(record(NUMBER, struct.pack("<HHHd", 3, 1 + i, 1 + i, 45000.5)) for i in range(5))
        # Row 3, column 6: a NUMBER without a style.
        + record(NUMBER, struct.pack("<HHHd", 3, 6, 0, 45000.5))
        # Row 4: formula results: text (SHRFMLA, then STRING split by a
        # CONTINUE that switches to UTF-16), boolean, error, empty text, number.
        + formula(4, 1, 0, special_result(0))
        + record(SHRFMLA, b"\x00" * 10)
        + record(STRING, struct.pack("<HB", 6, 0) + b"Tex")        # cch 6, compressed, 3 of 6 characters
        + record(CONTINUE, b"\x01" + "to€".encode("utf-16-le"))    # option byte UTF-16, last 3 characters
        + formula(4, 2, 0, special_result(1, 1))
        + formula(4, 3, 0, special_result(2, 0x07))                # #DIV/0!
        + formula(4, 4, 0, special_result(3))
        + formula(4, 5, 2, struct.pack("<d", 45000.25))            # a number under format 14
        # A STRING record with no string formula before it is ignored.
        + record(STRING, unicode_string("HUERFANO"))
        # An embedded chart substream; the NUMBER inside it is no cell of the sheet.
        + bof(0x0020) + record(NUMBER, struct.pack("<HHHd", 4, 7, 0, 99.0)) + record(EOF)
        # MULRK at row 4, columns 6 and 7: RK integer 7 (7 << 2 | 2) and RK 12.34 (1234 << 2 | 3).
        + record(MULRK, struct.pack("<HH", 4, 6) + struct.pack("<HI", 0, 7 << 2 | 2)
                 + struct.pack("<HI", 0, 1234 << 2 | 3) + struct.pack("<H", 7)))
    write("cell_records_from_b3.xls", compound_file({"Workbook": workbook_stream(
        cells, globals_extra=styles, dimensions=(2, 5, 1, 8))}))

    # BIFF5: the records live in a stream called "Book" and BOF says 0x0500.
    biff5 = record(BOF, struct.pack("<HHHH", 0x0500, 0x0005, 0x0DBB, 0x07CC)) + record(EOF)
    write("biff5_book_stream.xls", compound_file({"Book": biff5}))

    # A "Workbook" stream holding BIFF5 records (some writers name it so).
    write("biff5_workbook_stream.xls", compound_file({"Workbook": biff5}))

    # FILEPASS right after the globals BOF: RC4 encryption, wType 1, then the
    # encryption header (version, salt, verifier); its bytes do not matter here.
    filepass = record(FILEPASS, struct.pack("<HHH", 1, 1, 1) + b"\x00" * 48)
    write("encrypted_filepass.xls", compound_file({"Workbook": workbook_stream(minimal_cells(), globals_extra=filepass)}))

    # An encrypted .xlsx: EncryptionInfo and EncryptedPackage streams, no Workbook.
    write("encrypted_package.xls", compound_file({
        "EncryptionInfo": struct.pack("<HHI", 4, 4, 0x40),  # version 4.4 (agile), flags
        "EncryptedPackage": struct.pack("<Q", 1000) + b"\x00" * 64}))  # size, then ciphertext

    # BOUNDSHEET8 points past the end of the Workbook stream.
    write("boundsheet_offset_past_end.xls", compound_file({"Workbook": workbook_stream(
        minimal_cells(), sheet_offset=0x00FFFFFF)}))

    # A compound file with no workbook stream at all (a word-processor file, say).
    write("no_workbook_stream.xls", compound_file({"WordDocument": b"\x00" * 16}))

    # The first file of the set, cut after its header and first sector.
    with open(os.path.join(out, "minimal_label.xls"), "rb") as f:
        write("truncated_compound_file.xls", f.read()[:1024])


def main():
    os.makedirs(OUT, exist_ok=True)
    xlwt_template(os.path.join(OUT, "xlwt_template.xls"))
    xlwt_dates_1904(os.path.join(OUT, "xlwt_dates_1904.xls"))
    xlwt_sheet_choice(os.path.join(OUT, "xlwt_no_sheet_named_exactly_matriculas.xls"))
    xlwt_empty_first_sheet(os.path.join(OUT, "xlwt_empty_first_sheet.xls"))
    tmp = tempfile.mkdtemp()
    try:
        formulas_workbook(os.path.join(tmp, "formulas.xlsx"))
        convert_with_soffice(os.path.join(tmp, "formulas.xlsx"),
                             os.path.join(OUT, "libreoffice_hidden_matriculas_formulas.xls"))
        convert_with_ssconvert(os.path.join(tmp, "formulas.xlsx"),
                               os.path.join(OUT, "gnumeric_hidden_matriculas_formulas.xls"))
        long_strings_workbook(os.path.join(tmp, "long.xlsx"))
        convert_with_soffice(os.path.join(tmp, "long.xlsx"), os.path.join(OUT, "libreoffice_long_shared_strings.xls"))
        convert_with_ssconvert(os.path.join(tmp, "long.xlsx"), os.path.join(OUT, "gnumeric_long_shared_strings.xls"))
        dates_workbook(os.path.join(tmp, "dates.xlsx"))
        convert_with_soffice(os.path.join(tmp, "dates.xlsx"), os.path.join(OUT, "libreoffice_date_formats.xls"))
        convert_with_ssconvert(os.path.join(tmp, "dates.xlsx"), os.path.join(OUT, "gnumeric_date_formats.xls"))
        dates_1904_workbook(os.path.join(tmp, "d1904.xlsx"))
        convert_with_soffice(os.path.join(tmp, "d1904.xlsx"), os.path.join(OUT, "libreoffice_dates_1904.xls"))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    hand_built(OUT)


if __name__ == "__main__":
    main()
