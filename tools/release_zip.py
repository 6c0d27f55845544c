"""Deterministic zip archives as the installer's decompressor reads them.

Entries are named by the file's last path component; the high 16 bits of
the external attributes carry the Unix mode (links: 0o120777, the target
text as data); the entry date is the file's modification time in local
time, which is how the installer sets it back.
"""

import os
import shutil
import stat
import subprocess
import tempfile
import time
import zipfile
import zlib

from product_tree import CHUNK

LEVEL = 6
PROBE = 256 * 1024


def zip_date(mtime):
    year, month, day, hour, minute, second = time.localtime(mtime)[:6]
    if year < 1980:
        return (1980, 1, 1, 0, 0, 0)
    if year > 2107:
        return (2107, 12, 31, 23, 59, 58)
    return (year, month, day, hour, minute, second)


def _compresses(source):
    """Deflate unless a probe of the start shows the data does not shrink."""
    with open(source, "rb") as f:
        head = f.read(PROBE)
    return not head or len(zlib.compress(head, LEVEL)) < len(head) * 0.97


def _info(name, mode, mtime, size):
    info = zipfile.ZipInfo(name, zip_date(mtime))
    info.create_system = 3
    info.external_attr = mode << 16
    info.file_size = size
    return info


def add_file(archive, item, name):
    """Adds a ProductFile (see product_tree) as entry `name`."""
    if item.is_link:
        info = _info(name, stat.S_IFLNK | 0o777, item.mtime, item.size)
        info.compress_type = zipfile.ZIP_STORED
        archive.writestr(info, item.link_target)
        return
    info = _info(name, stat.S_IFREG | item.mode, item.mtime, item.size)
    info.compress_type = zipfile.ZIP_DEFLATED if _compresses(item.source) else zipfile.ZIP_STORED
    with open(item.source, "rb") as src, archive.open(info, "w") as dst:
        for chunk in iter(lambda: src.read(CHUNK), b""):
            dst.write(chunk)


def add_bytes(archive, name, data, mtime, mode=0o644):
    info = _info(name, stat.S_IFREG | mode, mtime, len(data))
    info.compress_type = zipfile.ZIP_DEFLATED
    archive.writestr(info, data)


def open_archive(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=LEVEL)


# Archivers other than Python's, so that a release can be built as other tools write zips (the
# installer must read them all): the command that archives the named files of the current folder
# into the archive named first.
TOOLS = {
    "python": None,
    "zip64": ["zip", "-q", "-y", "-fz"],               # Info-ZIP, every entry forced to zip64
    "7z": ["7z", "a", "-tzip", "-bd", "-bso0", "-snl"],
    "bsdtar": ["bsdtar", "--format", "zip", "-cf"],
}


def _tool_archive(tool, path, members):
    """Archives members ((name, ProductFile) pairs) into path with an outside archiver."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        os.remove(path)
    staging = tempfile.mkdtemp(prefix="release_zip_")
    try:
        for name, item in members:
            target = os.path.join(staging, name)
            if item.is_link:
                os.symlink(item.link_target, target)
                continue
            shutil.copyfile(item.source, target)
            os.chmod(target, item.mode)
            os.utime(target, (item.mtime, item.mtime))
        subprocess.run(TOOLS[tool] + [os.path.abspath(path)] + [n for n, _ in members],
                       cwd=staging, check=True)
    finally:
        shutil.rmtree(staging)


def write_archive(path, members, tool="python"):
    """Writes the archive at path holding members, (entry name, ProductFile) pairs."""
    if TOOLS[tool] is not None:
        _tool_archive(tool, path, members)
        return
    with open_archive(path) as archive:
        for name, item in members:
            add_file(archive, item, name)


def write_bytes_archive(path, name, data, mtime, tool="python"):
    """Writes the archive at path holding one file `name` with data."""
    if TOOLS[tool] is None:
        with open_archive(path) as archive:
            add_bytes(archive, name, data, mtime)
        return
    staging = tempfile.mkdtemp(prefix="release_zip_")
    try:
        source = os.path.join(staging, name)
        with open(source, "wb") as f:
            f.write(data)
        os.utime(source, (mtime, mtime))
        item = _BytesFile(source, mtime)
        _tool_archive(tool, path, [(name, item)])
    finally:
        shutil.rmtree(staging)


class _BytesFile:
    is_link = False
    mode = 0o644

    def __init__(self, source, mtime):
        self.source = source
        self.mtime = mtime


def entry_shares(path):
    """Bytes of the archive at path owed to each entry, summing to its size.

    Each entry owns its local header and data and its central record; the
    end record goes to the first entry."""
    total = os.path.getsize(path)
    with zipfile.ZipFile(path) as archive:
        infos = archive.infolist()
        central_start = archive.start_dir
    offsets = [i.header_offset for i in infos] + [central_start]
    shares = [offsets[n + 1] - offsets[n] + 46 + len(i.filename.encode("utf-8"))
              for n, i in enumerate(infos)]
    if shares:
        shares[0] += total - sum(shares)
    return shares
