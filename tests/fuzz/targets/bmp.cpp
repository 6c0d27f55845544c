// The BMP loader over any bytes, in each format it takes, with and without padding.
#include "fuzz/fuzz_support.h"

#include <cstdlib>

#include "core/OGL/tex/TEX_codecs.h"

int fuzz_bmp(const uint8_t* data, size_t size)
{
	fuzz_begin();
	static const int formats[] = {TEX_fmt_rgb, TEX_fmt_rgba, TEX_fmt_alpha};
	// The input's length picks the format and the padding, so each input is read one way every
	// time: a 10-byte input gives formats[1], and since 10 / 3 is 3, which is odd, pow2 is true.
	const int format = formats[size % 3];
	const bool pow2 = (size / 3) % 2 == 1;
	fuzz_mem_map map(data, size);
	unsigned char* pixels = nullptr;
	TEX_image_desc desc;
	int ok = 0;
	fuzz_until_fatal([&] { ok = TEX_load_bmp("fuzz.bmp", map, pixels, format, 7, pow2, desc); });
	if (ok) {
		fuzz_check(pixels != nullptr && desc.width > 0 && desc.height > 0);
		// With pow2 the buffer is expected to hold rows up to the next power of two above the
		// height, so the last byte sits at row bytes times that row count, minus one.
		const size_t rows = pow2 ? static_cast<size_t>(TEX_next_pow2(desc.height)) : static_cast<size_t>(desc.height);
		volatile unsigned char last = pixels[TEX_row_bytes(desc) * rows - 1];
		(void)last;
	}
	free(pixels);
	return 0;
}
