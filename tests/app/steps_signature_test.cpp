// The network step with signed releases: a mirror whose manifest is refused for its signature is
// passed over for the next, a server list refused for its signature (or older than one accepted)
// fails the step naming the lookup host, and the final screens say why in their own sentence.
#include "app/Installer-f/flows/demo/demo_install_wizard.h"
#include "app/Installer-f/flows/full/full_install_wizard.h"
#include "app/Installer-f/flows/scenery/add_remove_scenery_wizard.h"
#include "app/Installer-f/flows/steps/any_get_install_info_net.h"
#include "app/Installer-f/flows/update/net_update_wizard.h"
#include "app/steps_fixture.h"
#include "engine/readers/ins_read_result.h"
#include "support/mirror_fixture.h"
#include "support/release_keys.h"
#include "support/state_guard.h"

namespace {

// The texts play no part here.
const any_get_install_info_net_msgs k_msgs = {"Signed", "Contacting.", "From %1:server name%.", "%1:progress%%"};
// These are the product files the release tool packs in SetUp. On success, sim_info must list
// exactly this many.
const std::vector<std::pair<std::string, std::string>> k_product = {{"Skyvane.app", "app\n"},
                                                                    {"Resources/b.txt", "b\n"}};

// SetUp saves the key pair as trusted.pem (public) and signing.pem (private), lays out the product
// tree, and runs make_release.py so that out/ holds a release signed with that key.
class signed_network_step : public release_test {
protected:
	void SetUp() override
	{
		release_test::SetUp();
		dir.write("trusted.pem", key.public_pem());
		dir.write("signing.pem", key.private_pem());
		for (const auto& f : k_product) {
			// The parent folder is created first so that nested paths such as Resources/b.txt can
			// be written.
			dir.mkdirs(std::filesystem::path("product/" + f.first).parent_path().string());
			dir.write("product/" + f.first, f.second);
		}
		std::string out;
		ASSERT_EQ(run_release_tool(
		              "make_release.py",
		              {"--install-name", final_name, "--sign-key", dir / "signing.pem", dir / "product", dir / "out"},
		              &out),
		          0)
		    << out;
	}

	// The command line of the run: this lookup host and the test's key, and more.
	void options(std::vector<std::string> more)
	{
		// The lookup host and the trusted key always come first. The argv entries point into
		// `more`, which lives until parse returns, and cmdline.clear() keeps one case's options,
		// such as --require_signature, out of the next.
		more.insert(more.begin(), {"--lookup_host=" + server.host(), "--trusted_key=" + dir / "trusted.pem"});
		std::vector<const char*> argv{"test"};
		for (const std::string& a : more)
			argv.push_back(a.c_str());
		cmdline.clear();
		cmdline.parse(static_cast<int>(argv.size()), argv.data());
	}

	// Serves a server list naming the mirrors, signed by signer (nullptr: unsigned).
	void serve_list(const mirror_fixture& mirrors, const test_key_pair* signer, const std::string& extra = "")
	{
		// The extra lines, such as "FINAL_VERSION 1141\n", go after the FULL line and before the
		// SERVER entries.
		std::string list = "I\n1100 version\nSERVERS\n\nBETA " + std::string(final_name) + "\nFINAL " + final_name +
		                   "\nFULL " + final_name + "\n" + extra + "\n";
		for (const UTL_server_info& info : mirrors.server_infos())
			list += "SERVER " + info.host + "\n" + info.path + "\n" + info.name + "\n";
		list += "ENDOFLIST\n";
		server.serve(server_list_route, list);
		// The signature covers the exact list text, so the list must not be changed after this
		// line. With no signer, no .sig route is served here.
		if (signer)
			server.serve(std::string(server_list_route) + ".sig", signer->sig_line(list));
	}

