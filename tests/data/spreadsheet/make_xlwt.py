# Writes xlwt.xls with python3-xlwt: times of day, a duration and the zero
# date under date and time formats, 8-bit (compressed) texts with Latin-1
# and U+0080..U+009F characters, enough shared strings to run into
# CONTINUE records, a sheet with a Latin-1 name.
import sys
import xlwt

book = xlwt.Workbook()
sheet = book.add_sheet('Zeiten')
formats = ['hh:mm', '[h]:mm', 'yyyy-mm-dd', 'yyyy-mm-dd hh:mm:ss', 'General', '0.00']
values = [0.5, 1.75, 0, 45000.25, 0.5, -3.25]
for i, (value, fmt) in enumerate(zip(values, formats)):
    sheet.write(i, 0, value, xlwt.easyxf(num_format_str=fmt))
    sheet.write(i, 1, fmt)
sheet.write(7, 0, 'caf\xe9 \xf1 \xdf')
sheet.write(8, 0, ''.join(chr(c) for c in range(0x80, 0xA0)))
sheet.write(9, 0, 'wide \u0416 \u20ac')
sheet.write(10, 0, True)
second = book.add_sheet('Gr\xfcn \xe9t\xe9')
for r in range(800):
    second.write(r, 0, 'entry %d \xe9' % r)
    second.write(r, 1, r * 0.5)
book.save(sys.argv[1] if len(sys.argv) > 1 else 'xlwt.xls')
