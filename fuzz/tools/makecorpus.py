#!/usr/bin/env python3
"""Writes the small generated seeds and dictionaries of the fuzz targets.

Run from the repository root: python3 fuzz/tools/makecorpus.py
The skin seeds and dictionary follow the key table in src/skin/skinkeys.cpp; the archive seeds are
ZIPs made here byte for byte (links, hostile names, data descriptors, ZIP64), so that the fuzzer
starts from every structure the extraction layer has a branch for.
"""
import io
import os
import re
import stat
import struct
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def write(path, data):
    path = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


# ---- skin -----------------------------------------------------------------------------------

def skin_keys():
    text = open(os.path.join(ROOT, 'src/skin/skinkeys.cpp'), encoding='utf-8').read()
    return re.findall(r'\{"([a-z0-9]+=[a-z]*)",\s*(\w+),\s*(Txt|Num|Col|Flg)', text)


def skin_seeds():
    keys = skin_keys()
    values = {'Txt': 'Tavimo Caption', 'Num': '1200', 'Col': 'C0FFEE', 'Flg': ''}
    # Twips for places and sizes, but points for font sizes.
    lines = [k + ('12' if 'fontsize' in k else values[kind]) for k, _, kind in keys]
    write('fuzz/skin/corpus/all-keys.ini', ('\r\n'.join(lines) + '\r\n').encode())
    write('fuzz/skin/corpus/mixed-case.ini',
          b'FontSize=12\r\nFONT= DejaVu Sans\r\nfontbold=TRUE and more\r\nForeColor=0000FF\r\n'
          b'backcolor=ff0000\r\n viewnfofontbold=true\r\nviewnfofontbold=false\r\n[section]\r\n; comment\r\n')
    write('fuzz/skin/corpus/odd-numbers.ini',
          b'fontsize=  -20 \r\nmainwidth=1e3\nmainheight=+3.5\rokbuttonwidth=99999999999\r\n'
          b'fontsize=0\r\nfontsize=0.0001\r\nmainwidth=-1\r\ntextbackcolor=FFFFFFFF\r\nforecolor=80000012\r\n')
    write('fuzz/skin/corpus/bad-values.ini', b'forecolor=&HFFFFFF\r\nforecolor=#FFFFFF\r\nfontsize=\r\n')
    write('fuzz/skin/corpus/cp1252.ini', b'exitbutton=Beenden \x80 \xe4\xf6\xfc\r\nfont=Caf\xe9\r\n')
    write('fuzz/skin/corpus/utf8-bom.ini', b'\xef\xbb\xbfexitbutton=\xe2\x82\xac Ende\r\n')
    # Media made to hurt: sizes no screen shows, the look set over and over, a bad line of 64 KB.
    write('fuzz/skin/corpus/hostile-sizes.ini',
          b'mainfrmwidth=1e30\r\nmainfrmheight=1e30\r\nviewnfofrmwidth=1e30\r\nviewnfofrmheight=3.4e38\r\n'
          b'browserfrmwidth=-1e30\r\nunzipformheight=99999999\r\n')
    write('fuzz/skin/corpus/font-lines.ini',
          b'font=DejaVu Sans\r\nfontsize=9\r\nfontbold=true\r\nforecolor=00FFFF\r\ntextbackcolor=102030\r\n' * 200)
    write('fuzz/skin/corpus/long-bad-line.ini', b'mainfrmwidth=' + b'x' * 65536 + b'\r\nfont=After\r\n')
    # Captions of 64 KB, which the labels show cut while the action button compares them whole.
    write('fuzz/skin/corpus/long-captions.ini',
          b'maintitle=' + b't' * 65536 + b'\r\nsetupbutton=' + b's' * 65536 + b'\r\nunpackbutton=' + b'u' * 65536
          + b'\r\nokbutton=' + b'o' * 65536 + b'\r\n')
    dictionary = ['"%s"' % k for k, _, _ in keys]
    dictionary += ['"\\x0d\\x0a"', '"&H"', '"#"', '"true"', '"1e38"', '"-"', '"."', '"FFFFFF"', '"8000000E"']
    write('fuzz/skin/skin.dict', ('\n'.join(dictionary) + '\n').encode())


# ---- archive --------------------------------------------------------------------------------

