#!/usr/bin/env python3
"""Writes the seed corpora beside the harnesses: small valid files of each kind.

Run again after changing a seed; the files are committed, so fuzzing needs no Python.
"""
import base64
import hashlib
import io
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
EMPTY_MD5 = "d41d8cd98f00b204e9800998ecf8427e"


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def zip_bytes(entries, compression=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", compression) as z:
        for name, content, mode in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 2, 3, 4, 6))
            info.compress_type = compression
            if mode is not None:
                info.external_attr = mode << 16
            z.writestr(info, content)
    return buf.getvalue()


def png_bytes(w, h, color_type, depth, rows, extra=b""):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, color_type, 0, 0, 0))
            + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def bmp_bytes(w, h, pixel, top_down=False):
    row = (w * 3 + 3) & ~3
    data = b"".join(b"".join(bytes(pixel(x, y)[::-1]) for x in range(w)) + b"\0" * (row - w * 3)
                    for y in range(h))
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, -h if top_down else h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def main():
    head = "I\n1100 version\nINSTALLER\n"
    put("manifest", "small.txt", head +
        "DIR Resources/\n"
        f"FILE 64 0 0 0 0 0 12.5 0.3 {EMPTY_MD5} a b.txt\n"
        f"FILE 0 0 0 0 0 0 1 4.001 {md5('x')} plugins/p.xpl\n"
        f"FILE 0 0 0 0 0 0 1 4.001 {md5('y')} plugins/p.xpl\n"
        "DISK 2\n"
        "DIR Custom Scenery/\n"
        f"FILE 200 7 3 4 5 6 120 300 {EMPTY_MD5} +30+040/+34+045.dsf\n"
        "FILE 0 0 0 0 0 0 0 0 GONE old/gone.txt\n")
    put("manifest", "bom_history.txt", "\xef\xbb\xbf" "A\n1100\nINSTALLER list\n\n" +
        f"FILE 3 1 0 0 0 0 0 0 {EMPTY_MD5} Skyvane.app\n")

    put("server_list", "list.txt", "I\n1100 version\nSERVERS\n"
        "BETA 11.50b2 \nFINAL 11.41\nFULL 11.41 Full\n"
        "BETA_INSTALLER_MAC word rest of it\nFINAL_VERSION 1141\n"
        "SERVER 127.0.0.1:8080\n/mirror/\nFirst mirror\n"
        "SERVER mirror.example\n/\nSecond\nENDOFLIST\nSERVER never\n/\nread\n")
    put("server_list", "short.txt", "A\n1100\nSERVERS\nSERVER h")

    put("dvd_description", "disc.txt", "I\n1100 version\nDVD\nSkyvane 11 DVD Set\n\nVERSION R1\n  Disc 1 of 2 \n")
    put("dvd_description", "old.txt", "I\n1000\nDVD\nVERSION R1\n")

    put("zip_memory", "tree.zip", zip_bytes([
        ("a/", "", 0o40755), ("a/b/", "", 0o40755), ("a/b/c.txt", "hello\n", 0o100644),
        ("a/link", "b/c.txt", 0o120777), ("__MACOSX/", "", None), ("__MACOSX/._x", "junk", None),
        ("top.txt", "top" * 50, 0o100600)]))
    put("zip_memory", "stored.zip", zip_bytes([("one.bin", bytes(range(64)), None)], zipfile.ZIP_STORED))

    put("decompress", "one.zip", zip_bytes([("one.txt", "one file\n", 0o100644)]))
    put("decompress", "folder.zip", zip_bytes([("a.txt", "alpha\n", 0o100644), ("b.txt", "bravo\n", 0o100755),
                                               ("extra.txt", "not asked for", None)]))
    put("decompress", "stored.bin", "stored\n")

    rgba = [bytes([10, 20, 30, 255, 200, 100, 0, 0])] * 2
    put("png", "rgba.png", png_bytes(2, 2, 6, 8, rgba))
    put("png", "palette_trns.png", png_bytes(3, 1, 3, 8, [bytes([0, 1, 2])],
                                             png_chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))
                                             + png_chunk(b"tRNS", bytes([0, 128]))))
    put("png", "grey1_comment.png", png_bytes(8, 2, 0, 1, [b"\xa5", b"\x5a"],
                                              png_chunk(b"tEXt", b"Comment\0NORMAL_METALNESS")
                                              + png_chunk(b"gAMA", struct.pack(">I", 45455))))
    put("png", "rgb16.png", png_bytes(2, 2, 2, 16, [bytes(range(12))] * 2))

    put("bmp", "bottom_up.bmp", bmp_bytes(3, 2, lambda x, y: (255, 0, 255) if x == y else (x * 40, y * 90, 7)))
    put("bmp", "top_down.bmp", bmp_bytes(1, 3, lambda x, y: (y, 2 * y, 3 * y), top_down=True))

    put("prefs_cmdline", "both.txt", "--pref:_get_beta=1\n--lang=\"de\"\n--server=127.0.0.1:8080/mirror/\n"
        "--server_clone=3\0I\n10 version\n_lang 2\n_get_beta 0\n_proxy_host 127.0.0.1:3128\n")
    put("prefs_cmdline", "file_only.txt", "\0\xef\xbb\xbf" "A\n10\nUNSAFE\n_lang  7\n_proxy_host proxy.lan:3128 \n"
        "_get_beta x\n_get_beta 1\n")

    put("translation", "entries.txt", b"\xef\xbb\xbfA\n900\nTRANSLATION\nSTRING Hello====Bonjour\n  STRING  Two====Deux\n"
        b"STRING Empty====\nSTRING NoSplitter\nSTRING %1:a% and %2:b%====%2:b% et %1:a%\nSTRING Go|tip{x}====Va|astuce{x}\n"
        b"STRING Hello====Salut\nSTRING Line\\none====Ligne\\nun\r\nGENITIVE files====fichiers\n")
    put("translation", "russian.txt", b"I\n900\nTRANSLATION\nSTRING %1:n% files====%1:n% \xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\xd0\xbe\xd0\xb2\n"
        b"GENITIVE %1:n% files====%1:n% \xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\xd0\xb0\nGENITIVE days====\xd0\xb4\xd0\xbd\xd1\x8f\nSTRING Bad====\xc3(\n")

    sig_line = base64.b64encode(bytes((i * 37 + 5) & 0xFF for i in range(64))).decode()
    put("release_signature", "line.txt", sig_line + "\n")
    put("release_signature", "crlf.txt", sig_line + "\r\n")
    put("release_signature", "error_page.txt", "<html><body>404 Not Found</body></html>\n")
    put("release_signature", "public_key.pem", "-----BEGIN PUBLIC KEY-----\n"
        "MCowBQYDK2VwAyEA/hsyzbhaiCouUmWNs0CDNGBz5lwUmpxkPQYv3qoEB0s=\n-----END PUBLIC KEY-----\n")


if __name__ == "__main__":
    main()
