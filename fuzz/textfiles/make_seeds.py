#!/usr/bin/python3
"""Writes the text fuzz target's seeds: each starts with the byte that picks
its reader (0 ini, 1 controller mappings, 2 CSV, 3 base64).

usage: make_seeds.py SEED_FOLDER OUTPUT_FOLDER

Ini files come from Python's configparser, CSV files from its csv module and
base64 texts from its base64 module; the folder's own *.ini and *.mappings
texts (written by hand, in the runner's own ini form and the public mapping
form) are copied with their byte in front.
"""
import base64
import configparser
import csv
import io
import os
import sys

INI, MAPPINGS, CSV, BASE64 = b"\0", b"\1", b"\2", b"\3"


def save(folder, name, kind, text):
    data = text.encode("utf-8") if isinstance(text, str) else text
    with open(os.path.join(folder, name), "wb") as out:
        out.write(kind + data)


def ini_seeds(folder):
    cases = {
        "plain": {"game": {"level": "3", "name": "Ada"}, "audio": {"volume": "0.5"}},
        "quoted": {"text": {"greeting": '"hello, world"', "path": "C:\\games\\save", "eq": "a=b"}},
        "empty": {"empty": {}, "blank": {"key": ""}},
        "unicode": {"名前": {"キー": "値", "emoji": "\U0001f600"}},
        "multiline": {"long": {"lines": "first\nsecond\nthird"}},
    }
    for name, sections in cases.items():
        for delimiter in ("=", ":"):
            parser = configparser.ConfigParser(interpolation=None, delimiters=(delimiter,))
            parser.optionxform = str
            parser.read_dict(sections)
            text = io.StringIO()
            parser.write(text, space_around_delimiters=delimiter == "=")
            save(folder, "ini_%s_%s" % (name, "equals" if delimiter == "=" else "colon"), INI, text.getvalue())


def csv_seeds(folder):
    rows = [["name", "score", "note"], ["Ada", "100", 'said "hi"'], ["Bob", "-2.5", "two\nlines"],
            ["", "", ""], ["comma, inside", "1e3", "\u00e9t\u00e9"]]
    for name, quoting in (("minimal", csv.QUOTE_MINIMAL), ("all", csv.QUOTE_ALL), ("nonnumeric", csv.QUOTE_NONNUMERIC)):
        for ending_name, ending in (("crlf", "\r\n"), ("lf", "\n")):
            text = io.StringIO()
            writer = csv.writer(text, quoting=quoting, lineterminator=ending)
            for row in rows:
                writer.writerow([float(c) if quoting == csv.QUOTE_NONNUMERIC and c.lstrip("-").replace(".", "").isdigit()
                                 else c for c in row])
            save(folder, "csv_%s_%s" % (name, ending_name), CSV, text.getvalue())
    text = io.StringIO()
    csv.writer(text).writerows([["ragged"], ["a", "b", "c", "d"], ["x", "y"]])
    save(folder, "csv_ragged", CSV, text.getvalue())


def base64_seeds(folder):
    for length in range(0, 8):
        save(folder, "base64_%d" % length, BASE64, base64.b64encode(bytes(range(250, 250 - length, -1))))
    save(folder, "base64_text", BASE64, base64.b64encode(b"The quick brown fox jumps over the lazy dog"))
    save(folder, "base64_lines", BASE64, base64.encodebytes(bytes(range(256))))
    save(folder, "base64_urlsafe", BASE64, base64.urlsafe_b64encode(b"\xfb\xff\xfe\x3e\x3f"))
    save(folder, "base64_unpadded", BASE64, base64.b64encode(b"12345").rstrip(b"="))


def main():
    seeds, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    ini_seeds(folder)
    csv_seeds(folder)
    base64_seeds(folder)
    for name in sorted(os.listdir(seeds)):
        kind = {".ini": INI, ".mappings": MAPPINGS}.get(os.path.splitext(name)[1])
        if kind is not None:
            with open(os.path.join(seeds, name), "rb") as source:
                save(folder, "file_" + name, kind, source.read())


if __name__ == "__main__":
    main()
