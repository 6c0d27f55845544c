// The PNG loader over any bytes, in the formats, alpha modes and paddings the program asks for.
#include "fuzz/fuzz_support.h"

#include <cstdlib>

#include "core/OGL/tex/TEX_codecs.h"

namespace {

struct png_ask {
	int format;
	int alpha_mode;
	bool pow2;
	int row_pixels;
	bool normal;
};

// The input's length picks one way of asking, so every input is read the same way each time.
const png_ask k_asks[] = {
    {TEX_fmt_rgba, png_alpha_match, true, 0, true},    // a texture file
    {TEX_fmt_rgba, png_alpha_keep, false, 0, false},   // cursors, region images
    {TEX_fmt_rgb, png_alpha_follow, false, 0, false},  // the palette
    {TEX_fmt_alpha, png_alpha_keep, true, 0, true},   {TEX_fmt_rg, png_alpha_keep, false, 37, false},
    {TEX_fmt_rgb, png_alpha_match, false, 5, false},
};

}  // namespace

int fuzz_png(const uint8_t* data, size_t size)
{
	fuzz_begin();
	const png_ask& a = k_asks[size % (sizeof k_asks / sizeof k_asks[0])];
	fuzz_mem_map map(data, size);
	unsigned char* pixels = nullptr;
	TEX_image_desc desc;
	int normal = 0;
	int ok = 0;
	fuzz_until_fatal([&] {
		ok = TEX_load_png("fuzz.png", map, pixels, a.format, a.row_pixels, a.pow2, a.alpha_mode, desc,
		                  a.normal ? &normal : nullptr);
	});
	if (ok) {
		fuzz_check(pixels != nullptr && desc.width > 0 && desc.height > 0);
		// Touch the last byte the descriptor promises: a short buffer shows under the sanitizer.
		const size_t rows = a.pow2 ? static_cast<size_t>(TEX_next_pow2(desc.height)) : static_cast<size_t>(desc.height);
		volatile unsigned char last = pixels[TEX_row_bytes(desc) * rows - 1];
		(void)last;
	}
	free(pixels);
	return 0;
}
