#pragma once
// MD5 (RFC 1321) of a byte buffer as 32 lower-case hexadecimal digits.
#include <cstddef>
#include <string>
#include <vector>

typedef struct evp_md_ctx_st EVP_MD_CTX;

std::string md5_text(const void* data, size_t size);
inline std::string md5_text(const std::vector<char>& data) { return md5_text(data.data(), data.size()); }
inline std::string md5_text(const std::string& data) { return md5_text(data.data(), data.size()); }

// The same, fed to the digest at most `step` bytes at a time (tests use small steps; the
// default keeps every update well inside a signed 32-bit length).
constexpr size_t md5_default_step = size_t(1) << 30;
std::string md5_text_in_steps(const void* data, size_t size, size_t step);

// MD5 fed piece by piece, for contents that never sit whole in memory.
class md5_stream {
public:
	md5_stream();
	~md5_stream();
	md5_stream(const md5_stream&) = delete;
	md5_stream& operator=(const md5_stream&) = delete;

	void add(const void* data, size_t size);
	// The digest text; empty after an allocation failure (never a manifest checksum).
	std::string text();

private:
	EVP_MD_CTX* ctx_;
	bool ok_;
};