	// Runs the update flow's network step to its end: where it went.
	wizard_func* run_step(step_wizard& w)
	{
		auto* s = w.finish(new any_get_install_info_net(&w, false, false, false, k_msgs));
		EXPECT_EQ(s->open(), s);
		wizard_screen screen;
		// The step ends at w.after on success or at w.report on failure.
		wizard_func* to = run_until_moved(s, screen);
		s->close();
		return to;
	}

	test_key_pair key, other;
	state_guard<stg_record> saved{stg};
};

// This is the manifest's signature path relative to a mirror's route, and each mirror serves it at
// that route.
const std::string k_manifest_sig = std::string("Skyvane 11 Final") + "/directory.txt.sig";

TEST_F(signed_network_step, a_mirror_refused_for_its_signature_is_passed_over)
{
	enum sig_kind { good, by_other, missing, garbage };
	const struct {
		const char* name;
		std::vector<sig_kind> sigs;  // what each mirror serves as the manifest's signature
		bool required;
		int served;  // -1: every mirror refused
		err_code_t want;
	} cases[] = {
	    {"bad signature on the first", {by_other, good}, false, 1, 0},
	    {"not one line of base64 on the first", {garbage, good}, true, 1, 0},
	    {"missing on the first, required", {missing, good}, true, 1, 0},
	    {"missing everywhere, optional", {missing, missing}, false, 0, 0},
	    {"bad everywhere", {by_other, by_other}, false, -1, err_make(err_dom_read, ins_read_bad_signature)},
	    {"missing everywhere, required", {missing, missing}, true, -1, err_make(err_dom_read, ins_read_unsigned)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// Each case gets two fresh mirrors of the release. good_line is the signature the release
		// tool wrote for the manifest.
		mirror_fixture mirrors(dir / "out", {{}, {}}, "/m/");
		const std::string good_line = scratch_dir::read_file(dir / ("out/" + k_manifest_sig));
		for (size_t i = 0; i < c.sigs.size(); ++i) {
			http_route r;
			switch (c.sigs[i]) {
			case good: r.body = good_line; break;
			case by_other:
				// The signature text is made by the other key over the same prefix and manifest,
				// so only the key is wrong.
				r.body = other.sig_line(release_sig_manifest_prefix(final_name) +
				                        scratch_dir::read_file(dir / "out/Skyvane 11 Final/directory.txt"));
				break;
			case missing: r.fault = http_fault::status_404; break;
			case garbage: r.body = "<html>not here</html>\n"; break;
			}
			mirrors.server(i).serve(mirrors.route(k_manifest_sig), r);
		}
		serve_list(mirrors, &key);
		options(c.required ? std::vector<std::string>{"--require_signature"} : std::vector<std::string>{});
		// The step starts at mirror 0, so stg.server_index afterwards tells which mirror served
		// the manifest.
		stg.server_index = 0;
		sim_info.clear();
		step_wizard w;
		wizard_func* to = run_step(w);
		if (c.served >= 0) {
			EXPECT_EQ(to, w.after);
			EXPECT_EQ(w.error_code, 0u);
			EXPECT_EQ(stg.server_index, c.served);
			EXPECT_EQ(sim_info.files.size(), k_product.size());
		} else {
			EXPECT_EQ(to, w.report);
			EXPECT_EQ(w.error_code, c.want);
			// When every mirror refuses, the text names Mirror 0.
			EXPECT_EQ(w.error_text, "the file list from Mirror 0 is not signed by the vendor");
			EXPECT_TRUE(sim_info.files.empty()) << "nothing may be installed from a refused manifest";
		}
	}
}

TEST_F(signed_network_step, a_server_list_refused_fails_the_step_naming_the_lookup_host)
{
	const struct {
		const char* name;
		const test_key_pair* signer;
		bool required;
		int mark;  // highest signed FINAL_VERSION accepted before
		err_code_t want;
		const char* text;  // after the host
	} cases[] = {
	    {"signed by another key", &other, false, 0, err_make(err_dom_read, ins_read_bad_signature),
	     " is not signed by the vendor"},
	    {"unsigned, required", nullptr, true, 0, err_make(err_dom_read, ins_read_unsigned),
	     " is not signed by the vendor"},
	    {"older than one accepted, required", &key, true, 1142, err_make(err_dom_read, ins_read_rolled_back),
	     " names an older release than one this computer already has"},
	    {"older than one accepted, optional", &key, false, 1142, 0, nullptr},
	    {"the same as accepted, required", &key, true, 1141, 0, nullptr},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		mirror_fixture mirrors(dir / "out", {{}}, "/m/");
		// The list's signature route is reset to 404 in each case. In the unsigned case serve_list
		// adds no signature, so the lookup finds none.
		server.serve(std::string(server_list_route) + ".sig", http_route{.fault = http_fault::status_404});
		serve_list(mirrors, c.signer, "FINAL_VERSION 1141\n");
		options(c.required ? std::vector<std::string>{"--require_signature"} : std::vector<std::string>{});
		stg.server_index = 0;
		// The list says FINAL_VERSION 1141. A mark of 1142 is a rollback and fails when signatures
		// are required, while 1141, the same release, passes. On success the mark becomes
		// max(mark, 1141), so 0 becomes 1141 and 1142 stays 1142.
		stg.signed_final_version = c.mark;
		sim_info.clear();
		// "kept" together with zero requests to mirror 0 shows that a refused list neither changes
		// the model nor contacts any mirror.
		sim_info.install_name = "kept";
		step_wizard w;
		wizard_func* to = run_step(w);
		if (c.want) {
			EXPECT_EQ(to, w.report);
			EXPECT_EQ(w.error_code, c.want);
			EXPECT_EQ(w.error_text, "the server list from " + server.host() + c.text);
			EXPECT_EQ(sim_info.install_name, "kept");
			EXPECT_EQ(mirrors.total_requests(0), 0u);
		} else {
			EXPECT_EQ(to, w.after);
			EXPECT_EQ(stg.signed_final_version, std::max(c.mark, 1141));
		}
	}
}

TEST_F(signed_network_step, a_login_page_answering_everything_is_still_blamed_on_the_network)
{
	mirror_fixture mirrors(dir / "out", {{}}, "/m/");
	const std::string page = "<html><body>Sign in to the hotel network</body></html>\n";
	// The same login page answers both the list and its signature. The expected code is
	// not_a_list, not a signature error.
	server.serve(server_list_route, page);
	server.serve(std::string(server_list_route) + ".sig", page);
	options({});
	step_wizard w;
	EXPECT_EQ(run_step(w), w.report);
	EXPECT_EQ(w.error_code, err_make(err_dom_read, ins_read_not_a_list));
}

TEST(final_step_texts, a_release_refused_for_its_signature_says_so)
{
	const std::string sentence =
	    "Nothing was installed, because the release on the servers is not signed by the vendor.";
	// For each of the three signature-related codes, every final-screen function must give the
	// signature sentence and the technical text, without advice about the connection or trying
	// again later.
	for (err_code_t code : {err_make(err_dom_read, ins_read_bad_signature), err_make(err_dom_read, ins_read_unsigned),
	                        err_make(err_dom_read, ins_read_rolled_back)}) {
		const std::string texts[] = {net_done_error_message(code, "boom"), dvd_done_error_message(code, "boom"),
		                             dvd_done_scenery_message(code, "boom", 0, 0),
		                             demo_done_error_message(code, "boom")};
		for (const std::string& t : texts) {
			EXPECT_NE(t.find(sentence), std::string::npos) << t;
			EXPECT_EQ(t.find("internet connection"), std::string::npos) << t;
			EXPECT_EQ(t.find("again later"), std::string::npos) << t;
			EXPECT_NE(t.find("(The technical problem was: boom.)"), std::string::npos) << t;
		}
	}
}

}  // namespace
