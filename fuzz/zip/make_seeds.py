#!/usr/bin/python3
"""Writes the zip fuzz target's seed archives with Python's zipfile.

usage: make_seeds.py OUTPUT_FOLDER

Each method zipfile writes (stored, deflated, bzip2, lzma), folders and
nested paths, an empty entry, duplicate and case-different names, an
archive comment, forced zip64 records, and entries whose names would leave
the destination (parent steps, an absolute path, backslashes, an empty
name). Dates are fixed so that every build writes the same bytes.
"""
import os
import sys
import warnings
import zipfile

DATE = (2020, 1, 2, 3, 4, 6)


def entry(archive, name, data, method=zipfile.ZIP_STORED):
    info = zipfile.ZipInfo(name, DATE)
    info.compress_type = method
    archive.writestr(info, data)


def write(folder, name, entries, comment=b"", zip64=False):
    with zipfile.ZipFile(os.path.join(folder, name), "w") as archive:
        archive.comment = comment
        for item in entries:
            if zip64:
                info = zipfile.ZipInfo(item[0], DATE)
                with archive.open(info, "w", force_zip64=True) as out:
                    out.write(item[1])
            else:
                entry(archive, *item)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    text = b"The quick brown fox jumps over the lazy dog.\n" * 4
    write(folder, "stored.zip", [("hello.txt", b"hello, world\n")])
    write(folder, "deflated.zip", [("a.txt", text, zipfile.ZIP_DEFLATED), ("b.bin", bytes(range(256)), zipfile.ZIP_DEFLATED)])
    write(folder, "bzip2.zip", [("data.txt", text, zipfile.ZIP_BZIP2)])
    write(folder, "lzma.zip", [("data.txt", text, zipfile.ZIP_LZMA)])
    write(folder, "folders.zip", [("dir/", b""), ("dir/sub/deep.txt", b"deep\n", zipfile.ZIP_DEFLATED),
                                  ("dir/empty.txt", b""), ("top.ini", b"[s]\nk=\"v\"\n")])
    write(folder, "comment.zip", [("c.txt", b"commented\n")], comment=b"an archive comment")
    write(folder, "zip64.zip", [("big.txt", text)], zip64=True)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile warns of the duplicate name
        write(folder, "duplicates.zip", [("same.txt", b"first\n"), ("same.txt", b"second\n"), ("SAME.txt", b"third\n")])
    write(folder, "escapes.zip", [("../escape.txt", b"up\n"), ("/absolute.txt", b"abs\n"),
                                  ("safe/../../twice.txt", b"twice\n"), ("..\\back.txt", b"back\n"),
                                  ("sub\\inside.txt", b"inside\n"), ("", b"nameless\n"), ("kept.txt", b"kept\n")])
    write(folder, "empty.zip", [])


if __name__ == "__main__":
    main()
