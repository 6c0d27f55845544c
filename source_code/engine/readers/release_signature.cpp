/*
 * Checks that release files carry an Ed25519 signature by a trusted key. A signature line is
 * decoded from strict base64, PEM text is turned into raw 32-byte public keys, and OpenSSL tries
 * the message against each key in turn. release_sig_check_file sorts a mirror's answer into
 * missing, never arrived, malformed or present, then maps the file, prepends the prefix and
 * verifies. release_sig_check_final_version keeps the highest signed FINAL_VERSION in stg, so a
 * run that requires signatures refuses an older signed list. OpenSSL's error queue is cleared
 * after each use.
 */
#include "engine/readers/release_signature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "core/base/files/xmap_class.h"
#include "core/sockets/UTL_http.h"
#include "core/base/log/log.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/settings/stg.h"
#include "engine/readers/ins_read_result.h"

namespace {

// The vendor's release key (its private half is kept offline by the vendor, never here).
const char* const k_vendor_keys_pem = "-----BEGIN PUBLIC KEY-----\n"
                                      "MCowBQYDK2VwAyEA/hsyzbhaiCouUmWNs0CDNGBz5lwUmpxkPQYv3qoEB0s=\n"
                                      "-----END PUBLIC KEY-----\n";

const char k_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 64 bytes fill 22 groups of three (66 / 3, rounded up), and each group takes four characters.
constexpr size_t k_line_chars = (release_sig_bytes + 2) / 3 * 4;  // 88, ending "=="
// This caps both a PEM text given to release_sig_read_keys and what is read from a --trusted_key
// file.
constexpr size_t k_max_pem_bytes = 1 << 20;

int sextet(char c)
{
	// strchr would find the alphabet's terminating NUL when c is 0, so NUL is turned away before
	// the search.
	const char* p = c ? std::strchr(k_alphabet, c) : nullptr;
	return p ? static_cast<int>(p - k_alphabet) : -1;
}

struct pkey_free {
	void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct md_ctx_free {
	void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct bio_free {
	void operator()(BIO* b) const { BIO_free(b); }
};

bool verify_one(const std::string& key, const std::string& message, const std::string& sig)
{
	// The raw 32-byte key is wrapped for OpenSSL. Ed25519 takes no separate digest, hence the null
	// digest in EVP_DigestVerifyInit and the one-shot EVP_DigestVerify.
	std::unique_ptr<EVP_PKEY, pkey_free> pkey(EVP_PKEY_new_raw_public_key(
	    EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()), key.size()));
	std::unique_ptr<EVP_MD_CTX, md_ctx_free> ctx(EVP_MD_CTX_new());
	if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
		// Clearing the queue keeps a failed key from leaving errors that a later OpenSSL call
		// would report.
		ERR_clear_error();
		return false;
	}
	const int r = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
	                               reinterpret_cast<const unsigned char*>(message.data()), message.size());
	ERR_clear_error();
	return r == 1;
}

// 404 and 410 mean the mirror has no signature file at all. The policy treats that as unsigned,
// not refused.
bool answer_is_missing(err_code_t e) { return e == err_make(err_dom_http, 404) || e == err_make(err_dom_http, 410); }

// Transfer failures that say nothing about the signature: the mirror did not answer at all, or
// said "not now" (5xx, 408, 429). The file is refused all the same, with that failure.
bool answer_never_came(err_code_t e)
{
	if (UTL_http_is_error_try_later(e))
		return true;
	// Besides try-later answers, any nonzero error outside the HTTP domain counts as never
	// arrived. The corrupt marker that release_sig_answer_from_file sets for an oversized disc
	// file is excluded here.
	return e && err_domain(e) != err_dom_http && e != err_make(err_dom_ins, ins_err_corrupt);
}

}  // namespace

bool release_sig_parse(const std::string& text, std::string& sig)
{
	// One '\n' is stripped, then one '\r' only if a '\n' came after it. A lone trailing '\r'
	// therefore leaves the length at 89 and fails.
	size_t n = text.size();
	if (n && text[n - 1] == '\n')
		--n;
	if (n && text[n - 1] == '\r' && n < text.size())
		--n;
	// The text must be exactly 88 characters ending in "==". Anything longer, shorter or padded
	// otherwise is refused before decoding.
	if (n != k_line_chars || text.compare(k_line_chars - 2, 2, "==") != 0)
		return false;
	std::string out;
	out.reserve(release_sig_bytes + 2);
	uint32_t bits = 0;
	int have = 0;
	// Only the 86 data characters are decoded. Each adds six bits, and a byte is emitted whenever
	// eight are pending, giving 64 bytes with 4 bits left in have.
	for (size_t i = 0; i < k_line_chars - 2; ++i) {
		const int v = sextet(text[i]);
		if (v < 0)
			return false;
		bits = (bits << 6) | static_cast<uint32_t>(v);
		have += 6;
		if (have >= 8) {
			have -= 8;
			out.push_back(static_cast<char>((bits >> have) & 0xFF));
		}
	}
	// 86 characters carry 516 bits: the last 4 must be zero, or two lines would name one signature.
	if (out.size() != release_sig_bytes || (bits & ((1u << have) - 1)) != 0)
		return false;
	sig = out;
	return true;
}

