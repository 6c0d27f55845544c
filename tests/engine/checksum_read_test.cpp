// Hashing of large files, one after another through each reading thread's one buffer.
#include <gtest/gtest.h>

#include "engine/scan/checksum_directory.h"
#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "engine/scan/md5_text.h"
#include "engine/product/sim_info.h"
#include "support/scratch_dir.h"
#include "support/sim_info_builder.h"
#include "support/state_guard.h"
#include "support/wait_until.h"

namespace {

std::string pattern(size_t size, char seed)
{
	std::string s(size, 0);
	for (size_t i = 0; i < size; ++i)
		s[i] = static_cast<char>(seed + i * 7 + (i >> 12));
	return s;
}

// Files of many blocks in falling and rising sizes, read one after another into the same
// buffers: every checksum must still be that of its own file, none left over from the last.
TEST(checksum_read, scan_of_large_files_with_reused_buffers)
{
	scratch_dir dir;
	state_guard<std::string> saved_dest{dest_dir_path};
	dest_dir_path = dir.path();
	set_install_filter(1, 1, 1);
	sim_info.clear();
	const size_t sizes[] = {5 << 20, 3 << 20, 1 << 20, 4 << 20, 2 << 20, (1 << 20) + 1, 6 << 20, 1500000, 17};
	std::vector<std::string> sums;
	for (size_t i = 0; i < std::size(sizes); ++i) {
		std::string bytes = pattern(sizes[i], static_cast<char>('A' + i));
		std::string name = "big_" + std::to_string(i) + ".bin";
		dir.write(name, bytes);
		sums.push_back(md5_text(bytes));
		sim_info_add(name).sig_want = sums.back();
	}
	int next = 0, result = 0;
	float progress = 0;
	wait_until([&] { return (result = checksum_directory(next, 0, progress)) != 0; }, std::chrono::seconds(120),
	           std::chrono::milliseconds(0));
	EXPECT_EQ(result, 1);
	for (size_t i = 0; i < std::size(sizes); ++i) {
		EXPECT_EQ(sim_info.files[i].cur().sig_have, sums[i]) << i;
		EXPECT_EQ(sim_info.files[i].cur().local_ok, 1) << i;
	}
	sim_info.clear();
}

}  // namespace
