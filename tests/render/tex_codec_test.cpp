// PNG and BMP decoding and PNG writing: formats, alpha modes, padding, palettes, magenta keys.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/OGL/tex/TEX_codecs.h"
#include "core/shell/shell/alert.h"
#include "core/base/files/xmap_class.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "draw_gl_env.h"

namespace {

// Result of one PNG decode: ok is the loader's return value, desc is what the loader filled in,
// and px holds a copy of the loader's buffer, left empty when ok is 0.
struct decoded {
	int ok = 0;
	TEX_image_desc desc;
	std::vector<unsigned char> px;
};

// Maps the file, decodes it, and copies TEX_row_bytes times the row count out of the loader's
// buffer, so any row padding is copied and checked along with the image.
decoded decode_png(const std::string& path, int format, int alpha_mode, bool pow2 = false, int row_pixels = 0,
                   int* normal = nullptr)
{
	decoded d;
	xmap_class m(path);
	unsigned char* px = nullptr;
	// The loader takes row_pixels before pow2, the reverse of this helper's parameter order.
	d.ok = TEX_load_png(path, m, px, format, row_pixels, pow2, alpha_mode, d.desc, normal);
	if (d.ok) {
		// With pow2 the buffer holds rows up to the next power of two, so a 200-row image copies
		// 256 rows and the padding rows can be checked.
		const int rows = pow2 ? TEX_next_pow2(d.desc.height) : d.desc.height;
		d.px.assign(px, px + TEX_row_bytes(d.desc) * rows);
	}
	// Freed on both outcomes; if the loader left px null, free does nothing.
	free(px);
	return d;
}

// Writes a PNG through libpng directly so the tests control colour type, palette and chunks.
void write_raw_png(const std::string& path, int w, int h, int color_type, int depth,
                   const std::vector<unsigned char>& rows_top_first, const std::vector<png_color>& palette = {},
                   const std::vector<unsigned char>& trns = {}, const char* comment = nullptr)
{
	FILE* f = fopen(path.c_str(), "wb");
	// ASSERT_NE in a void helper returns only from the helper, not from the calling test.
	ASSERT_NE(f, nullptr);
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	png_init_io(png, f);
	png_set_IHDR(png, info, w, h, depth, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
	             PNG_FILTER_TYPE_DEFAULT);
	// A palette and tRNS entries are written only when given; tRNS alpha values apply to palette
	// entries by index.
	if (!palette.empty())
		png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
	if (!trns.empty())
		png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
	// Adds one uncompressed text chunk keyed "Comment", which the normal-mode test relies on.
	if (comment) {
		png_text t = {};
		t.compression = PNG_TEXT_COMPRESSION_NONE;
		t.key = const_cast<char*>("Comment");
		t.text = const_cast<char*>(comment);
		png_set_text(png, info, &t, 1);
	}
	png_write_info(png, info);
	// The row stride is the total byte count divided by the height, so callers pass whole packed
	// rows: for a 2-bit grey image 4 pixels wide, that is one byte per row.
	const size_t row = rows_top_first.size() / h;
	for (int y = 0; y < h; ++y)
		png_write_row(png, const_cast<png_bytep>(rows_top_first.data() + y * row));
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	fclose(f);
}

// A 24-bit BMP, rows bottom first padded to 4 bytes, pixels given as R, G, B.
std::vector<unsigned char> bmp_bytes(int w, int h, const std::vector<unsigned char>& rgb_bottom_first, int bits = 24,
                                     int compression = 0)
{
	// Rows are rounded up to a multiple of 4 bytes: width 1 gives 3 rounded to 4, width 2 gives 6
	// rounded to 8, and width 4 gives exactly 12.
	const int row = (w * 3 + 3) & ~3;
	const int data = row * h;
	// The 54 bytes are the 14-byte file header plus the 40-byte info header, and pixel data starts
	// right after them. Pad bytes stay zero because the vector starts zeroed.
	std::vector<unsigned char> b(54 + data, 0);
	// Stores v little-endian at byte offset at.
	auto put32 = [&](int at, unsigned v) {
		for (int i = 0; i < 4; ++i)
			b[at + i] = static_cast<unsigned char>(v >> (8 * i));
	};
	b[0] = 'B', b[1] = 'M';
	put32(2, static_cast<unsigned>(b.size()));
	put32(10, 54);
	put32(14, 40);
	put32(18, w);
	put32(22, h);
	b[26] = 1;
	// bits and compression change only the header; the pixel data is always laid out as 24-bit, so
	// other values give a header that disagrees with its data.
	b[28] = static_cast<unsigned char>(bits);
	put32(30, compression);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			const unsigned char* p = &rgb_bottom_first[(y * w + x) * 3];
			unsigned char* o = &b[54 + y * row + x * 3];
			// BMP pixels are stored blue, green, red, so the channels are reversed from the R, G,
			// B input.
			o[0] = p[2], o[1] = p[1], o[2] = p[0];
		}
	return b;
}

