// Uncompressed 24-bit BMP reading, and the loader that picks BMP or PNG by content.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/OGL/tex/TEX_codecs.h"
#include "core/shell/shell/alert.h"
#include "core/base/log/log.h"

namespace {
// Largest accepted width or height. With power-of-two padding at 4 bytes a pixel, the biggest
// buffer is 16384 x 4 x 16384 bytes, which is 1 GiB.
constexpr int k_max_side = 16384;

// BMP fields are little-endian, so the low byte comes first.
unsigned rd16(const unsigned char* p) { return p[0] | (p[1] << 8); }
unsigned rd32(const unsigned char* p)
{
	// The top byte is widened to unsigned before the shift, so a byte of 0x80 or more never shifts
	// into the sign bit of an int.
	return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
}

void bmp_alert(const char* l1, const char* l2, const std::string& name)
{
	RADAVI_alert(l1, l2,
	             "You may need to remove the third-party add-on that caused this, or rerun the Skyvane installer.",
	             "The problem file was: " + name, alert_mode_fatal);
}
}  // namespace

int TEX_load_bmp(const std::string& name, const xmap_class& mapped_file, unsigned char*& pixels, int format,
                 int row_pixels, bool pow2, TEX_image_desc& desc)
{
	int bpp;
	switch (format) {
	case TEX_fmt_alpha: bpp = 1; break;
	case TEX_fmt_rgb: bpp = 3; break;
	case TEX_fmt_rgba: bpp = 4; break;
	default: RADAVI_alert("Illegal desired format for bmp.", name, "", "", alert_mode_fatal); return 0;
	}
	const unsigned char* f = reinterpret_cast<const unsigned char*>(mapped_file.data());
	const size_t size = mapped_file.size();
	// File header (14 bytes) and the fields of the information header we read (to byte 34).
	if (!f || size < 34 || f[0] != 'B' || f[1] != 'M')
		return 0;
	// Header offsets read here: 10 is the pixel data start, 18 the width, 22 the height, 28 the
	// bit count and 30 the compression. All of them lie inside the 34 bytes checked above.
	const unsigned data_off = rd32(f + 10);
	const int w = static_cast<int>(rd32(f + 18));
	const int h_signed = static_cast<int>(rd32(f + 22));
	const unsigned bits = rd16(f + 28), compression = rd32(f + 30);
	if (bits != 24) {
		bmp_alert("Skyvane attempted to load a bitmap texture with the wrong color depth.", "We need 24-bit color.",
		          name);
		return 0;
	}
	if (compression != 0) {
		bmp_alert("Skyvane attempted to load a compressed bitmap texture.", "We do not support compressed bitmaps.",
		          name);
		return 0;
	}
	// A negative height is a top-down file; negated in 64 bits, as INT32_MIN has no positive twin.
	const bool top_down = h_signed < 0;
	const int64_t h_abs = top_down ? -static_cast<int64_t>(h_signed) : h_signed;
	if (w <= 0 || h_abs <= 0 || w > k_max_side || h_abs > k_max_side) {
		skyvane_log_write(log_error, "OGL", "BMP %s has an unusable size %d x %d", name.c_str(), w, h_signed);
		return 0;
	}
	const int h = static_cast<int>(h_abs);
	desc.format = format;
	desc.width = w;
	desc.height = h;
	desc.reserved = 0;

	// Row padding in whole pixels. For example, pow2 with w 100 pads to 128, giving 28 padding
	// pixels and a 512-byte RGBA row. Without pow2, a row_pixels wider than the image pads up to
	// row_pixels.
	int pad_pixels = 0;
	if (pow2)
		pad_pixels = TEX_next_pow2(w) - w;
	else if (row_pixels > w)
		pad_pixels = row_pixels - w;
	const size_t row_len = static_cast<size_t>(w + pad_pixels) * bpp;
	const int alloc_h = pow2 ? TEX_next_pow2(h) : h;
	desc.row_padding = pad_pixels * bpp;

	// A caller-supplied buffer is written as it is and not cleared. It must hold row_len x alloc_h
	// bytes.
	unsigned char* buf = pixels;
	if (!buf) {
		buf = static_cast<unsigned char*>(malloc(row_len * alloc_h));
		if (!buf)
			return 0;
		// Cleared whole: padding, and rows a truncated file does not reach, read as zero.
		memset(buf, 0, row_len * alloc_h);
	}
	// Each file row is 3 bytes a pixel, rounded up to a multiple of 4. For example, w 5 needs 15
	// bytes and takes 16.
	const size_t file_row = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
	for (int y = 0; y < h; ++y) {
		// Bottom-up files keep their row order. Top-down files are reversed here, so the buffer is
		// always bottom row first.
		unsigned char* out = buf + static_cast<size_t>(top_down ? h - 1 - y : y) * row_len;
		const size_t row_start = data_off + static_cast<size_t>(y) * file_row;
		for (int x = 0; x < w; ++x) {
			const size_t at = row_start + static_cast<size_t>(x) * 3;
			// The second test catches an offset whose sum wrapped around the top of size_t.
			if (at + 3 > size || at < data_off)
				break;  // bytes beyond the end of the file are skipped
			// The file stores each pixel as blue, green, red.
			const unsigned char b = f[at], g = f[at + 1], r = f[at + 2];
			unsigned char* o = out + x * bpp;
			if (bpp == 3) {
				o[0] = r, o[1] = g, o[2] = b;
			} else if (bpp == 4) {
				// Pure magenta (255, 0, 255) is the colour key, so it becomes transparent black.
				if (r == 255 && g == 0 && b == 255)
					o[0] = o[1] = o[2] = o[3] = 0;
				else
					o[0] = r, o[1] = g, o[2] = b, o[3] = 255;
			} else {
				// An alpha output is the plain mean of the channels. For example, magenta gives
				// (255 + 0 + 255) / 3 = 170.
				o[0] = static_cast<unsigned char>((r + g + b) / 3);
			}
		}
	}
	pixels = buf;
	return 1;
}

// The choice is made by content, not by extension. A failed BMP decode falls through to the PNG
// test, which still needs the eight-byte signature. Power-of-two padding is never requested here.
int TEX_load_any(const std::string& path, unsigned char*& pixels, int format, int row_pixels, int png_alpha_mode,
                 TEX_image_desc& desc)
{
	xmap_class file(path);
	if (!file.is_open())
		return 0;
	static const unsigned char png_sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
	int ok = 0;
	if (file.size() >= 2 && file.data()[0] == 'B' && file.data()[1] == 'M')
		ok = TEX_load_bmp(path, file, pixels, format, row_pixels, false, desc);
	if (!ok && file.size() >= 8 && memcmp(file.data(), png_sig, 8) == 0)
		ok = TEX_load_png(path, file, pixels, format, row_pixels, false, png_alpha_mode, desc, nullptr);
	// Only the mapping is released here. A decoded buffer stays with the caller.
	file.close();
	return ok;
}
