# Writes xlwt-cut.xls: a workbook of six sheets written by python3-xlwt
# whose "Workbook" stream is cut exactly where the sixth sheet's BOF would
# begin (the offset its BOUNDSHEET record gives), then wrapped again in a
# valid compound file with xlwt's own container writer. The globals and
# the first five sheets are whole; the sixth sheet is declared but its
# records are never found.
import io
import struct
import sys
import xlrd.compdoc
import xlwt
import xlwt.CompoundDoc

book = xlwt.Workbook()
for i in range(6):
    sheet = book.add_sheet('Region %d' % (i + 1))
    sheet.write(0, 0, 'sheet %d' % (i + 1))
    sheet.write(1, 0, i + 1)
whole = io.BytesIO()
book.save(whole)
stream = bytes(xlrd.compdoc.CompDoc(whole.getvalue()).get_named_stream('Workbook'))

offsets = []
at = 0
while at + 4 <= len(stream):
    num, size = struct.unpack_from('<HH', stream, at)
    if num == 0x0085:  # BOUNDSHEET: the stream offset of the sheet's BOF
        offsets.append(struct.unpack_from('<I', stream, at + 4)[0])
    if num == 0x000A and offsets:  # EOF of the globals
        break
    at += 4 + size
assert len(offsets) == 6
xlwt.CompoundDoc.XlsDoc().save(sys.argv[1] if len(sys.argv) > 1 else 'xlwt-cut.xls', stream[:offsets[5]])