void write_file(const std::string& path, const std::vector<unsigned char>& bytes)
{
	FILE* f = fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr);
	fwrite(bytes.data(), 1, bytes.size(), f);
	fclose(f);
}

// Each test writes its files by appending a name straight onto dir, and SetUp stops the test if no
// test directory is available.
class TexCodec : public ::testing::Test {
protected:
	void SetUp() override
	{
		cmdline.force_no_alerts();
		dir = draw_test_dir();
		ASSERT_FALSE(dir.empty());
	}
	std::string dir;
};

// Saving then loading gives the same pixels, bottom row first, for every format the saver takes.
TEST_F(TexCodec, PngRoundTripKeepsPixelsAndRowOrder)
{
	// The source rows carry pad bytes, but the loaded image has none, so the two buffers are
	// compared with different strides.
	struct row_case {
		int format;
		int bpp;
	} cases[] = {{TEX_fmt_alpha, 1}, {TEX_fmt_rgb, 3}, {TEX_fmt_rgba, 4}};
	for (const row_case& c : cases) {
		SCOPED_TRACE(c.format);
		const int w = 5, h = 3, pad = 3;
		TEX_image_desc d;
		d.format = c.format;
		d.width = w;
		d.height = h;
		d.row_padding = pad;
		// For RGB, a row is 5 * 3 + 3 = 18 bytes in the source but 15 bytes after loading.
		std::vector<unsigned char> px(TEX_bytes_needed_for_image(d));
		for (size_t i = 0; i < px.size(); ++i)
			px[i] = static_cast<unsigned char>(i * 37 + 11);
		const std::string path = dir + "round.png";
		ASSERT_TRUE(TEX_save_png(path, d, px.data()));
		const decoded back = decode_png(path, c.format, png_alpha_keep);
		ASSERT_EQ(back.ok, 1);
		EXPECT_EQ(back.desc.format, c.format);
		EXPECT_EQ(back.desc.width, w);
		EXPECT_EQ(back.desc.height, h);
		EXPECT_EQ(back.desc.row_padding, 0);
		for (int y = 0; y < h; ++y)
			EXPECT_EQ(0, memcmp(&back.px[y * w * c.bpp], &px[y * (w * c.bpp + pad)], w * c.bpp)) << "row " << y;
	}
}

// Cases as observed here: follow yields the file's own format whatever is asked, keep yields the
// asked format, adding alpha 255 or dropping alpha, and match keeps the asked colour layout but
// adds or drops alpha to match the file.
TEST_F(TexCodec, PngAlphaModesSettleTheFormat)
{
	// A grey file without alpha, an RGB file and an RGBA file.
	const std::string grey = dir + "grey.png", rgb = dir + "rgb.png", rgba = dir + "rgba.png";
	write_raw_png(grey, 2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 200});
	write_raw_png(rgb, 1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3});
	write_raw_png(rgba, 1, 1, PNG_COLOR_TYPE_RGBA, 8, {4, 5, 6, 7});
	struct mode_case {
		std::string file;
		int asked, mode, got;
		std::vector<unsigned char> first_pixel;
	} cases[] = {
	    {grey, TEX_fmt_rgba, png_alpha_follow, TEX_fmt_alpha, {10}},
	    {grey, TEX_fmt_rgba, png_alpha_keep, TEX_fmt_rgba, {10, 10, 10, 255}},
	    {grey, TEX_fmt_rgb, png_alpha_match, TEX_fmt_rgb, {10, 10, 10}},
	    {rgb, TEX_fmt_rgba, png_alpha_match, TEX_fmt_rgb, {1, 2, 3}},
	    {rgb, TEX_fmt_rgba, png_alpha_keep, TEX_fmt_rgba, {1, 2, 3, 255}},
	    {rgb, TEX_fmt_alpha, png_alpha_follow, TEX_fmt_rgb, {1, 2, 3}},
	    {rgba, TEX_fmt_rgb, png_alpha_match, TEX_fmt_rgba, {4, 5, 6, 7}},
	    {rgba, TEX_fmt_rgb, png_alpha_keep, TEX_fmt_rgb, {4, 5, 6}},
	    {rgba, TEX_fmt_rgb, png_alpha_follow, TEX_fmt_rgba, {4, 5, 6, 7}},
	};
	for (const mode_case& c : cases) {
		SCOPED_TRACE(c.file + " mode " + std::to_string(c.mode) + " asked " + std::to_string(c.asked));
		const decoded d = decode_png(c.file, c.asked, c.mode);
		ASSERT_EQ(d.ok, 1);
		EXPECT_EQ(d.desc.format, c.got);
		// Guards the slice below against a buffer shorter than the expected pixel.
		ASSERT_GE(d.px.size(), c.first_pixel.size());
		EXPECT_EQ(std::vector<unsigned char>(d.px.begin(), d.px.begin() + c.first_pixel.size()), c.first_pixel);
	}
}

