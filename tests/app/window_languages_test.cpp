// The window in each translated language: the menu and the settings popup read in it, and every
// character of the texts has a glyph (a character no font has is drawn as nothing).
#include "language_files.h"
#include "window_rig.h"

namespace {

const struct {
	const char* code;
	const char* file;
	const char* button;  // the language's own name, as the log's change line spells it
} k_langs[] = {
    {"fr", "French.txt", "Fran\xC3\xA7" "ais"},
    {"de", "German.txt", "Deutsch"},
    {"ru", "Russian.txt", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
    {"es", "Spanish.txt", "Espa\xC3\xB1ol"},
};

TEST_F(installer_window, MenuAndSettingsInEveryLanguage)
{
	for (const auto& l : k_langs) {
		SCOPED_TRACE(l.code);
		start({std::string("--lang=") + l.code});
		const std::string shot = std::string("lang_") + l.code;
		std::string text;
		EXPECT_TRUE(screen_shows(shot + "_menu",
		                         readable(l.file, {"Install a Free Demo of Skyvane", "Install an Skyvane Product Purchase"},
		                                  {"Skyvane"}),
		                         &text))
		    << text;
		EXPECT_EQ(text.find("Install a Free Demo"), std::string::npos) << text;
		xdo("mousemove --window W 770 31 click 1");
		// The language buttons carry each language's own name in every language.
		EXPECT_TRUE(screen_shows(shot + "_settings",
		                         readable(l.file, {"Done"}, {"English", "Deutsch", "Espa"}), &text))
		    << text;
		EXPECT_EQ(text.find("INSTALLER SETTINGS"), std::string::npos) << text;
		xdo("key --window W Escape");
		EXPECT_EQ(quit_with_ctrl_q(), 0);
		const std::string log_text = log();
		EXPECT_NE(log_text.find(std::string(" ==== CHANGING LANGUAGE TO: ") + l.button + ". ===="), std::string::npos)
		    << log_text;
		for (const char* complaint : {"No font face has the character", "language file", "translation file"})
			EXPECT_EQ(log_text.find(complaint), std::string::npos) << log_text;
	}
}

}  // namespace
