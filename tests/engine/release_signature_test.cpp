// Release signatures: the signature line, the trusted keys, the verdict on a file and its
// signature's answer under both policies, the rollback mark, and a disc's signed manifest.
#include "engine/readers/release_signature.h"

#include "core/shell/settings/stg.h"
#include "engine/manifest_fixture.h"
#include "engine/readers/dvd_directory_reader.h"
#include "engine/readers/ins_read_result.h"
#include "support/release_keys.h"
#include "support/state_guard.h"
#include "support/zip_maker.h"

namespace {

// A one-file manifest after the shared header, which tests sign, change, or sign under a release
// name.
const std::string k_manifest = k_manifest_header + "FILE 0 0 0 0 0 0 1 1 d41d8cd98f00b204e9800998ecf8427e a.txt\n";

TEST(release_signature, one_base64_line_of_64_bytes)
{
	std::string sig(release_sig_bytes, '\0');
	for (size_t i = 0; i < sig.size(); ++i)
		sig[i] = static_cast<char>(i * 37 + 5);
	const std::string line = release_sig_base64(sig);
	// 64 bytes are 21 full three-byte groups plus one byte, so base64 gives 22 groups of 4, that
	// is 88 characters ending in "==".
	ASSERT_EQ(line.size(), 88u);
	// The last character with one of its four unused low bits set names the same bytes.
	const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string tail_bits = line;
	// Index 85 is the second of the two characters carrying the lone last byte. Or-ing 1 into its
	// alphabet index sets one of the unused bits, and the parser must refuse that text.
	tail_bits[85] = alphabet[alphabet.find(line[85]) | 1];
	const struct {
		const char* name;
		std::string text;
		bool ok;
	} cases[] = {
	    {"bare", line, true},
	    {"newline", line + "\n", true},
	    {"CR LF", line + "\r\n", true},
	    {"CR alone", line + "\r", false},
	    {"two newlines", line + "\n\n", false},
	    {"leading blank", " " + line, false},
	    {"trailing blank", line + " \n", false},
	    {"no padding", line.substr(0, 86), false},
	    {"63 bytes", release_sig_base64(sig.substr(0, 63)), false},
	    {"65 bytes", release_sig_base64(sig + "x"), false},
	    {"a character outside base64", "*" + line.substr(1), false},
	    {"a NUL inside", line.substr(0, 10) + std::string(1, '\0') + line.substr(11), false},
	    {"non-canonical last character", tail_bits, false},
	    {"empty", "", false},
	    {"an error page", "<html><body>404 Not Found</body></html>\n", false},
	};
	for (const auto& c : cases) {
		std::string out = "untouched";
		// Only a single trailing "\n" or "\r\n" is accepted. On failure out keeps its prior value,
		// and on success it holds exactly the decoded bytes.
		EXPECT_EQ(release_sig_parse(c.text, out), c.ok) << c.name;
		EXPECT_EQ(out, c.ok ? sig : "untouched") << c.name;
	}
}

TEST(release_signature, keys_from_pem_text)
{
	test_key_pair a, b;
	const struct {
		const char* name;
		std::string pem;
		// A text with any private key or any damaged block is refused whole, even after a good
		// block.
		size_t keys;  // 0: refused
	} cases[] = {
	    {"one public key", a.public_pem(), 1},
	    {"two public keys", a.public_pem() + b.public_pem(), 2},
	    {"a private key", a.private_pem(), 0},
	    {"a public and a private key", a.public_pem() + b.private_pem(), 0},
	    {"a damaged block", a.public_pem().substr(0, 40) + "\n-----END PUBLIC KEY-----\n", 0},
	    {"a good block then a damaged one",
	     a.public_pem() + "-----BEGIN PUBLIC KEY-----\n!!\n-----END PUBLIC KEY-----\n", 0},
	    {"no block", "hello\n", 0},
	    {"empty", "", 0},
	};
	for (const auto& c : cases) {
		// "earlier" shows keys are appended after the vector's contents, and a refused text
		// appends none.
		std::vector<std::string> keys{"earlier"};
		EXPECT_EQ(release_sig_read_keys(c.pem, keys), c.keys != 0) << c.name;
		EXPECT_EQ(keys.size(), 1 + c.keys) << c.name;
		for (size_t i = 1; i < keys.size(); ++i)
			EXPECT_EQ(keys[i].size(), release_sig_key_bytes) << c.name;
	}
	// The two keys read back verify their own signatures only.
	std::vector<std::string> keys;
	ASSERT_TRUE(release_sig_read_keys(a.public_pem(), keys));
	EXPECT_TRUE(release_sig_verify(keys, "m", a.sign("m")));
	EXPECT_FALSE(release_sig_verify(keys, "m", b.sign("m")));
}

TEST(release_signature, the_vendor_key_is_compiled_in_and_the_option_adds_keys)
{
	scratch_dir dir;
	test_key_pair key;
	dir.write("key.pub.pem", key.public_pem());
	dir.write("private.pem", key.private_pem());
	log_capture log;
	{
		// With no options only the compiled-in key is returned.
		cmdline_args none({});
		const auto keys = release_sig_trusted_keys();
		ASSERT_EQ(keys.size(), 1u);
		EXPECT_EQ(keys[0].size(), release_sig_key_bytes);
	}
	{
		cmdline_args given({"--trusted_key=" + dir / "key.pub.pem"});
		EXPECT_EQ(release_sig_trusted_keys().size(), 2u);
	}
	// A private-key file or a missing file adds nothing. The compiled-in key remains, and a log
	// line gives the reason.
	for (const std::string bad : {dir / "private.pem", dir / "missing.pem"}) {
		cmdline_args given({"--trusted_key=" + bad});
		EXPECT_EQ(release_sig_trusted_keys().size(), 1u) << bad;
		EXPECT_NE(log.text().find("holds no Ed25519 public key"), std::string::npos) << bad;
	}
}

class signature_check : public reader_test {
protected:
	// Writes the test key's public PEM where --trusted_key can name it. other's key is never
	// written, so its signatures must fail.
	signature_check() { dir.write("trusted.pem", key.public_pem()); }

