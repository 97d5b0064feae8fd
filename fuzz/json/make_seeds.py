#!/usr/bin/python3
"""Writes the JSON fuzz target's seed corpus: documents Python's json module
writes (every kind of value, escaped and raw non-ASCII text, indented and
compact, nesting at and past the reader's limit of 128), beside the
hand-written texts of the seed folder (y_ documents valid JSON, n_ ones
that are not), which are copied.

usage: make_seeds.py SEED_FOLDER OUTPUT_FOLDER
"""
import json
import os
import shutil
import sys


def nested(depth):
    value = []
    for level in range(depth - 1):
        value = [value] if level % 2 else {"k": value}
    return value


def main():
    seeds, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    documents = {
        "values": {"int": 42, "neg": -7, "float": 3.25, "tiny": 5e-324, "huge": 1.7976931348623157e308,
                   "big": 2 ** 63, "true": True, "false": False, "null": None, "text": "plain",
                   "list": [1, "two", [3.0], {"four": 4}], "empty": {}, "none": []},
        "unicode": {"名前": "値", "emoji": "\U0001f600", "accents": "\u00e9t\u00e9", "controls": "\x01\x1f\x7f",
                    "quotes": "\"'\\/"},
        "records": [{"id": i, "name": "item %d" % i, "tags": ["a", "b"][: i % 3]} for i in range(6)],
        "nest_127": nested(127),
        "nest_128": nested(128),
        "nest_129": nested(129),
    }
    for name, value in documents.items():
        for style, options in (("compact", {"separators": (",", ":")}), ("indented", {"indent": 2}),
                               ("raw", {"ensure_ascii": False})):
            if name.startswith("nest_") and style != "compact":
                continue
            with open(os.path.join(folder, "%s_%s.json" % (name, style)), "w", encoding="utf-8") as out:
                json.dump(value, out, **options)
    for name in sorted(os.listdir(seeds)):
        shutil.copyfile(os.path.join(seeds, name), os.path.join(folder, name))


if __name__ == "__main__":
    main()
