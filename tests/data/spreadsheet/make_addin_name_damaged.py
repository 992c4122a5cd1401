# Writes a copy of libreoffice-new-functions.xls whose add-in name NETWORKDAYS is
# damaged: the last letter of its EXTERNNAME record is a zero byte, so the
# name reads "NETWORKDAY" and a character no name may hold.
import sys
src, dst = sys.argv[1], sys.argv[2]
data = open(src, 'rb').read()
name = b'\x0b\x00NETWORKDAYS'
assert data.count(name) == 1
open(dst, 'wb').write(data.replace(name, b'\x0b\x00NETWORKDAY\x00'))