def zip_with(members, **kw):
    """members: (name, data, mode, deflate)"""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', **kw) as z:
        for name, data, mode, deflate in members:
            info = zipfile.ZipInfo(name, date_time=(2001, 2, 3, 4, 5, 6))
            info.create_system = 3  # Unix, so that the mode counts
            info.external_attr = (mode & 0xFFFF) << 16
            if stat.S_ISDIR(mode):
                info.external_attr |= 0x10
            info.compress_type = zipfile.ZIP_DEFLATED if deflate else zipfile.ZIP_STORED
            z.writestr(info, data)
    return buf.getvalue()


F = 0o100644
D = 0o040755
L = 0o120777


def raw_zip(entries, descriptor=False):
    """Hand-made ZIP: entries of (name bytes, data, method, mode[, flags]); with descriptor the
    local header holds no sizes and a data descriptor follows the data."""
    out = b''
    central = b''
    for name, data, method, mode, *more in entries:
        crc = zlib.crc32(data) & 0xFFFFFFFF
        packed = data if method == 0 else zlib.compress(data)[2:-4]
        flags = (0x08 if descriptor else 0) | (more[0] if more else 0)
        offset = len(out)
        local_crc, local_c, local_u = (0, 0, 0) if descriptor else (crc, len(packed), len(data))
        out += struct.pack('<IHHHHHIIIHH', 0x04034B50, 20, flags, method, 0, 0x2A21,
                           local_crc, local_c, local_u, len(name), 0) + name + packed
        if descriptor:
            out += struct.pack('<IIII', 0x08074B50, crc, len(packed), len(data))
        central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 0x031E, 20, flags, method, 0, 0x2A21,
                               crc, len(packed), len(data), len(name), 0, 0, 0, 0, (mode & 0xFFFF) << 16,
                               offset) + name
    end = struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(out), 0)
    return out + central + end


