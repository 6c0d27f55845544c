#pragma once
// Driver tests against one loopback mirror ("/m/" on an in-process server) with hand-made files.
#include <random>

#include "engine/driver_fixture.h"
#include "support/http_fixture.h"
#include "support/zip_maker.h"

// Bytes that do not compress, the same for the same seed.
inline std::string driver_noise(size_t n, unsigned seed)
{
	std::mt19937 gen(seed);
	std::string s(n, '\0');
	for (char& c : s)
		c = static_cast<char>(gen());
	return s;
}

class driver_one_mirror : public driver_test {
protected:
	void SetUp() override
	{
		driver_test::SetUp();
		add_server(srv.host(), "/m/", "Only");
	}
	std::string zip_of(const std::vector<zip_test_entry>& entries)
	{
		std::vector<char> z = make_zip(entries);
		return std::string(z.begin(), z.end());
	}
	std::string local(const std::string& rel) { return scratch_dir::read_file(dest_dir_path + rel); }

	http_fixture srv;
};
