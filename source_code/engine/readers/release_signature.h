#pragma once
// Signed releases: the installer trusts the vendor's key, not the network.
//
// A signature file (the signed file's name + ".sig") holds one line: the base64 of the 64-byte
// Ed25519 signature. The server list is signed as it is; a manifest ("directory.txt", unzipped)
// as its release name, a newline, then its bytes, so an older signed manifest cannot pass under
// a newer release's name. Keys are PEM files as `openssl genpkey -algorithm ed25519` and
// `openssl pkey -pubout` write them. Trusted: the vendor's keys compiled in, and those of
// --trusted_key=FILE.
//
// Policy: a missing signature (404 or 410) is accepted with a warning unless signatures are
// required (--require_signature, or the preference _require_signature=1); any other answer that
// is not one base64 line of a 64-byte signature that verifies is refused.
#include <cstddef>
#include <string>
#include <vector>

#include "core/base/errors/err_code.h"

constexpr size_t release_sig_bytes = 64;
constexpr size_t release_sig_key_bytes = 32;
// The largest answer taken for a signature file; a genuine one is 89 or 90 bytes.
constexpr size_t release_sig_max_answer = 4096;

#define RELEASE_SIG_SUFFIX ".sig"

// The signature in one base64 line (canonical, padded, optionally ended by "\n" or "\r\n").
// False, sig untouched, for anything else.
bool release_sig_parse(const std::string& text, std::string& sig);
// The line a signature file holds, without its newline.
std::string release_sig_base64(const std::string& sig);

// The raw Ed25519 public keys of every "PUBLIC KEY" block of a PEM text, appended to keys.
// False (keys untouched) when there is none or a block is damaged or not an Ed25519 key.
bool release_sig_read_keys(const std::string& pem, std::vector<std::string>& keys);

// The vendor's keys as compiled in, then the --trusted_key file's; a file that gives no key is
// logged and adds none.
std::vector<std::string> release_sig_trusted_keys();

// Whether sig is a signature of message by one of keys (raw public keys).
bool release_sig_verify(const std::vector<std::string>& keys, const std::string& message, const std::string& sig);

// What a manifest's signature covers before the file's bytes.
inline std::string release_sig_manifest_prefix(const std::string& release_name) { return release_name + "\n"; }

// --require_signature, or the preference _require_signature not 0.
bool release_sig_required();

// A mirror's answer when asked for a signature file.
struct release_sig_answer {
	bool ok = false;       // 200 and a body
	err_code_t error = 0;  // the transfer's failure
	std::string body;
};
// The answer when the signature file on a disc is read from path.
release_sig_answer release_sig_answer_from_file(const std::string& path);

// The check of the file at path before it is read: 0 to read it, with *verified true when its
// signature verified (false: unsigned, accepted with a warning); else err_dom_read with
// ins_read_bad_signature, ins_read_unsigned or ins_read_too_large, or, when the signature's
// transfer failed on the network, that failure. what and from name the file and its source
// in the log ("server list", "lookup.example").
err_code_t release_sig_check_file(const std::string& what, const std::string& from, const std::string& path,
                                  const std::string& prefix, const release_sig_answer& answer, bool* verified);

// The rollback check of a server list read after its signature check. With signatures required,
// a signed list whose FINAL_VERSION is below the highest one accepted on this machine is refused
// (err_dom_read, ins_read_rolled_back); a signed list that passes raises that mark. Unsigned
// lists neither pass it nor raise it.
err_code_t release_sig_check_final_version(int final_version, bool verified);

// Whether the code is a release refused for its signature (or a rolled-back list).
bool release_sig_is_refusal(err_code_t code);