def archive_seeds():
    c = 'fuzz/archive/corpus/'
    text = b'Hello from the package.\r\n' * 4
    write(c + 'stored-and-deflated.zip', zip_with([
        ('README.TXT', text, F, False), ('DATA/', b'', D, False), ('DATA/BIG.BIN', b'\0' * 3000, F, True),
        ('DATA/SUB/NOTE.TXT', text, F, True)]))
    write(c + 'links.zip', zip_with([
        ('dir/', b'', D, False), ('dir/file.txt', text, F, False), ('dir/up', b'..', L, False),
        ('same', b'dir/file.txt', L, False), ('dir/deep/', b'', D, False), ('dir/deep/two', b'../up', L, False)]))
    write(c + 'link-then-through.zip', zip_with([
        ('escape', b'.', L, False), ('escape/x.txt', text, F, False)]))
    write(c + 'hostile-names.zip', zip_with([
        ('../evil.txt', text, F, False), ('/abs.txt', text, F, False), ('C:\\win.txt', text, F, False),
        ('a\\..\\..\\b.txt', text, F, False), ('./././ok.txt', text, F, False)]))
    write(c + 'hostile-links.zip', zip_with([
        ('out', b'../../etc', L, False), ('absolute', b'/etc/passwd', L, False), ('empty', b'', L, False),
        ('climb', b'a/../../x', L, False)]))
    write(c + 'modes.zip', zip_with([
        ('setuid', b'#!/bin/sh\n', 0o104755, False), ('fifo', b'', 0o010644, False),
        ('locked/', b'', 0o040000, False), ('locked/in.txt', text, 0o100000, False)]))
    write(c + 'same-name-twice.zip', raw_zip([
        (b'twice.txt', b'first', 0, F), (b'twice.txt', b'second', 8, F), (b'twice.txt/', b'', 0, D)]))
    write(c + 'data-descriptor.zip', raw_zip([
        (b'streamed.txt', text * 8, 8, F), (b'folder/', b'', 0, D), (b'folder/s.bin', bytes(range(256)), 8, F)],
        descriptor=True))
    write(c + 'empty.zip', struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 0, 0, 0, 0, 0))
    write(c + 'comment.zip', zip_with([('a.txt', b'a', F, False)]) [:-2] + struct.pack('<H', 7) + b'comment')
    big = io.BytesIO()
    with zipfile.ZipFile(big, 'w', allowZip64=True) as z:
        with z.open(zipfile.ZipInfo('zip64.bin', date_time=(2001, 2, 3, 4, 5, 6)), 'w', force_zip64=True) as m:
            m.write(b'zip64 data ' * 10)
    write(c + 'zip64.zip', big.getvalue())
    # Damage: a bad checksum, a short data stream, a truncated archive.
    good = raw_zip([(b'crc.txt', text, 0, F)])
    write(c + 'bad-crc.zip', good.replace(struct.pack('<I', zlib.crc32(text) & 0xFFFFFFFF),
                                          struct.pack('<I', 0xDEADBEEF)))
    write(c + 'truncated.zip', zip_with([('t.bin', bytes(range(256)) * 8, F, True)])[:300])
    utf = zipfile.ZipInfo('Gr\u00fc\u00dfe/\u00e4\u00f6\u00fc|pipe.txt', date_time=(2001, 2, 3, 4, 5, 6))
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        z.writestr(utf, text)
    write(c + 'utf8-names.zip', buf.getvalue())
    # Written as to a pipe and without a directory: the header pass must inflate each entry to
    # find the next. Names of 64 KB and one component longer than a file system allows.
    streamed = raw_zip([(b'zeros.bin', bytes(1 << 16), 8, F), (b'after.txt', text, 8, F)], descriptor=True)
    write(c + 'descriptor-no-directory.zip', streamed[:streamed.index(struct.pack('<I', 0x02014B50))])
    write(c + 'long-names.zip', raw_zip([
        (b'first.txt', text, 0, F), (b'n' * 65000 + b'.txt', text, 0, F),
        (b'dir/' + b'c' * 300 + b'/x.txt', text, 0, F)]))
    # Links whose ".." is turned into a way out by a link written after them.
    write(c + 'link-order-after.zip', zip_with([
        ('l', b'd/../outside/keep.txt', L, False), ('d', b'.', L, False)]))
    write(c + 'link-chain-to-root.zip', zip_with(
        [('up', b'a/b/c/d/e/f/g/h/' + b'../' * 8, L, False)] + [(n, b'.', L, False) for n in 'abcdefgh']))
    # Strong encryption with the headers' values masked and a directory that reads as garbage.
    masked = raw_zip([(b'1', bytes(range(64)), 0, F, 0x2041)])
    at = masked.index(struct.pack('<I', 0x02014B50))
    write(c + 'strong-encrypted-directory.zip',
          masked[:at] + bytes((0xA5 ^ i) & 0xFF for i in range(at, len(masked) - 22)) + masked[-22:])
    # Names that cannot all have their place: one case apart, a file used as a folder, a name
    # flagged UTF-8 that is not, names with controls, names like the run's hidden temporaries.
    write(c + 'names-that-clash.zip', raw_zip([
        (b'README', text, 0, F), (b'readme', text, 0, F), (b'a', text, 0, F), (b'a/b.txt', text, 0, F),
        (b'caf\xe9 \x81.txt', text, 0, F, 0x0800),
        ('invoice\u202etxt.exe\nline'.encode(), text, 0, F), (b'.tavimo-1-0.part', text, 0, F),
        (b'.tavimo-1-00ff00ff00ff00ff.part', text, 0, F)]))
    # Without a directory, data that no inflater gets through, ended by its descriptor.
    undecodable = raw_zip([(b'garbage.bin', b'', 8, F), (b'after.txt', text, 0, F)], descriptor=True)
    undecodable = undecodable.replace(struct.pack('<IIII', 0x08074B50, 0, 2, 0),
                                      b'\xff' * 40 + struct.pack('<IIII', 0x08074B50, 0, 42, 0), 1)
    write(c + 'descriptor-undecodable-no-directory.zip',
          undecodable[:undecodable.index(struct.pack('<I', 0x02014B50))])
    # Inputs that once broke the target, kept for the replay test.
    write('fuzz/archive/regressions/zip64-declared-sizes-overflow.zip', zip64_declared_overflow())


