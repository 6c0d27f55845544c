// Which server lists and manifests count as a newer format than this installer reads (what the
// readers report as ins_read_new_format; the app's new_format step takes it from there).
#include "engine/readers/manifest_reader.h"
#include "engine/readers/server_list_reader.h"
#include "engine/manifest_fixture.h"

#include <random>

namespace {

// Only a well-formed header ("A" or "I", a number, the keyword) of a higher version asks for a
// newer installer. A network login page or random bytes in place of the file is no file list:
// its own sentence, and the user is not sent off to download an installer.
TEST_F(reader_test, only_a_well_formed_higher_version_is_a_newer_format)
{
	std::mt19937 gen(11);
	std::string noise(4096, '\0');
	for (char& c : noise)
		c = static_cast<char>(gen());
	const std::string login_page =
	    "<!DOCTYPE html>\n<html><head><title>Guest Wi-Fi</title></head>\n"
	    "<body><form action=\"/login\">Room number <input name=\"room\"></form></body></html>\n";
	const struct {
		const char* name;
		std::string header;  // "%K" stands for the reader's keyword
		int result;
	} cases[] = {
	    {"random bytes", noise, ins_read_not_a_list},
	    {"login page", login_page, ins_read_not_a_list},
	    {"portal text starting with I", "Internet access needs a login.\nPlease sign in.\n", ins_read_not_a_list},
	    {"text starting with I, then a higher version", "It works\n1200\n%K\n", ins_read_not_a_list},
	    {"empty", "", ins_read_not_a_list},
	    {"letters in the version", "I\n11x0\n%K\n", ins_read_not_a_list},
	    {"version too long to be one", "I\n11000000000\n%K\n", ins_read_not_a_list},
	    {"higher version without the keyword", "I\n1200\nSOMETHING\n", ins_read_not_a_list},
	    {"higher version", "I\n1200 version\n%K\n", ins_read_new_format},
	    {"higher version after the mark",
	     "\xEF\xBB\xBF"
	     "A\n99999\n%K\n",
	     ins_read_new_format},
	    {"lower version", "A\n1000\n%K\n", ins_read_old_format},
	    {"current version", "I\n1100 version\n%K\n", ins_read_ok},
	};
	auto with = [](std::string text, const std::string& keyword) {
		const size_t at = text.find("%K");
		return at == std::string::npos ? text : text.replace(at, 2, keyword);
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		UTL_server_info_list list;
		EXPECT_EQ(UTL_read_server_list(file(with(c.header, "SERVERS") + "FINAL f\n", "server_list_10.txt"), list),
		          c.result);
		sim_info_struct info;
		EXPECT_EQ(UTL_read_directory(file(with(c.header, "INSTALLER"), "directory.txt"), info, ins_src_net), c.result);
	}
	// What came instead is shown in the log, where support can see it was a login page.
	EXPECT_NE(log.text().find("starting \"<!DOCTYPE html>.<html><head><title>Guest Wi-Fi"), std::string::npos)
	    << log.text();
}

}  // namespace
