#!/usr/bin/env python3
"""Draws the scenery map's images from real coastlines: one image per region (the land of
that region's 10-degree blocks, white, its alpha the land's coverage of each pixel) and the
political overlay (country borders over faint coastlines, white), 540 x 210 plus "@2x" at
1080 x 420, written into resources/.

Projection (shared with the picker's hit test): longitudes -180..180 and latitudes -60..90
fill the map, so block column x covers map pixels 15x..15x+14 and block row y (3..17)
covers pixels 14(y-3)..14(y-3)+13 counted from the bottom.

Needs Debian's GMT with its shoreline data: apt-get install gmt gmt-gshhg-low
Run by hand from the repository root:  python3 tools/make_world_map.py [--resolution l|i|h]
"""

import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenery_tiles import region_blocks  # noqa: E402

MAP_W, MAP_H = 540, 210
WEST, EAST, SOUTH, NORTH = -180.0, 180.0, -60.0, 90.0
# Land coverage is sampled SUPER x SUPER times per @2x pixel.
SUPER = 4

ASSETS = [
    "ins_map_region_eastern_us.png", "ins_map_region_western_us.png",
    "ins_map_region_eastern_canada.png", "ins_map_region_western_canada.png",
    "ins_map_region_central_america.png", "ins_map_region_south_america.png",
    "ins_map_region_northwest_africa.png", "ins_map_region_southern_africa.png",
    "ins_map_region_middle_east.png", "ins_map_region_western_europe.png",
    "ins_map_region_eastern_europe.png", "ins_map_region_scandinavia.png",
    "ins_map_region_western_russia.png", "ins_map_region_siberia.png",
    "ins_map_region_west_central_asia.png", "ins_map_region_southeast_asia.png",
    "ins_map_region_southwestern_asia.png", "ins_map_region_china_mongolia.png",
    "ins_map_region_australia.png", "ins_map_region_islands_left.png",
    "ins_map_region_islands_right.png",
]
OVERLAY = "ins_map_political_bounds.png"
BORDER_ALPHA, COAST_ALPHA = 0.75, 0.4