// The palette entries come out as RGBA in order, each taking its tRNS value as alpha: 255, 0 and
// 128.
TEST_F(TexCodec, PaletteWithTransparencyDecodesToRgbaWithClearEntries)
{
	const std::string path = dir + "pal.png";
	const std::vector<png_color> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
	// Entry 1 is fully transparent, entry 2 half.
	write_raw_png(path, 3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, pal, {255, 0, 128});
	const decoded d = decode_png(path, TEX_fmt_rgba, png_alpha_match);
	ASSERT_EQ(d.ok, 1);
	EXPECT_EQ(d.desc.format, TEX_fmt_rgba);
	const std::vector<unsigned char> want = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128};
	EXPECT_EQ(d.px, want);
}

TEST_F(TexCodec, LowBitDepthGreyExpandsToBytes)
{
	const std::string path = dir + "grey2.png";
	// Two bits per pixel: values 0, 1, 2, 3 -> 0, 85, 170, 255.
	write_raw_png(path, 4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B});
	const decoded d = decode_png(path, TEX_fmt_rgba, png_alpha_follow);
	ASSERT_EQ(d.ok, 1);
	EXPECT_EQ(d.desc.format, TEX_fmt_alpha);
	EXPECT_EQ(d.px, (std::vector<unsigned char>{0, 85, 170, 255}));
}

// Width 300 pads to 512 and height 200 to 256, so each row has (512 - 300) * 3 = 636 pad bytes and
// the buffer is 512 * 3 * 256 = 393216 bytes. Every byte outside the 300 x 200 image must be zero.
TEST_F(TexCodec, PowerOfTwoPaddingClearsOutsideTheImage)
{
	const int w = 300, h = 200;
	std::vector<unsigned char> px(w * h * 3, 0xAB);
	const std::string path = dir + "big.png";
	ASSERT_TRUE(write_png_to_disk(path, w, h, 3, px.data()));
	const decoded d = decode_png(path, TEX_fmt_rgb, png_alpha_keep, true);
	ASSERT_EQ(d.ok, 1);
	EXPECT_EQ(d.desc.width, w);
	EXPECT_EQ(d.desc.height, h);
	EXPECT_EQ(d.desc.row_padding, (512 - 300) * 3);
	ASSERT_EQ(d.px.size(), static_cast<size_t>(512 * 3 * 256));
	size_t inside_wrong = 0, outside_wrong = 0;
	for (int y = 0; y < 256; ++y)
		for (int x = 0; x < 512 * 3; ++x) {
			const unsigned char v = d.px[y * 512 * 3 + x];
			if (y < h && x < w * 3)
				inside_wrong += v != 0xAB;
			else
				outside_wrong += v != 0;
		}
	EXPECT_EQ(inside_wrong, 0u);
	EXPECT_EQ(outside_wrong, 0u);
}

