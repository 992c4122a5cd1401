# Fills the cache of the external workbook in an .xlsx LibreOffice made
# from libreoffice-external.fods (its cache comes out empty): Data!A1:A3 of
# other.xls hold 11, 55 and 99.
import sys, zipfile
src, dst = sys.argv[1], sys.argv[2]
cells = ''.join('<row r="%d"><cell r="A%d"><v>%d</v></cell></row>' % (r, r, v)
                for r, v in ((1, 11), (2, 55), (3, 99)))
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, 'w', zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == 'xl/externalLinks/externalLink1.xml':
            data = data.replace(b'<sheetData sheetId="0"></sheetData>',
                                ('<sheetData sheetId="0">%s</sheetData>' % cells).encode())
        zout.writestr(item, data)
