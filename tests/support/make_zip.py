#!/usr/bin/env python3
"""Writes a zip archive for the tests, hostile entries included.

  make_zip.py OUT.zip ENTRY...
ENTRY is one of
  file:NAME=PATH    NAME holds the bytes of PATH (executable when PATH is)
  text:NAME=TEXT    NAME holds TEXT
  zeros:NAME=SIZE   NAME holds SIZE zero bytes
  link:NAME=TARGET  NAME is a symbolic link to TARGET
  dir:NAME          a folder entry
Names are written as given, so "../x", "/x" and "a\\b" reach the archive unchanged.
"""
import os
import stat
import sys
import zipfile


def add(archive, kind, name, value):
    info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 3  # Unix, so the mode below counts
    if kind == "file":
        with open(value, "rb") as f:
            data = f.read()
        mode = 0o755 if os.stat(value).st_mode & stat.S_IXUSR else 0o644
        info.external_attr = (stat.S_IFREG | mode) << 16
        archive.writestr(info, data)
    elif kind == "text":
        info.external_attr = (stat.S_IFREG | 0o644) << 16
        archive.writestr(info, value.encode("utf-8"))
    elif kind == "zeros":
        info.external_attr = (stat.S_IFREG | 0o644) << 16
        with archive.open(info, "w", force_zip64=True) as out:
            block = bytes(1 << 20)
            left = int(value)
            while left > 0:
                out.write(block[:min(left, len(block))])
                left -= len(block)
    elif kind == "link":
        info.external_attr = (stat.S_IFLNK | 0o777) << 16
        info.compress_type = zipfile.ZIP_STORED
        archive.writestr(info, value.encode("utf-8"))
    elif kind == "dir":
        info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
        archive.writestr(info, b"")
    else:
        raise SystemExit("unknown entry kind: " + kind)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    with zipfile.ZipFile(sys.argv[1], "w") as archive:
        for entry in sys.argv[2:]:
            kind, _, rest = entry.partition(":")
            name, _, value = rest.partition("=")
            add(archive, kind, name, value)


if __name__ == "__main__":
    main()
