#!/usr/bin/env python3
"""Writes a folder as a zip whose bytes depend on the files' contents only.

Usage: write_zip.py FOLDER ZIP

The zip holds FOLDER under its own name as its one top folder. Entries come
in sorted order, every one dated SOURCE_DATE_EPOCH (seconds since 1970, UTC)
and given the same permissions (folders 755, files 644), whoever wrote the
files and when; the zip is written under a temporary name and renamed when
complete.
"""
import os
import sys
import time
import zipfile


def entry(name, mode, date_time):
    info = zipfile.ZipInfo(name, date_time)
    info.create_system = 3  # Unix: the permissions below mean what they say
    info.external_attr = mode << 16
    if name.endswith("/"):
        info.external_attr |= 0x10  # the MS-DOS folder flag
    else:
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main():
    folder, target = sys.argv[1:3]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    date_time = time.gmtime(epoch)[:6]
    top = os.path.basename(os.path.normpath(folder))

    names = []
    for parent, folders, files in os.walk(folder):
        relative = os.path.relpath(parent, folder)
        prefix = top + "/" if relative == "." else top + "/" + relative.replace(os.sep, "/") + "/"
        names.append(prefix)
        names.extend(prefix + name for name in files)
    names.sort()

    temporary = target + ".partial"
    with zipfile.ZipFile(temporary, "w", compresslevel=9) as archive:
        for name in names:
            if name.endswith("/"):
                archive.writestr(entry(name, 0o40755, date_time), b"")
            else:
                path = os.path.join(folder, *name.split("/")[1:])
                with open(path, "rb") as source:
                    archive.writestr(entry(name, 0o100644, date_time), source.read())
    os.replace(temporary, target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
