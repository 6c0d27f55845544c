#include "engine/scan/md5_text.h"

#include <algorithm>
#include <memory>
#include <openssl/evp.h>

namespace {

// Looked up once: a digest set up with EVP_md5() looks its implementation up again, under a
// lock the scan's threads share, for every file.
const EVP_MD* md5_method()
{
	static const std::unique_ptr<EVP_MD, void (*)(EVP_MD*)> fetched(EVP_MD_fetch(nullptr, "MD5", nullptr),
	                                                               &EVP_MD_free);
	return fetched ? fetched.get() : EVP_md5();
}

}  // namespace

md5_stream::md5_stream() : ctx_(EVP_MD_CTX_new())
{
	ok_ = ctx_ && EVP_DigestInit_ex(ctx_, md5_method(), nullptr) == 1;
}

md5_stream::~md5_stream() { EVP_MD_CTX_free(ctx_); }

void md5_stream::add(const void* data, size_t size)
{
	// Each update stays well inside a signed 32-bit length.
	const unsigned char* p = static_cast<const unsigned char*>(data);
	for (size_t done = 0; ok_ && done < size;) {
		const size_t n = std::min(md5_default_step, size - done);
		ok_ = EVP_DigestUpdate(ctx_, p + done, n) == 1;
		done += n;
	}
}

std::string md5_stream::text()
{
	unsigned char digest[EVP_MAX_MD_SIZE];
	unsigned int len = 0;
	if (!ok_ || EVP_DigestFinal_ex(ctx_, digest, &len) != 1 || len != 16)
		return std::string();
	ok_ = false;  // finished: a second call gives no digest
	static const char hex[] = "0123456789abcdef";
	std::string out(32, '0');
	for (int i = 0; i < 16; ++i) {
		out[2 * i] = hex[digest[i] >> 4];
		out[2 * i + 1] = hex[digest[i] & 15];
	}
	return out;
}

std::string md5_text_in_steps(const void* data, size_t size, size_t step)
{
	if (step == 0)
		step = md5_default_step;
	md5_stream h;
	const char* p = static_cast<const char*>(data);
	for (size_t done = 0; done < size;) {
		const size_t n = std::min(step, size - done);
		h.add(p + done, n);
		done += n;
	}
	return h.text();
}

std::string md5_text(const void* data, size_t size) { return md5_text_in_steps(data, size, md5_default_step); }