std::string release_sig_base64(const std::string& sig)
{
	std::string out;
	for (size_t i = 0; i < sig.size(); i += 3) {
		// Three bytes form a 24-bit group split into four sextets. A short last group writes '='
		// for each missing byte, so 64 bytes (21 full groups plus one byte) end in "==".
		uint32_t v = static_cast<uint8_t>(sig[i]) << 16;
		if (i + 1 < sig.size())
			v |= static_cast<uint8_t>(sig[i + 1]) << 8;
		if (i + 2 < sig.size())
			v |= static_cast<uint8_t>(sig[i + 2]);
		out.push_back(k_alphabet[(v >> 18) & 63]);
		out.push_back(k_alphabet[(v >> 12) & 63]);
		out.push_back(i + 1 < sig.size() ? k_alphabet[(v >> 6) & 63] : '=');
		out.push_back(i + 2 < sig.size() ? k_alphabet[v & 63] : '=');
	}
	return out;
}

bool release_sig_read_keys(const std::string& pem, std::vector<std::string>& keys)
{
	// A text over a megabyte is refused before any parsing.
	if (pem.size() > k_max_pem_bytes)
		return false;
	// Every block must be a public key: a private key handed over by mistake is refused, not skipped.
	const std::string begin = "-----BEGIN ";
	size_t blocks = 0;
	// Counts every "-----BEGIN " marker and requires each to continue with "PUBLIC KEY-". A
	// PRIVATE KEY or RSA PUBLIC KEY block therefore fails the whole text.
	for (size_t at = pem.find(begin); at != std::string::npos; at = pem.find(begin, at + 1), ++blocks)
		if (pem.compare(at, begin.size() + 11, begin + "PUBLIC KEY-") != 0)
			return false;
	std::vector<std::string> found;
	// If the BIO cannot be made, found stays empty and the text is refused below.
	std::unique_ptr<BIO, bio_free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
	while (bio) {
		// Each call consumes one PUBLIC KEY block. It returns null at the end of the text or on a
		// block it cannot parse; the count check below tells the two apart.
		std::unique_ptr<EVP_PKEY, pkey_free> pkey(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
		if (!pkey)
			break;
		unsigned char raw[release_sig_key_bytes];
		size_t len = sizeof raw;
		// Only Ed25519 keys of exactly 32 raw bytes are taken. Any other key type refuses the
		// whole text.
		if (EVP_PKEY_id(pkey.get()) != EVP_PKEY_ED25519 || EVP_PKEY_get_raw_public_key(pkey.get(), raw, &len) != 1 ||
		    len != sizeof raw) {
			ERR_clear_error();
			return false;
		}
		found.emplace_back(reinterpret_cast<const char*>(raw), len);
	}
	// The final failed read at the end of the text leaves an entry on OpenSSL's queue, which is
	// cleared here.
	ERR_clear_error();
	// A damaged block ends the loop early.
	if (found.empty() || found.size() != blocks)
		return false;
	// Keys are appended only once every block has parsed, so a bad text leaves keys as it was.
	keys.insert(keys.end(), found.begin(), found.end());
	return true;
}

std::vector<std::string> release_sig_trusted_keys()
{
	std::vector<std::string> keys;
	// A failure to read the compiled-in key is only logged. The list may then hold just the
	// --trusted_key keys, or nothing.
	if (!release_sig_read_keys(k_vendor_keys_pem, keys))
		skyvane_log_write(log_error, "NET", "The compiled-in vendor key cannot be read.");
	if (cmdline.has_option(opt_trusted_key)) {
		const std::string path = cmdline.get_option(opt_trusted_key);
		// A path as the administrator typed it: relative to the working folder, any characters.
		std::ifstream f(path, std::ios::binary);
		// The buffer is one byte over the cap. An oversized file then reads as k_max_pem_bytes + 1
		// bytes, and release_sig_read_keys refuses it instead of taking a cut-off text.
		std::string pem(k_max_pem_bytes + 1, '\0');
		f.read(pem.data(), static_cast<std::streamsize>(pem.size()));
		// gcount keeps the bytes read even when end of file sets failbit. Only a bad stream
		// discards them, and a file that did not open reads as empty.
		pem.resize(f.bad() ? 0 : static_cast<size_t>(f.gcount()));
		if (!release_sig_read_keys(pem, keys))
			skyvane_log_write(log_error, "NET",
			                  "The trusted key file %s holds no Ed25519 public key (PEM) and is not used.",
			                  path.c_str());
	}
	return keys;
}

bool release_sig_verify(const std::vector<std::string>& keys, const std::string& message, const std::string& sig)
{
	// A signature of the wrong length fails before any key is tried. Keys that are not 32 bytes
	// are skipped, and an empty key list never verifies.
	if (sig.size() != release_sig_bytes)
		return false;
	for (const std::string& key : keys)
		if (key.size() == release_sig_key_bytes && verify_one(key, message, sig))
			return true;
	return false;
}

// Either source is enough, and the preference is read again on each call.
bool release_sig_required() { return stg.require_signature != 0 || cmdline.has_option(opt_require_signature); }

release_sig_answer release_sig_answer_from_file(const std::string& path)
{
	release_sig_answer a;
	xmap_class m(path);
	if (!m.is_open()) {
		// A disc without a signature file is reported as HTTP 404, so it follows the same unsigned
		// policy as a mirror.
		a.error = err_make(err_dom_http, 404);  // no file on the disc: unsigned
		return a;
	}
	if (m.size() > release_sig_max_answer) {
		// Above release_sig_max_answer the file is not read: ok stays false and the body stays
		// empty.
		a.error = err_make(err_dom_ins, ins_err_corrupt);
		return a;
	}
	a.ok = true;
	a.body.assign(m.data() ? m.data() : "", m.size());
	return a;
}

err_code_t release_sig_check_file(const std::string& what, const std::string& from, const std::string& path,
                                  const std::string& prefix, const release_sig_answer& answer, bool* verified)
{
	*verified = false;
	// The order matters. A missing signature is handled first, then a transfer that never arrived,
	// and only then is a body parsed.
	if (!answer.ok && answer_is_missing(answer.error)) {
		if (release_sig_required()) {
			skyvane_log_write(log_error, "NET", "The %s from %s has no signature, and signatures are required.",
			                  what.c_str(), from.c_str());
			return err_make(err_dom_read, ins_read_unsigned);
		}
		skyvane_log_write(log_warn, "NET",
		                  "The %s from %s has no signature; used without one (give --require_signature to refuse it).",
		                  what.c_str(), from.c_str());
		return 0;
	}
	// The transfer's own error is passed back, so the caller sees why the signature did not
	// arrive.
	if (!answer.ok && answer_never_came(answer.error)) {
		skyvane_log_write(log_error, "NET", "The signature of the %s from %s did not arrive: %s", what.c_str(),
		                  from.c_str(), error_str(answer.error).c_str());
		return answer.error;
	}
	std::string sig;
	// Any other failed answer, such as an HTTP 403, lands here as well as a body that does not
	// parse.
	if (!answer.ok || !release_sig_parse(answer.body, sig)) {
		skyvane_log_write(log_error, "NET", "The signature of the %s from %s is no signature (%s).", what.c_str(),
		                  from.c_str(),
		                  answer.ok ? "not one base64 line of 64 bytes" : error_str(answer.error).c_str());
		return err_make(err_dom_read, ins_read_bad_signature);
	}
	xmap_class m(path);
	if (!m.is_open()) {
		skyvane_log_write(log_error, "NET", "Cannot open the %s %s to check its signature", what.c_str(), path.c_str());
		return err_make(err_dom_read, ins_read_cannot_open);
	}
	if (m.size() > ins_read_max_bytes)
		return err_make(err_dom_read, ins_read_too_large);
	// The signed message is the prefix followed by the file's bytes exactly as mapped.
	std::string message = prefix;
	message.append(m.data() ? m.data() : "", m.size());
	// Keys are gathered anew on each check, so the --trusted_key file is read again every time.
	if (!release_sig_verify(release_sig_trusted_keys(), message, sig)) {
		skyvane_log_write(log_error, "NET",
		                  "The %s from %s is not signed by the vendor: its signature does not verify.", what.c_str(),
		                  from.c_str());
		return err_make(err_dom_read, ins_read_bad_signature);
	}
	skyvane_log_write(log_info, "NET", "The %s from %s is signed by the vendor.", what.c_str(), from.c_str());
	*verified = true;
	return 0;
}

err_code_t release_sig_check_final_version(int final_version, bool verified)
{
	// Unsigned lists return at once. They neither trip the rollback check nor raise the stored
	// mark.
	if (!verified)
		return 0;
	// Example: with 1200 stored, a signed list naming 1150 is refused when signatures are
	// required. Without that requirement it passes, and the mark stays 1200 because max keeps the
	// higher value.
	if (release_sig_required() && final_version < stg.signed_final_version) {
		skyvane_log_write(
		    log_error, "NET",
		    "The signed server list names final version %d, older than version %d accepted before: refused.",
		    final_version, stg.signed_final_version);
		return err_make(err_dom_read, ins_read_rolled_back);
	}
	stg.signed_final_version = std::max(stg.signed_final_version, final_version);
	return 0;
}

bool release_sig_is_refusal(err_code_t code)
{
	// Only these three policy codes count. cannot_open, too_large and transfer failures are not
	// refusals.
	return code == err_make(err_dom_read, ins_read_bad_signature) ||
	       code == err_make(err_dom_read, ins_read_unsigned) || code == err_make(err_dom_read, ins_read_rolled_back);
}
