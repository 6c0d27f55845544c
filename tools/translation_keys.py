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

CALL = re.compile(r"\b(tr|tr_mark|UTL_translate_string|ins_translate|UTL_translate_plural|RADAVI_show_init)\s*\(")
LITERALS = re.compile(r'((?:"(?:[^"\\]|\\.)*"\s*)+)')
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


def call_arguments(text, pos):
    """The text between the call's "(" (just before pos) and its matching ")"."""
    depth = 1
    i = pos
    while i < len(text) and depth:
        c = text[i]
        if c == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
        elif c == "'":
            i += 1
            while i < len(text) and text[i] != "'":
                i += 2 if text[i] == "\\" else 1
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        i += 1
    return text[pos:i - 1]


def source_keys(repo):
    """Every literal among a translation call's arguments: the key, both texts of a plural, both
    sides of a choice written in the call."""
    keys = set()
    for root, _, files in os.walk(os.path.join(repo, "source_code")):
        for f in files:
            if not f.endswith((".cpp", ".h")):
                continue
            text = open(os.path.join(root, f), encoding="utf-8").read()
            text = re.sub(r"//[^\n]*", lambda m: "" if m.group(0).count('"') % 2 == 0 else m.group(0), text)
            for m in CALL.finditer(text):
                for run in LITERALS.finditer(call_arguments(text, m.end())):
                    if run.group(1).strip():
                        keys.add(b"".join(decode(s) for s in ONE.findall(run.group(1))))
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
