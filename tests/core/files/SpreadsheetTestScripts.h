#pragma once

// Python scripts (run with openpyxl) that make and check the workbooks of tst_Spreadsheet; kept apart
// because raw string literals confuse moc.

// A workbook as a spreadsheet program writes it: two sheets, numbers, a boolean, a gap of empty cells and inline
// strings (openpyxl here writes every text inline); then all texts but one are moved to a shared strings part as
// Excel keeps them, one of them in rich text runs with a phonetic run that is not part of the text.
const char* const kMakeWorkbook = R"py(
import sys, re, zipfile, shutil, openpyxl
path = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Prices'
ws['A1'] = 'Part'; ws['B1'] = 'Price'; ws['C1'] = 'Qty'
ws['A2'] = 'PX-100'; ws['B2'] = 12.5; ws['C2'] = 42; ws['E2'] = True
ws['A3'] = 'PX-200 \u00bd"'; ws['C3'] = 0.1 + 0.2
ws['D5'] = 'inline & text'
ws['A6'] = '  padded  '
wb.create_sheet('Other')['A1'] = 'not this one'
wb.save(path)
strings = []
def share(m):
    if m.group(1) == 'D5':
        return m.group(0)
    strings.append(m.group(2))
    return '<c r="%s" t="s"><v>%d</v></c>' % (m.group(1), len(strings) - 1)
def item(text):
    if text == 'Part':
        return '<si><r><t>Pa</t></r><r><rPr><b/></rPr><t>rt</t></r><rPh sb="0" eb="1"><t>pa</t></rPh></si>'
    return '<si><t xml:space="preserve">%s</t></si>' % text
tmp = path + '.tmp'
with zipfile.ZipFile(path) as src, zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED) as dst:
    for info in src.infolist():
        data = src.read(info.filename).decode('utf-8')
        if info.filename == 'xl/worksheets/sheet1.xml':
            data = re.sub(r'<c r="([A-Z]+[0-9]+)" t="inlineStr"><is><t[^>]*>(.*?)</t></is></c>', share, data)
        elif info.filename == 'xl/_rels/workbook.xml.rels':
            data = data.replace('</Relationships>', '<Relationship Type="http://schemas.openxmlformats.org/'
                'officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml" Id="rIdS"/></Relationships>')
        elif info.filename == '[Content_Types].xml':
            data = data.replace('</Types>', '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
        dst.writestr(info, data)
    dst.writestr('xl/sharedStrings.xml', '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        + ''.join(item(text) for text in strings) + '</sst>')
shutil.move(tmp, path)
assert len(strings) == 6, strings
)py";

// Prints the first sheet's values and the widths of columns A to C of a workbook as JSON.
const char* const kReadWorkbook = R"py(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = [[c for c in r] for r in ws.iter_rows(values_only=True)]
widths = [ws.column_dimensions[l].width for l in 'ABC']
print(json.dumps({'title': ws.title, 'rows': rows, 'widths': widths}))
)py";

// A hand-made .xlsx with the given first sheet XML (no shared strings).
const char* const kMakeRawXlsx = R"py(
import sys, zipfile
path, sheet = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path, 'w') as z:
    z.writestr('xl/workbook.xml', '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>')
    z.writestr('xl/worksheets/sheet1.xml', '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<sheetData>' + sheet + '</sheetData></worksheet>')
)py";

// A zip whose workbook part unpacks to more than the reader takes (257 MB of zeros, about 250 KB packed).
const char* const kMakeZipBomb = R"py(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    with z.open('xl/workbook.xml', 'w', force_zip64=True) as f:
        block = b'\0' * (1 << 20)
        for i in range(257):
            f.write(block)
)py";

// A bare compound file whose "Workbook" stream holds a BIFF8 workbook of one worksheet with formula records at
// B2 and D7 beside a plain number: enough for the formula scan, not a workbook a spreadsheet program writes.
const char* const kMakeBiffWithFormulas = R"py(
import sys, struct
def rec(kind, data): return struct.pack('<HH', kind, len(data)) + data
bof = lambda t: rec(0x0809, struct.pack('<HHHHII', 0x0600, t, 0, 0, 0, 0))
formula = lambda r, c: rec(0x0006, struct.pack('<HHH8sHIH', r, c, 0, b'\0' * 8, 0, 0, 0))
name = b'Prices'
globals_ = bof(5) + rec(0x0085, struct.pack('<IBBBB', 0, 0, 0, len(name), 0) + name) + rec(0x000A, b'')
sheet = bof(0x10) + formula(1, 1) + rec(0x0203, struct.pack('<HHHd', 2, 0, 0, 4.5)) + formula(6, 3) + rec(0x000A, b'')
boundsheet_at = len(bof(5))
globals_ = globals_[:boundsheet_at + 4] + struct.pack('<I', len(globals_)) + globals_[boundsheet_at + 8:]
stream = globals_ + sheet
stream += b'\0' * (4096 - len(stream))
sectors = len(stream) // 512
fat = [0xFFFFFFFD, 0xFFFFFFFE] + [3 + i for i in range(sectors - 1)] + [0xFFFFFFFE]
fat += [0xFFFFFFFF] * (128 - len(fat))
def entry(label, kind, start, size):
    encoded = label.encode('utf-16-le') + b'\0\0'
    return (encoded.ljust(64, b'\0') + struct.pack('<HBB', len(encoded), kind, 1) + struct.pack('<III', 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF if kind == 2 else 1)
            + b'\0' * 36 + struct.pack('<III', start, size, 0))
directory = entry('Root Entry', 5, 0xFFFFFFFE, 0) + entry('Workbook', 2, 2, len(stream))
directory = directory.ljust(512, b'\0')
header = b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16 + struct.pack('<HHHH', 0x3E, 3, 0xFFFE, 9) + struct.pack('<H', 6)
header += b'\0' * 10 + struct.pack('<IIIIIIII', 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
header += struct.pack('<I', 0) + struct.pack('<I', 0xFFFFFFFF) * 108
assert len(header) == 512, len(header)
with open(sys.argv[1], 'wb') as f:
    f.write(header + struct.pack('<128I', *fat) + directory + stream)
)py";

// A workbook whose sheet part is well-formed XML that unpacks to 300 MB of blanks (about 300 KB packed).
const char* const kMakeSheetBomb = R"py(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>')
    with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as f:
        f.write(b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
        block = b' ' * (1 << 20)
        for i in range(300):
            f.write(block)
        f.write(b'</sheetData></worksheet>')
)py";
