#!/usr/bin/env python3
# Reads every entry of a zip archive with Python's zipfile and compares its bytes with a file.
# Usage: check_zip.py ARCHIVE PASSWORD NAME=PATH...   (PASSWORD "" for none)
# Every NAME must be an entry whose bytes equal PATH's, and the archive must hold no other.
import sys
import zipfile

def main():
    archive, password = sys.argv[1], sys.argv[2]
    expected = dict(arg.split("=", 1) for arg in sys.argv[3:])
    with zipfile.ZipFile(archive) as z:
        if password:
            z.setpassword(password.encode("latin-1"))
        names = z.namelist()
        if sorted(names) != sorted(expected):
            print("entries %s, expected %s" % (sorted(names), sorted(expected)))
            return 1
        for name, path in expected.items():
            with open(path, "rb") as f:
                want = f.read()
            got = z.read(name)
            if got != want:
                print("%s: %d bytes differ from %s (%d bytes)" % (name, len(got), path, len(want)))
                return 1
    return 0

sys.exit(main())
