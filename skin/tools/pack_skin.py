#!/usr/bin/env python3
"""Packs the skin's layouts and pictures into one zip archive ("OrvaneUI.ui").

Entries are stored flat (by file name), sorted, with a fixed time stamp, so that the same sources
always give the same archive. Names are stored in UTF-8 with the zip's UTF-8 flag set; the kit
looks them up the same way.

usage: pack_skin.py OUTPUT FILE...
"""
import os
import sys
import zipfile

FIXED_TIME = (2024, 1, 1, 0, 0, 0)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    output, files = argv[1], argv[2:]
    entries = {}
    for path in files:
        name = os.path.basename(path)
        if name in entries:
            sys.stderr.write("pack_skin: two files named %s\n" % name)
            return 1
        entries[name] = path
    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(entries[name], "rb") as source:
                archive.writestr(info, source.read())
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
