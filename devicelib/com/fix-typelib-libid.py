#!/usr/bin/env python3
"""widl 7.0 writes the last byte of this library's id wrongly into the type library
(the header it makes of the same file has it right). Puts the id's last byte back, and
fails when the id's first fifteen bytes are not found exactly once.
Usage: fix-typelib-libid.py <file.tlb> <libid>"""
import sys
import uuid

path, libid = sys.argv[1], uuid.UUID(sys.argv[2]).bytes_le
data = bytearray(open(path, 'rb').read())
at = data.find(libid[:15])
if at < 0 or data.find(libid[:15], at + 1) >= 0:
    sys.exit('fix-typelib-libid: the library id is not in %s once' % path)
if data[at + 15] != libid[15]:
    data[at + 15] = libid[15]
    open(path, 'wb').write(data)