// With row_pixels 8, a 2-pixel RGB row gains (8 - 2) * 3 = 18 pad bytes.
TEST_F(TexCodec, RowPixelsPadsEachRow)
{
	const std::string path = dir + "rp.png";
	std::vector<unsigned char> px = {1, 2, 3, 4, 5, 6};  // 2 x 1 RGB
	ASSERT_TRUE(write_png_to_disk(path, 2, 1, 3, px.data()));
	const decoded d = decode_png(path, TEX_fmt_rgb, png_alpha_keep, false, 8);
	ASSERT_EQ(d.ok, 1);
	EXPECT_EQ(d.desc.row_padding, 6 * 3);
	EXPECT_EQ(std::vector<unsigned char>(d.px.begin(), d.px.begin() + 6), px);
}

// The expected values: 2 for an RGB file without a comment, 3, 4 or 6 when the matching keyword
// appears anywhere in the comment text, and 1 when alpha is asked for, even with a keyword
// present.
TEST_F(TexCodec, NormalModeFromCommentAndFormat)
{
	struct normal_case {
		const char* comment;
		int format;
		int want;
	} cases[] = {{nullptr, TEX_fmt_rgb, 2},
	             {"made with NORMAL_SEPARATE_ALPHA", TEX_fmt_rgb, 3},
	             {"NORMAL_HIGH_PRECISION", TEX_fmt_rgb, 4},
	             {"x NORMAL_METALNESS y", TEX_fmt_rgb, 6},
	             {"NORMAL_METALNESS", TEX_fmt_alpha, 1}};
	for (const normal_case& c : cases) {
		SCOPED_TRACE(c.comment ? c.comment : "none");
		const std::string path = dir + "n.png";
		write_raw_png(path, 1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}, c.comment);
		// Starts at -1 so the test shows that the loader wrote the value.
		int normal = -1;
		const decoded d = decode_png(path, c.format, png_alpha_keep, false, 0, &normal);
		ASSERT_EQ(d.ok, 1);
		EXPECT_EQ(normal, c.want);
	}
}

TEST_F(TexCodec, TooShortPngFailsWithoutAlert)
{
	const std::string path = dir + "short.png";
	// Only the first three bytes of a PNG signature. The loader returns 0, and the process goes on
	// running, with no exit from a fatal alert.
	write_file(path, {137, 80, 78});
	EXPECT_EQ(decode_png(path, TEX_fmt_rgba, png_alpha_keep).ok, 0);
}

TEST_F(TexCodec, TruncatedPngFailsCleanly)
{
	const std::string path = dir + "trunc.png";
	// Varying bytes keep the compressed data from shrinking to almost nothing, so cutting the file
	// in half falls inside the image data rather than after it.
	std::vector<unsigned char> px(64 * 64 * 4, 7);
	for (size_t i = 0; i < px.size(); ++i)
		px[i] = static_cast<unsigned char>(i * 13);
	ASSERT_TRUE(write_png_to_disk(path, 64, 64, 4, px.data()));
	xmap_class full(path);
	std::vector<unsigned char> bytes(full.data(), full.data() + full.size() / 2);
	// The mapping is closed before the same path is overwritten with the first half of its bytes.
	full.close();
	write_file(path, bytes);
	// A libpng error in the middle of the data is a corrupt file: the fatal alert ends the process.
	EXPECT_EXIT(decode_png(path, TEX_fmt_rgba, png_alpha_keep), ::testing::ExitedWithCode(1), "");
}

// ru_maxrss is the process's peak resident size, reported in kilobytes on Linux, so a difference
// across a call shows how far that peak rose during it.
long peak_rss_kb()
{
	struct rusage u;
	getrusage(RUSAGE_SELF, &u);
	return u.ru_maxrss;
}

// A global, so the captureless alert hook below can record into it.
std::vector<std::string> g_fatal_alerts;

