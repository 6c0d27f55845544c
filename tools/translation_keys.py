#!/usr/bin/env python3
"""Lists the texts the program passes to its translation calls as literals, and checks language files.

    translation_keys.py [REPO]                     every key, one a line (newlines as \\n)
    translation_keys.py [REPO] --check FILE...     the keys each file lacks; status 1 if any

A key is the C++ string literal (adjacent literals joined, escapes decoded) given to tr,
UTL_translate_string, ins_translate, or both texts of UTL_translate_plural. Texts that reach the
translation through a variable are not seen here: the unattended runs with --missing_strings
catch those.
"""
import os
import re
import sys

CALL = re.compile(r"\b(tr|UTL_translate_string|ins_translate|UTL_translate_plural)\s*\(")
LITERALS = re.compile(r'\s*((?:"(?:[^"\\]|\\.)*"\s*)+)')
ONE = re.compile(r'"((?:[^"\\]|\\.)*)"')
ESCAPES = {"n": b"\n", "r": b"\r", "t": b"\t", '"': b'"', "\\": b"\\", "'": b"'", "0": b"\0"}


def decode(body):
    out = bytearray()
    i = 0
    raw = body.encode("utf-8")
    while i < len(raw):
        c = raw[i:i + 1]
        if c != b"\\":
            out += c
            i += 1
            continue
        e = chr(raw[i + 1])
        if e == "x":
            j = i + 2
            while j < len(raw) and chr(raw[j]) in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(raw[i + 2:j], 16) & 0xFF)
            i = j
        else:
            out += ESCAPES.get(e, e.encode())
            i += 2
    return bytes(out)


def literal_at(text, pos):
    m = LITERALS.match(text, pos)
    if not m:
        return None, pos
    return b"".join(decode(s) for s in ONE.findall(m.group(1))), m.end()


def source_keys(repo):
    keys = set()
    for root, _, files in os.walk(os.path.join(repo, "source_code")):
        for f in files:
            if not f.endswith((".cpp", ".h")):
                continue
            text = open(os.path.join(root, f), encoding="utf-8").read()
            for m in CALL.finditer(text):
                pos = m.end()
                if m.group(1) == "UTL_translate_plural":
                    comma = text.find(",", pos)
                    pos = comma + 1 if comma >= 0 else pos
                    singular, pos = literal_at(text, pos)
                    if singular is None:
                        continue
                    keys.add(singular)
                    pos = text.find(",", pos) + 1
                key, _ = literal_at(text, pos)
                if key is not None:
                    keys.add(key)
    return keys


def escape(key):
    return key.replace(b"\r", b"\\r").replace(b"\n", b"\\n")


def file_keys(path):
    keys = set()
    for line in open(path, "rb").read().splitlines():
        line = line.lstrip(b" \t")
        if line.startswith(b"STRING ") or line.startswith(b"STRING\t"):
            entry = line[7:]
            if b"====" in entry:
                keys.add(entry.split(b"====", 1)[0].replace(b"\\r", b"\r").replace(b"\\n", b"\n"))
    return keys


def main(argv):
    repo = argv[1] if len(argv) > 1 and not argv[1].startswith("--") else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    keys = source_keys(repo)
    if "--check" not in argv:
        for k in sorted(keys):
            sys.stdout.buffer.write(escape(k) + b"\n")
        return 0
    missing = 0
    for path in argv[argv.index("--check") + 1:]:
        lacks = sorted(keys - file_keys(path))
        for k in lacks:
            sys.stdout.buffer.write(path.encode() + b": no translation of '" + escape(k) + b"'\n")
        missing += len(lacks)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