def zip64_declared_overflow():
    """Two ZIP64 entries that each declare 2^62 bytes and bring none: their sum does not fit 64 bits."""
    out, cd = b'', b''
    for name in (b'a.bin', b'b.bin'):
        size = 1 << 62
        extra = struct.pack('<HHQQ', 1, 16, size, size)
        offset = len(out)
        out += struct.pack('<IHHHHHIIIHH', 0x04034B50, 45, 0, 0, 0, 0x2A21, 0, 0xFFFFFFFF, 0xFFFFFFFF,
                           len(name), len(extra)) + name + extra
        cextra = struct.pack('<HHQQQ', 1, 24, size, size, offset)
        cd += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 0x031E, 45, 0, 0, 0, 0x2A21, 0, 0xFFFFFFFF,
                          0xFFFFFFFF, len(name), len(cextra), 0, 0, 0, 0o100644 << 16, 0xFFFFFFFF) + name + cextra
    z64end = struct.pack('<IQHHIIQQQQ', 0x06064B50, 44, 45, 45, 0, 0, 2, 2, len(cd), len(out))
    locator = struct.pack('<IIQI', 0x07064B50, 0, len(out) + len(cd), 1)
    end = struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return out + cd + z64end + locator + end


# ---- status record --------------------------------------------------------------------------

def status_seeds():
    c = 'fuzz/statusrecord/corpus/'
    seeds = {
        'half.txt': 'a|b|c|setup.exe|e|f|50|',
        'second-bar.txt': '1|2|3|data.txt|5|6|0|8|9|200|50|',
        'rounding.txt': 'UNZIP|D:\\GAMES\\DEMO.ZIP|1|x|2|8|37.5|EXTRACTING||8|3|',
        'layer-record.txt': 'UNZIP|/disc/GAMES/DEMO.ZIP|3|GAMES/SETUP.EXE|12|4096|100|DONE||65536|12288|',
        'odd-numbers.txt': 'x|x|x|\u00df|x|x|-5|x|x|0|1e308|x|x|',
        'few-fields.txt': 'a|b|c',
        'no-final-bar.txt': 'a|b|c|d|e|f|75',
        'huge.txt': 'a|b|c|d|e|f|1e400|h|i|1e-300|1e300|',
    }
    for name, text in seeds.items():
        write(c + name, text.encode())


# ---- catalogue ------------------------------------------------------------------------------

def catalogue_seeds():
    c = 'fuzz/catalogue/corpus/'
    seeds = {
        'one-per-line.ini': b'GAMES\\DEMO.ZIP,GAMES\\DEMO.NFO,GAMES\\DEMO.BMP,Demo\r\n'
                            b'TOOLS\\SETUP.EXE,TOOLS\\SETUP.NFO,TOOLS\\SETUP.BMP,"Setup, the tool"\r\n',
        'one-field-per-line.ini': b'A.ZIP\r\nA.NFO\r\nA.BMP\r\nTitle A\r\nB.ZIP\nB.NFO\rB.BMP\r\nTitle B',
        'quotes.ini': b'"a ""quoted"" name.zip","multi\r\nline",x"y" z,"unterminated',
        'blank-line.ini': b'A.ZIP,A.NFO,A.BMP,A\r\n\r\nB.ZIP,B.NFO,B.BMP,B\r\n',
        'ends-inside.ini': b'A.ZIP,A.NFO,A.BMP,A\r\nB.ZIP,B.NFO',
        'five-fields.ini': b'A.ZIP,A.NFO,A.BMP,A,B.ZIP\r\nB.NFO,B.BMP,B\r\n',
        'cp1252.ini': b'M\xdcSIK.ZIP,M\xdcSIK.NFO,M\xdcSIK.BMP,M\xfcsik \x80\r\n',
        'utf8-bom.ini': b'\xef\xbb\xbfA.ZIP,A.NFO,A.BMP,\xe2\x82\xac title\r\n',
        # Names longer than any path, one of them of many folders, and a title of 64 KB.
        'long-names.ini': b'P' * 65536 + b'.ZIP,INFO\\A.NFO,' + b'PICS\\' * 4000 + b'X.BMP,' + b'T' * 65536 + b'\r\n'
                          b'B.ZIP,B.NFO,B.BMP,B\r\n',
    }
    for name, data in seeds.items():
        write(c + name, data)


if __name__ == '__main__':
    skin_seeds()
    archive_seeds()
    status_seeds()
    catalogue_seeds()
