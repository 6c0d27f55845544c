#pragma once
// A test's own Ed25519 key pair, in the formats the release builder and the installer use: PEM
// files as `openssl genpkey -algorithm ed25519` and `openssl pkey -pubout` write them, and
// signature files of one base64 line. The vendor's private key is never in the repository.
//
//   test_key_pair key;
//   dir.write("key.pub.pem", key.public_pem());
//   dir.write("directory.txt.sig", key.sig_line(release_sig_manifest_prefix(name) + manifest));
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>

#include "engine/readers/release_signature.h"

class test_key_pair {
public:
	test_key_pair()
	{
		EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
		EXPECT_TRUE(ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &key_) == 1);
		EVP_PKEY_CTX_free(ctx);
	}
	~test_key_pair() { EVP_PKEY_free(key_); }
	test_key_pair(const test_key_pair&) = delete;
	test_key_pair& operator=(const test_key_pair&) = delete;

	std::string public_pem() const { return pem(true); }
	std::string private_pem() const { return pem(false); }

	// The 64-byte signature of message.
	std::string sign(const std::string& message) const
	{
		unsigned char sig[release_sig_bytes];
		size_t len = sizeof sig;
		EVP_MD_CTX* ctx = EVP_MD_CTX_new();
		const bool ok =
		    ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_) == 1 &&
		    EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
		EVP_MD_CTX_free(ctx);
		EXPECT_TRUE(ok && len == sizeof sig);
		return std::string(reinterpret_cast<const char*>(sig), len);
	}
	// What a signature file holds for message.
	std::string sig_line(const std::string& message) const { return release_sig_base64(sign(message)) + "\n"; }

private:
	std::string pem(bool public_half) const
	{
		BIO* bio = BIO_new(BIO_s_mem());
		const int ok = public_half ? PEM_write_bio_PUBKEY(bio, key_)
		                           : PEM_write_bio_PrivateKey(bio, key_, nullptr, nullptr, 0, nullptr, nullptr);
		EXPECT_EQ(ok, 1);
		char* data = nullptr;
		const long n = BIO_get_mem_data(bio, &data);
		std::string out(data ? data : "", n > 0 ? static_cast<size_t>(n) : 0);
		BIO_free(bio);
		return out;
	}

	EVP_PKEY* key_ = nullptr;
};