// Writes the length big-endian, then the four type letters and the body. The CRC over type and
// body is added only when the body matches the declared length, so a shorter body gives a chunk
// that claims more bytes than the file holds.
std::vector<unsigned char> png_chunk(const char* kind, const std::vector<unsigned char>& body, uint32_t length)
{
	std::vector<unsigned char> c = {static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
	                                static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
	for (int i = 0; i < 4; ++i)
		c.push_back(static_cast<unsigned char>(kind[i]));
	c.insert(c.end(), body.begin(), body.end());
	if (body.size() == length) {  // a whole chunk gets its checksum
		uLong crc = crc32(0, c.data() + 4, static_cast<uInt>(c.size() - 4));
		for (int i = 3; i >= 0; --i)
			c.push_back(static_cast<unsigned char>(crc >> (8 * i)));
	}
	return c;
}

// Files whose headers ask for far more memory than their bytes can fill: refused before the
// loader takes it. The first (41 bytes, found by fuzzing) has a text chunk announcing almost
// 2 GB: a corrupt file, with the fatal alert. The second announces 16383 x 16384 pixels (a
// padded buffer, cleared first) with a few bytes of image data: too little data, no alert.
TEST_F(TexCodec, PngAskingForMoreThanItHoldsIsRefusedWithoutTakingIt)
{
	const struct {
		const char* name;
		std::vector<std::vector<unsigned char>> chunks;
		std::vector<std::string> alerts;
	} cases[] = {
	    {"text_chunk_of_2_gb",
	     {png_chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0}, 13), png_chunk("tEXt", {}, 0x7FFFFFF0u)},
	     {"PING-FILE ERROR!"}},
	    {"16383_by_16384",
	     {png_chunk("IHDR", {0, 0, 0x3F, 0xFF, 0, 0, 0x40, 0, 8, 6, 0, 0, 0}, 13),
	      png_chunk("IDAT", {0x78, 1, 1, 0, 0}, 5)},
	     {}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// The standard 8-byte PNG signature comes first.
		std::vector<unsigned char> bytes = {137, 80, 78, 71, 13, 10, 26, 10};
		for (const auto& chunk : c.chunks)
			bytes.insert(bytes.end(), chunk.begin(), chunk.end());
		const std::string path = dir + c.name + ".png";
		write_file(path, bytes);

		g_fatal_alerts.clear();
		// The hook records each fatal alert's first line instead of ending the process, so a
		// refusal can be checked here.
		alert_set_fatal([](const std::string lines[4], RADAVI_alert_mode_t, const std::string&) {
			g_fatal_alerts.push_back(lines[0]);
		});
		const long before = peak_rss_kb();
		// pow2 rounds the width 16383 up to 16384, so a filled RGBA buffer would be 16384 * 16384
		// * 4 bytes (1 GiB), far above the 64 MB growth allowed below.
		const decoded d = decode_png(path, TEX_fmt_rgba, png_alpha_keep, true);
		const long grew_kb = peak_rss_kb() - before;
		// Clearing the hook restores the default fatal handling for later tests.
		alert_set_fatal(nullptr);
		EXPECT_EQ(d.ok, 0);
		EXPECT_EQ(g_fatal_alerts, c.alerts);
		EXPECT_LT(grew_kb, 64 * 1024);
	}
}

// A header whose height has no positive twin (found by fuzzing), and other sizes nothing can use.
TEST_F(TexCodec, BmpOfAnUnusableSizeIsRefused)
{
	// Each size is written over a valid 1 x 1 file's width and height fields, so only the header
	// is unusable. The loader must return 0 and leave px null.
	const struct {
		int32_t width, height;
	} sizes[] = {{1, INT32_MIN}, {1, 0}, {0, 1}, {-1, 1}, {INT32_MIN, 1}, {1, 16385}, {1, -16385}, {16385, 1}};
	for (const auto& s : sizes) {
		SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
		std::vector<unsigned char> bytes = bmp_bytes(1, 1, {1, 2, 3});
		for (int i = 0; i < 4; ++i) {
			// Going through uint32_t keeps the shifts of negative values well defined.
			bytes[18 + i] = static_cast<unsigned char>(static_cast<uint32_t>(s.width) >> (8 * i));
			bytes[22 + i] = static_cast<unsigned char>(static_cast<uint32_t>(s.height) >> (8 * i));
		}
		const std::string path = dir + "size.bmp";
		write_file(path, bytes);
		xmap_class m(path);
		unsigned char* px = nullptr;
		TEX_image_desc d;
		EXPECT_EQ(TEX_load_bmp(path, m, px, TEX_fmt_rgb, 0, false, d), 0);
		EXPECT_EQ(px, nullptr);
	}
}

