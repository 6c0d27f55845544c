#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own.

The layers, their folders and what each may use are read from cmake/layers.cmake (the
sky_layer calls: NAME DIRS folder... LINK target...); a layer may include from itself and from
every layer it links, directly or through others. Headers count as much as sources.

Inside a layer, the sky_folder_order calls (PARENT sub sub ...) order the sub-folders of one
folder: a file there includes only from its own sub-folder and those listed before it, and every
sub-folder must be listed (a new one has to be given its place). When PARENT names a layer, the
words after it are folders of that layer at any depth (core/base/log, core/base/thread), bottom floor
first: a file belongs to the longest listed folder holding it, includes only from its own floor and
those listed before it, and every file of the layer must lie in a listed folder. This orders a
layer whose folders are siblings of other layers' folders, and sub-folders of different DIRS.

usage: check_layers.py [REPO]
"""
import os
import re
import sys


def read_layers(repo):
    text = open(os.path.join(repo, "cmake", "layers.cmake"), encoding="utf-8").read()
    text = re.sub(r"#[^\n]*", "", text)
    layers = {}
    for m in re.finditer(r"\bsky_layer\(([^)]*)\)", text):
        words = m.group(1).split()
        name, dirs, links, part = words[0], [], [], None
        for w in words[1:]:
            if w in ("DIRS", "LINK"):
                part = w
            elif part == "DIRS":
                dirs.append(w.rstrip("/") + "/")
            elif part == "LINK" and w.startswith("sky_"):
                links.append(w)
        layers[name] = (dirs, links)
    return layers


def read_folder_orders(repo):
    text = open(os.path.join(repo, "cmake", "layers.cmake"), encoding="utf-8").read()
    text = re.sub(r"#[^\n]*", "", text)
    orders = {}
    for m in re.finditer(r"\bsky_folder_order\(([^)]*)\)", text):
        words = m.group(1).split()
        if len(words) > 1:
            orders[words[0].rstrip("/") + "/"] = words[1:]
    return orders


def sub_folder(path, parent):
    """The first folder of path below parent, or None when path is not below parent in a folder."""
    if not path.startswith(parent):
        return None
    rest = path[len(parent):].split("/")
    return rest[0] if len(rest) > 1 else None


def floor_of(path, floors):
    """Index of the longest listed folder holding path, or None."""
    best, best_len = None, -1
    for i, d in enumerate(floors):
        if path.startswith(d) and len(d) > best_len:
            best, best_len = i, len(d)
    return best


def floor_problems(rel, includes, name, floors, layers):
    own = floor_of(rel, floors)
    if own is None:
        return [f"{rel}: folder {os.path.dirname(rel)}/ has no place in the folder order of {name}"]
    out = []
    for inc in includes:
        if layer_of(inc, layers) != name:
            continue
        theirs = floor_of(inc, floors)
        if theirs is None or theirs > own:
            where = floors[theirs] if theirs is not None else os.path.dirname(inc) + "/, no place"
            out.append(f"{rel} ({floors[own]}) includes {inc} ({where}, a later folder)")
    return out


def folder_problems(rel, includes, orders, layers):
    out = []
    own_layer = layer_of(rel, layers)
    for parent, order in orders.items():
        if parent.rstrip("/") in layers:
            if parent.rstrip("/") == own_layer:
                out.extend(floor_problems(rel, includes, own_layer, [d.rstrip("/") + "/" for d in order], layers))
            continue
        own = sub_folder(rel, parent)
        if own is None:
            continue
        if own not in order:
            out.append(f"{rel}: folder {parent}{own}/ has no place in its sky_folder_order")
            continue
        for inc in includes:
            theirs = sub_folder(inc, parent)
            if theirs is not None and (theirs not in order or order.index(theirs) > order.index(own)):
                out.append(f"{rel} ({parent}{own}/) includes {inc} ({parent}{theirs}/, a later folder)")
    return out


def reachable(layers):
    out = {}
    for name in layers:
        seen, todo = {name}, [name]
        while todo:
            for dep in layers[todo.pop()][1]:
                if dep in layers and dep not in seen:
                    seen.add(dep)
                    todo.append(dep)
        out[name] = seen
    return out


def layer_of(path, layers):
    # The longest folder wins, should one layer's folder lie inside another's.
    best, best_len = None, -1
    for name, (dirs, _) in layers.items():
        for d in dirs:
            if path.startswith(d) and len(d) > best_len:
                best, best_len = name, len(d)
    return best


def main():
    repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    src = os.path.join(repo, "source_code")
    layers = read_layers(repo)
    if not layers:
        print("check_layers: no sky_layer calls found in cmake/layers.cmake")
        return 2
    allowed = reachable(layers)
    orders = read_folder_orders(repo)
    include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
    problems, checked = [], 0
    for root, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith((".h", ".hpp", ".cpp")):
                continue
            rel = os.path.relpath(os.path.join(root, f), src)
            own = layer_of(rel, layers)
            if own is None:
                continue
            checked += 1
            text = open(os.path.join(root, f), encoding="utf-8", errors="replace").read()
            includes = include.findall(text)
            problems.extend(folder_problems(rel, includes, orders, layers))
            for inc in includes:
                theirs = layer_of(inc, layers)
                if theirs is not None and theirs not in allowed[own]:
                    problems.append(f"{rel} ({own}) includes {inc} ({theirs})")
    for p in problems:
        print(p)
    print(f"check_layers: {checked} files, {len(problems)} includes from a layer or folder above")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
