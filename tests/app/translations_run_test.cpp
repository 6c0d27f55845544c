// The four flows unattended in each translated language with --missing_strings: every text the
// program shows has its translation, the language file loads without a complaint, and the
// output a script reads is in the chosen language.
#include "language_files.h"
#include "sample_release_rig.h"

#include <gtest/gtest.h>

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(translations_run, every_flow_in_every_language_shows_only_translated_texts)
{
	sample_release_rig rig;
	const struct {
		const char* code;
		const char* file;
		const char* button;
	} langs[] = {
	    {"fr", "French.txt", "Fran\xC3\xA7" "ais"},
	    {"de", "German.txt", "Deutsch"},
	    {"ru", "Russian.txt", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
	    {"es", "Spanish.txt", "Espa\xC3\xB1ol"},
	};
	for (const auto& l : langs) {
		// The expected heading comes from the language file itself, so the output check follows
		// that file's wording.
		const std::string finish = translation_in(l.file, "Finish");
		ASSERT_FALSE(finish.empty()) << l.file << " has no translation of Finish";
		// Each language gets its own folder and installation, so one language's runs leave nothing
		// behind for the next.
		const std::string parent = rig.work / (std::string(l.code) + "/");
		rig.work.mkdirs(l.code);
		const std::string update_dest = parent + "Update/";
		rig.make_installation(update_dest, 1, false);
		const struct {
			const char* flow;
			std::vector<std::string> args;
			bool registered;  // the installation to update is known before the run
		} runs[] = {
		    {"demo", {"--choice=0", "--accept_eula", "--dest_parent=" + parent, "--dest_name=Demo"}, false},
		    {"full install", {"--choice=1", "--accept_eula", "--dest_parent=" + parent, "--dest_name=Full"}, false},
		    {"update", {"-path", update_dest}, true},
		    {"scenery", {"-path", "SCN" + update_dest, "--regions=all"}, true},
		};
		for (const auto& r : runs) {
			SCOPED_TRACE(std::string(l.code) + " " + r.flow);
			// Only the update and scenery runs find the installation already known.
			rig.register_installations(r.registered ? std::vector<std::string>{update_dest} : std::vector<std::string>{});
			// Removed first, so any text found in it at the check below comes from this run alone.
			std::remove((rig.work / "Untranslated Strings.txt").c_str());
			std::vector<std::string> args = r.args;
			args.insert(args.end(), {std::string("--lang=") + l.code, "--missing_strings"});
			std::string out;
			EXPECT_EQ(rig.run_installer(args, out), 0) << out;
			const std::string log = rig.log();
			EXPECT_TRUE(has(log, std::string(" ==== CHANGING LANGUAGE TO: ") + l.button + ". ====")) << log;
			for (const char* complaint : {"language file", "translation file"})
				EXPECT_FALSE(has(log, complaint)) << log;
			EXPECT_EQ(rig.work.read("Untranslated Strings.txt"), "") << "texts shown untranslated";
			EXPECT_TRUE(has(out, "== " + finish + " ==")) << out;
			EXPECT_FALSE(has(out, "== Finish ==")) << out;
		}
		// After all four runs, the two new installs hold the navigation file, and the update
		// folder holds version 2's bytes of it.
		const std::string nav = "Resources/default data/earth_nav.dat";
		for (const char* folder : {"Demo/", "Full/"})
			EXPECT_TRUE(std::filesystem::exists(parent + folder + nav)) << folder;
		EXPECT_EQ(scratch_dir::read_file(update_dest + nav), rig.product_bytes(2, nav));
	}
}

}  // namespace