	// The tests here set require_signature and signed_final_version in stg.
	state_guard<stg_record> saved{stg};
	test_key_pair key, other;
};

// A fetched signature answer, ok with the given text.
release_sig_answer body(const std::string& text)
{
	release_sig_answer a;
	a.ok = true;
	a.body = text;
	return a;
}
// A failed fetch carrying error e.
release_sig_answer failed(err_code_t e)
{
	release_sig_answer a;
	a.error = e;
	return a;
}

TEST_F(signature_check, verdict_on_a_file_and_its_signature)
{
	// The prefix binds a manifest signature to a release name, so a signature over r1 plus the
	// manifest fails when checked under r2.
	const std::string r1 = release_sig_manifest_prefix("skyvane11_r1");
	const std::string r2 = release_sig_manifest_prefix("skyvane11_r2");
	std::string changed = k_manifest;
	// Flips the low bit of the 'x' in "a.txt", making it "a.tyt", after the signature was made
	// over the original.
	changed[changed.size() - 3] ^= 1;
	enum policy { optional, by_option, by_preference };
	// Outcomes: 404 or 410 is 0 and unverified, unless a signature is required by option or
	// preference, when it is ins_read_unsigned. A 403, a body that is not a signature, or an
	// oversized answer counts as a bad signature. A 500 or a connection error passes through
	// unchanged.
	const struct {
		const char* name;
		std::string file;
		std::string prefix;
		release_sig_answer answer;
		policy required;
		err_code_t want;
		bool verified;
	} cases[] = {
	    {"valid signature", k_manifest, r1, body(key.sig_line(r1 + k_manifest)), optional, 0, true},
	    {"valid, required", k_manifest, r1, body(key.sig_line(r1 + k_manifest)), by_option, 0, true},
	    {"server list, no name bound", k_server_list_header, "", body(key.sig_line(k_server_list_header)), by_option, 0,
	     true},
	    {"changed by one byte after signing", changed, r1, body(key.sig_line(r1 + k_manifest)), optional,
	     err_make(err_dom_read, ins_read_bad_signature), false},
	    {"signed by another key", k_manifest, r1, body(other.sig_line(r1 + k_manifest)), optional,
	     err_make(err_dom_read, ins_read_bad_signature), false},
	    {"older signed manifest under a newer name", k_manifest, r2, body(key.sig_line(r1 + k_manifest)), optional,
	     err_make(err_dom_read, ins_read_bad_signature), false},
	    {"manifest signature without its name", k_manifest, r1, body(key.sig_line(k_manifest)), optional,
	     err_make(err_dom_read, ins_read_bad_signature), false},
	    {"missing (404), optional", k_manifest, r1, failed(err_make(err_dom_http, 404)), optional, 0, false},
	    {"missing (410), optional", k_manifest, r1, failed(err_make(err_dom_http, 410)), optional, 0, false},
	    {"missing, required by option", k_manifest, r1, failed(err_make(err_dom_http, 404)), by_option,
	     err_make(err_dom_read, ins_read_unsigned), false},
	    {"missing, required by preference", k_manifest, r1, failed(err_make(err_dom_http, 410)), by_preference,
	     err_make(err_dom_read, ins_read_unsigned), false},
	    {"an error page with 200", k_manifest, r1, body("<html>sign in to the network</html>\n"), optional,
	     err_make(err_dom_read, ins_read_bad_signature), false},
	    {"answer 403", k_manifest, r1, failed(err_make(err_dom_http, 403)), optional,
	     err_make(err_dom_read, ins_read_bad_signature), false},
	    {"answer 500: not now", k_manifest, r1, failed(err_make(err_dom_http, 500)), optional,
	     err_make(err_dom_http, 500), false},
	    {"far too long", k_manifest, r1, failed(err_make(err_dom_ins, ins_err_corrupt)), optional,
	     err_make(err_dom_read, ins_read_bad_signature), false},
	    {"connection refused", k_manifest, r1, failed(err_make(err_dom_curl, 7)), optional, err_make(err_dom_curl, 7),
	     false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> args{"--trusted_key=" + dir / "trusted.pem"};
		if (c.required == by_option)
			args.push_back("--require_signature");
		cmdline_args cl(args);
		// by_option passes --require_signature, by_preference sets stg.require_signature, and
		// optional does neither.
		stg.require_signature = c.required == by_preference;
		// verified starts opposite to the expected value, so the check shows the call writes it in
		// every case.
		bool verified = !c.verified;
		EXPECT_EQ(release_sig_check_file("file list", "Mirror 1", file(c.file), c.prefix, c.answer, &verified), c.want);
		EXPECT_EQ(verified, c.verified);
	}
	// Without --trusted_key the test's key is a stranger.
	cmdline_args none({});
	bool verified = true;
	EXPECT_EQ(release_sig_check_file("file list", "Mirror 1", file(k_manifest), r1, body(key.sig_line(r1 + k_manifest)),
	                                 &verified),
	          err_make(err_dom_read, ins_read_bad_signature));
	EXPECT_FALSE(verified);
}

TEST_F(signature_check, an_older_signed_server_list_is_refused_when_signatures_are_required)
{
	const struct {
		const char* name;
		bool required, verified;
		int mark, final_version;  // the mark before
		bool refused;
		int mark_after;
	} cases[] = {
	    {"newer raises the mark", true, true, 1140, 1141, false, 1141},
	    {"the same passes", true, true, 1141, 1141, false, 1141},
	    {"older is refused", true, true, 1141, 1140, true, 1141},
	    {"older, signatures optional", false, true, 1141, 1140, false, 1141},
	    {"unsigned neither checked nor marking", true, false, 1141, 9999, false, 1141},
	    {"first signed list", false, true, 0, 1100, false, 1100},
	};
	// With mark 1141 and signatures required, a verified list for 1140 is refused and the mark
	// stays. With signatures optional it passes. A verified list raises the mark when higher, as 0
	// to 1100 does, while an unverified one never touches it.
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		stg.require_signature = c.required;
		stg.signed_final_version = c.mark;
		EXPECT_EQ(release_sig_check_final_version(c.final_version, c.verified),
		          c.refused ? err_make(err_dom_read, ins_read_rolled_back) : 0u);
		EXPECT_EQ(stg.signed_final_version, c.mark_after);
	}
}

// Read by the capture-less disc hooks set in the test below.
std::string g_disc_root, g_temp;

TEST_F(signature_check, a_disc_manifest_is_checked_when_its_signature_is_on_the_disc)
{
	// The disc hooks are put back at the end of the test.
	const auto saved_locate = dvd_locate_fn;
	const auto saved_temp = dvd_temp_path_fn;
	g_disc_root = dir / "disc/";
	g_temp = dir / "temp/";
	dvd_locate_fn = [](const std::string&) { return g_disc_root; };
	dvd_temp_path_fn = [] { return g_temp; };
	const std::string name = "Skyvane 11 DVD";
	dir.mkdirs("temp");
	dir.mkdirs("disc/" + name);
	// The release name read from dvd_version.txt names the manifest's folder and is the name the
	// signature must bind.
	dir.write("disc/dvd_version.txt", "I\n1100 version\nDVD\nVERSION " + name + "\n");
	ASSERT_TRUE(write_zip_file(dir / ("disc/" + name + "/directory.txt.zip"), {{"directory.txt", k_manifest}}));
	const std::string signed_bytes = release_sig_manifest_prefix(name) + k_manifest;
	const struct {
		const char* name;
		const char* sig;  // nullptr: none on the disc
		bool required;
		int result;
	} cases[] = {
	    {"signed", "good", true, ins_read_ok},
	    {"signed by another key", "other", false, ins_read_bad_signature},
	    {"signed for another release name", "renamed", false, ins_read_bad_signature},
	    {"unsigned, optional", nullptr, false, ins_read_ok},
	    {"unsigned, required", nullptr, true, ins_read_unsigned},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string sig_path = "disc/" + name + "/directory.txt.sig";
		// Removed first, so a case without a signature does not see the previous case's file.
		std::remove((dir / sig_path).c_str());
		if (c.sig) {
			const std::string s = c.sig;
			// The third choice signs the right manifest under "Skyvane 10 DVD", the wrong release
			// name.
			dir.write(sig_path, s == "good" ? key.sig_line(signed_bytes)
			                    : s == "other"
			                        ? other.sig_line(signed_bytes)
			                        : key.sig_line(release_sig_manifest_prefix("Skyvane 10 DVD") + k_manifest));
		}
		std::vector<std::string> args{"--trusted_key=" + dir / "trusted.pem"};
		if (c.required)
			args.push_back("--require_signature");
		cmdline_args cl(args);
		sim_info_struct info;
		EXPECT_EQ(UTL_read_dvd_directory(info), c.result);
		// A refused manifest leaves info with no files and no install name.
		EXPECT_EQ(info.files.size(), c.result == ins_read_ok ? 1u : 0u);
		EXPECT_EQ(info.install_name, c.result == ins_read_ok ? name : "");
	}
	dvd_locate_fn = saved_locate;
	dvd_temp_path_fn = saved_temp;
}

}  // namespace