// The BMP rows and the decoded rows are both bottom first, so the RGB result equals the input
// unchanged.
TEST_F(TexCodec, BmpDecodesEachFormat)
{
	// 2 x 2, bottom row first: red, magenta / white, (30, 60, 90).
	const std::vector<unsigned char> rgb = {255, 0, 0, 255, 0, 255, 255, 255, 255, 30, 60, 90};
	const std::string path = dir + "a.bmp";
	write_file(path, bmp_bytes(2, 2, rgb));
	struct bmp_case {
		int format;
		std::vector<unsigned char> want;
	} cases[] = {
	    {TEX_fmt_rgb, rgb},
	    {TEX_fmt_rgba, {255, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 30, 60, 90, 255}},
	    {TEX_fmt_alpha, {85, 170, 255, 60}},
	};
	for (const bmp_case& c : cases) {
		SCOPED_TRACE(c.format);
		unsigned char* px = nullptr;
		TEX_image_desc d;
		xmap_class m(path);
		ASSERT_EQ(TEX_load_bmp(path, m, px, c.format, 0, false, d), 1);
		EXPECT_EQ(d.width, 2);
		EXPECT_EQ(d.height, 2);
		EXPECT_EQ(std::vector<unsigned char>(px, px + c.want.size()), c.want);
		free(px);
	}
}

TEST_F(TexCodec, BmpPastTheEndOfATruncatedFileStaysZero)
{
	// A 4-pixel row is 12 bytes, already a multiple of 4, so the file has no row padding.
	const std::vector<unsigned char> rgb(4 * 4 * 3, 200);
	std::vector<unsigned char> bytes = bmp_bytes(4, 4, rgb);
	bytes.resize(54 + 12 + 6);  // the first row and two pixels of the second
	const std::string path = dir + "t.bmp";
	write_file(path, bytes);
	unsigned char* px = nullptr;
	TEX_image_desc d;
	xmap_class m(path);
	// The loader still succeeds on a short file: the 18 bytes that are present come through as
	// 200, and the rest of the 48-byte image stays zero.
	ASSERT_EQ(TEX_load_bmp(path, m, px, TEX_fmt_rgb, 0, false, d), 1);
	for (int i = 0; i < 4 * 3 + 2 * 3; ++i)
		EXPECT_EQ(px[i], 200) << i;
	for (int i = 4 * 3 + 2 * 3; i < 4 * 4 * 3; ++i)
		EXPECT_EQ(px[i], 0) << i;
	free(px);
}

TEST_F(TexCodec, BmpOfAnotherDepthIsRefused)
{
	const std::string path = dir + "8bit.bmp";
	// The header says 8 bits while the data is laid out as 24-bit. The fatal alert ends the
	// process with code 1.
	write_file(path, bmp_bytes(2, 2, std::vector<unsigned char>(12, 1), 8));
	xmap_class m(path);
	unsigned char* px = nullptr;
	TEX_image_desc d;
	EXPECT_EXIT(TEX_load_bmp(path, m, px, TEX_fmt_rgb, 0, false, d), ::testing::ExitedWithCode(1), "");
}

TEST_F(TexCodec, LoadAnyPicksTheDecoderByContent)
{
	// Each extension contradicts the file's content, so a correct result shows the decoder was
	// picked from the bytes.
	const std::string bmp = dir + "is_bmp.png", png = dir + "is_png.bmp", junk = dir + "junk.png";
	write_file(bmp, bmp_bytes(1, 1, {9, 8, 7}));
	const unsigned char p[3] = {1, 2, 3};
	ASSERT_TRUE(write_png_to_disk(png, 1, 1, 3, p));
	write_file(junk, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
	struct any_case {
		std::string path;
		int ok;
		std::vector<unsigned char> want;
	} cases[] = {{bmp, 1, {9, 8, 7}}, {png, 1, {1, 2, 3}}, {junk, 0, {}}, {dir + "missing.png", 0, {}}};
	for (const any_case& c : cases) {
		SCOPED_TRACE(c.path);
		unsigned char* px = nullptr;
		TEX_image_desc d;
		ASSERT_EQ(TEX_load_any(c.path, px, TEX_fmt_rgb, 0, png_alpha_keep, d), c.ok);
		if (c.ok) {
			EXPECT_EQ(std::vector<unsigned char>(px, px + 3), c.want);
		}
		// px is freed in every case, including the failed loads.
		free(px);
	}
}

TEST_F(TexCodec, SaveRefusesAnUnwritablePath)
{
	const unsigned char p[3] = {1, 2, 3};
	EXPECT_FALSE(write_png_to_disk(dir + "no/such/folder/x.png", 1, 1, 3, p));
}

}  // namespace
