#!/usr/bin/env python3
"""Writes the QR code of the Remote page's test address as python3-qrcodegen (Debian's
package) makes it: encode_text(text, Ecc.LOW) with the library's defaults. The tests
compare the page's modules with these rows, an oracle that is not our encoder.

    make_server_code.py OUT.h           writes the header
    make_server_code.py --check OUT.h   exits 1 unless the header is what the library gives"""
import sys

try:
    from qrcodegen import QrCode
except ImportError:
    # Debian's package, when another python3 comes first on PATH.
    sys.path.append('/usr/lib/python3/dist-packages')
    from qrcodegen import QrCode

TEXT = '192.168.1.20'


def header():
    code = QrCode.encode_text(TEXT, QrCode.Ecc.LOW)
    rows = [''.join('#' if code.get_module(x, y) else '.' for x in range(code.get_size()))
            for y in range(code.get_size())]
    lines = ['// Made by make_server_code.py with python3-qrcodegen: encode_text("%s", Ecc.LOW).' % TEXT,
             '// Version %d, level %s, mask %d. Do not edit.' % (
                 code.get_version(), 'LMQH'[code.get_error_correction_level().ordinal], code.get_mask()),
             '#pragma once', '',
             'namespace main::setting::testdata {', '',
             'constexpr const char kServerCodeText[] = "%s";' % TEXT,
             'constexpr int kServerCodeSide = %d;' % code.get_size(),
             '// Row by row from the top; "#" dark.',
             'constexpr const char* kServerCodeRows[kServerCodeSide] = {']
    lines += ['    "%s",' % row for row in rows]
    lines += ['};', '', '}  // namespace main::setting::testdata', '']
    return '\n'.join(lines)


def main(args):
    if len(args) == 2 and args[0] == '--check':
        with open(args[1]) as f:
            if f.read() != header():
                sys.exit('%s is not what python3-qrcodegen gives for %s' % (args[1], TEXT))
        print('%s matches python3-qrcodegen' % args[1])
        return
    if len(args) != 1:
        sys.exit(__doc__)
    with open(args[0], 'w') as f:
        f.write(header())


if __name__ == '__main__':
    main(sys.argv[1:])