def write_png(path, width, height, rgba_rows):
    """rgba_rows: top row first, each a bytes-like of width * 4."""
    raw = b"".join(b"\x00" + bytes(r) for r in rgba_rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def gmt(args, **kw):
    return subprocess.run(["gmt"] + args, check=True, capture_output=True, **kw).stdout


def land_grid(res, cols, rows, tmp):
    """Land (1) or water (0) per cell of a pixel-registered grid, top row first."""
    grid = os.path.join(tmp, "land.nc")
    inc = "%.12f/%.12f" % ((EAST - WEST) / cols, (NORTH - SOUTH) / rows)
    gmt(["grdlandmask", "-R%g/%g/%g/%g" % (WEST, EAST, SOUTH, NORTH), "-I" + inc, "-r", "-D" + res,
         "-N0/1/0/1/0", "-G" + grid])
    data = gmt(["grd2xyz", grid, "-ZTLc"])
    if len(data) != cols * rows:
        sys.exit("grdlandmask gave %d cells, expected %d" % (len(data), cols * rows))
    return data


def coverage(land, cols, rows, factor):
    """Fraction of land per output pixel (box filter of factor x factor cells), top row first."""
    out_w, out_h = cols // factor, rows // factor
    n = float(factor * factor)
    result = []
    for oy in range(out_h):
        sums = [0] * out_w
        for sy in range(oy * factor, (oy + 1) * factor):
            row = land[sy * cols:(sy + 1) * cols]
            for ox in range(out_w):
                sums[ox] += sum(row[ox * factor:(ox + 1) * factor])
        result.append([s / n for s in sums])
    return result


def alpha_of(cov):
    # The square root keeps islands a few cells big visible (and clickable) at map scale.
    return 0 if cov <= 0 else max(1, min(255, int(round(255 * math.sqrt(cov)))))


def block_of_pixel(px, py_from_top, scale):
    """The (x, y) block of an output pixel."""
    x = px // (15 * scale)
    y = 3 + (MAP_H * scale - 1 - py_from_top) // (14 * scale)
    return x, y


def region_image(cov, blocks, scale):
    rows = []
    for py, line in enumerate(cov):
        row = bytearray(len(line) * 4)
        for px, c in enumerate(line):
            if c > 0 and block_of_pixel(px, py, scale) in blocks:
                row[px * 4:px * 4 + 4] = bytes((255, 255, 255, alpha_of(c)))
        rows.append(row)
    return rows


def segments(args):
    """Lines dumped by gmt coast -M, as lists of (lon, lat)."""
    text = gmt(["coast", "-R%g/%g/%g/%g" % (WEST, EAST, SOUTH, NORTH), "-M"] + args).decode()
    out, cur = [], []
    for line in text.splitlines():
        if line.startswith(">") or not line.strip():
            if len(cur) > 1:
                out.append(cur)
            cur = []
            continue
        lon, lat = (float(v) for v in line.split()[:2])
        cur.append((lon, lat))
    if len(cur) > 1:
        out.append(cur)
    return out


def stroke(lines, width, height, pen):
    """Coverage of lines pen cells wide on a width x height grid (top row first), sampled
    every half cell along each segment. Segments that cross the date line are not joined."""
    grid = [bytearray(width) for _ in range(height)]
    sx = width / (EAST - WEST)
    sy = height / (NORTH - SOUTH)
    r = pen / 2.0
    for line in lines:
        for (lon0, lat0), (lon1, lat1) in zip(line, line[1:]):
            if abs(lon1 - lon0) > 180:
                continue
            x0, y0 = (lon0 - WEST) * sx, (NORTH - lat0) * sy
            x1, y1 = (lon1 - WEST) * sx, (NORTH - lat1) * sy
            steps = max(1, int(math.hypot(x1 - x0, y1 - y0) * 2))
            for i in range(steps + 1):
                t = i / steps
                x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
                for cy in range(int(y - r), int(y + r) + 1):
                    if 0 <= cy < height:
                        row = grid[cy]
                        for cx in range(int(x - r), int(x + r) + 1):
                            if 0 <= cx < width:
                                row[cx] = 1
    return grid


def overlay_image(borders, coasts, scale, factor):
    w, h = MAP_W * scale * factor, MAP_H * scale * factor
    b = coverage(b"".join(stroke(borders, w, h, factor * 1.0)), w, h, factor)
    c = coverage(b"".join(stroke(coasts, w, h, factor * 1.0)), w, h, factor)
    rows = []
    for bl, cl in zip(b, c):
        row = bytearray(len(bl) * 4)
        for px, (bv, cv) in enumerate(zip(bl, cl)):
            a = max(bv * BORDER_ALPHA, cv * COAST_ALPHA)
            if a > 0:
                row[px * 4:px * 4 + 4] = bytes((255, 255, 255, max(1, int(round(255 * a)))))
        rows.append(row)
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--resolution", default="l", choices="clih", help="GSHHG resolution (default l)")
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        cols, rows = MAP_W * 2 * SUPER, MAP_H * 2 * SUPER
        land = land_grid(args.resolution, cols, rows, tmp)
        cov = {2: coverage(land, cols, rows, SUPER), 1: coverage(land, cols, rows, 2 * SUPER)}
        for region, name in enumerate(ASSETS):
            blocks = region_blocks(region)
            for scale in (1, 2):
                img = region_image(cov[scale], blocks, scale)
                write_png(os.path.join(args.out, name if scale == 1 else name.replace(".png", "@2x.png")),
                          MAP_W * scale, MAP_H * scale, img)
            print(name)
        borders = segments(["-D" + args.resolution, "-N1"])
        coasts = segments(["-D" + args.resolution, "-W", "-A5000"])
        for scale in (1, 2):
            img = overlay_image(borders, coasts, scale, 3)
            write_png(os.path.join(args.out, OVERLAY if scale == 1 else OVERLAY.replace(".png", "@2x.png")),
                      MAP_W * scale, MAP_H * scale, img)
        print(OVERLAY)


if __name__ == "__main__":
    main()
