// The signature line and the trusted-key reader over any bytes.
#include "fuzz/fuzz_support.h"

#include "engine/readers/release_signature.h"

int fuzz_release_signature(const uint8_t* data, size_t size)
{
	fuzz_begin();
	const std::string text(reinterpret_cast<const char*>(data), size);
	std::string sig;
	const bool parsed = release_sig_parse(text, sig);
	if (parsed) {
		fuzz_check(sig.size() == release_sig_bytes);
		// One signature has one line: the line is what writing the signature gives.
		std::string line = text;
		if (!line.empty() && line.back() == '\n')
			line.pop_back();
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		fuzz_check(release_sig_base64(sig) == line);
	}
	std::vector<std::string> keys{"earlier"};
	const bool read = release_sig_read_keys(text, keys);
	fuzz_check(read ? keys.size() > 1 : keys.size() == 1);
	fuzz_check(keys.front() == "earlier");
	for (size_t i = 1; i < keys.size(); ++i)
		fuzz_check(keys[i].size() == release_sig_key_bytes);
	if (read && parsed)
		release_sig_verify(keys, text, sig);
	return 0;
}
