// What real manifests and mirrors do to downloads: folder-archive members spread through the
// manifest, members that announce no download size, a damaged byte anywhere in a per-file zip,
// and a large file whose first answer is cut off half way.
#include "engine/driver_one_mirror.h"

namespace {

std::string noise(size_t n, unsigned seed) { return driver_noise(n, seed); }

using driver_downloads = driver_one_mirror;

TEST_F(driver_downloads, interleaved_members_of_a_folder_archive_are_one_request)
{
	// 1.5 MB that does not compress, in members that announce no download size: the archive is
	// larger than any cap taken from the announced sizes alone.
	const std::string a = noise(500000, 1), b = noise(500000, 2), c = noise(500000, 3);
	driver_set_model({
	    {"f/a.dat", ins_comp_folder_zip, 1, a},
	    {"x.txt", ins_comp_stored, 1, "x"},
	    {"f/b.dat", ins_comp_folder_zip, 1, b},
	    {"g/y.txt", ins_comp_folder_zip, 1, "y"},
	    {"f/c.dat", ins_comp_folder_zip, 1, c},
	    {"f/old.dat", ins_comp_folder_zip, 0, "old"},  // not wanted, still in the archive
	});
	for (file_history_struct& f : sim_info.files)
		if (f.cur().compression == ins_comp_folder_zip)
			f.cur().download_kb = 0;
	srv.serve("/m/rel/f.zip", zip_of({{"a.dat", a}, {"b.dat", b}, {"c.dat", c}, {"old.dat", "old"}}));
	srv.serve("/m/rel/g.zip", zip_of({{"y.txt", "y"}}));
	srv.serve("/m/rel/x.txt", "x");
	std::filesystem::create_directories(dest_dir_path + "f");
	std::filesystem::create_directories(dest_dir_path + "g");

	ASSERT_NO_FATAL_FAILURE(run_to_end());
	EXPECT_EQ(srv.request_count("/m/rel/f.zip"), 1u);
	EXPECT_EQ(srv.request_count("/m/rel/g.zip"), 1u);
	EXPECT_TRUE(local("f/a.dat") == a && local("f/b.dat") == b && local("f/c.dat") == c);
	EXPECT_EQ(local("x.txt"), "x");
	EXPECT_EQ(local("g/y.txt"), "y");
	dl_stats s;
	install_get_download_stats(s);
	EXPECT_EQ(s.files_installed, 5);
	EXPECT_EQ(s.tickets_done, 3);
	EXPECT_EQ(s.error_count, 0);
}

TEST_F(driver_downloads, a_flipped_byte_in_a_per_file_zip_is_fetched_again)
{
	const std::string content = noise(40000, 7);
	const std::string zip = zip_of({{"p.dat", content}});
	ASSERT_GT(zip.size(), 200u);
	// The local header, the compressed data at several places, the checksum in the central
	// directory. A byte that minizip does not rely on (some of the directory's end) may pass
	// unnoticed; the file must be right either way.
	const struct {
		size_t at;
		bool noticed;
	} where[] = {{8, true},
	             {20, true},
	             {100, true},
	             {zip.size() / 3, true},
	             {zip.size() / 2, true},
	             {zip.size() - 57, true},
	             {zip.size() - 6, false}};
	for (const auto& [at, noticed] : where) {
		SCOPED_TRACE(at);
		std::filesystem::remove_all(dest_dir_path);
		std::filesystem::create_directories(dest_dir_path);
		driver_set_model({{"p.dat", ins_comp_zip, 1, content}});
		next_index = done_index = 0;
		http_route r;
		r.body = zip;
		r.fault = http_fault::wrong_bytes;
		r.fault_bytes = at;
		r.faulty_requests = 1;
		srv.serve("/m/rel/p.dat.zip", r);
		ASSERT_NO_FATAL_FAILURE(run_to_end());
		EXPECT_TRUE(local("p.dat") == content);
		const size_t requests = srv.request_count("/m/rel/p.dat.zip");
		if (noticed) {
			EXPECT_EQ(requests, 2u);
		}
		dl_stats s;
		install_get_download_stats(s);
		EXPECT_EQ(s.error_count, static_cast<int>(requests) - 1);
	}
}

TEST_F(driver_downloads, a_cut_off_download_resumes_where_it_stopped)
{
	const std::string big = noise(50000000, 11);
	driver_set_model({{"big.dat", ins_comp_stored, 1, big}});
	http_route r;
	r.body = big;
	r.fault = http_fault::truncate;
	r.fault_bytes = 20000000;
	r.faulty_requests = 1;
	srv.serve("/m/rel/big.dat", r);
	std::filesystem::create_directories(dest_dir_path);

	ASSERT_NO_FATAL_FAILURE(run_to_end());
	EXPECT_TRUE(local("big.dat") == big);
	const auto reqs = srv.requests("/m/rel/big.dat");
	ASSERT_EQ(reqs.size(), 2u);
	EXPECT_EQ(reqs[0].range, "");
	EXPECT_EQ(reqs[1].range, "bytes=20000000-");
	dl_stats s;
	install_get_download_stats(s);
	EXPECT_EQ(s.files_installed, 1);
	EXPECT_FLOAT_EQ(s.kb_resumed, 20000.0f);
}

}  // namespace

namespace {

// A refusal for safety stops that file with a sentence that names it.
TEST_F(driver_downloads, a_refused_link_is_reported_with_its_file)
{
	driver_set_model({{"Resources/q", ins_comp_zip, 1, "../../../etc"}});
	srv.serve("/m/rel/Resources/q.zip", zip_of({{"q", "../../../etc", zip_link_attr()}}));
	std::filesystem::create_directories(dest_dir_path + "Resources");
	int last = -1;
	ASSERT_TRUE(run([&](int r) {
		last = r;
		return r == install_files_failed;
	}));
	ASSERT_EQ(last, install_files_failed);
	std::string text;
	EXPECT_EQ(install_files_get_error(text, true), err_make(err_dom_ins, ins_err_link_outside));
	EXPECT_NE(text.find(dest_dir_path + "Resources/q"), std::string::npos) << text;
	struct stat st;
	EXPECT_NE(lstat((dest_dir_path + "Resources/q").c_str(), &st), 0) << "nothing was made";
}

}  // namespace
