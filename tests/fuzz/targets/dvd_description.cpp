// The DVD description (dvd_version.txt) of a disc whose release folder holds a small zipped
// manifest; the install name the description gives is joined into a path on the disc.
#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <zip.h>

#include "engine/readers/dvd_directory_reader.h"
#include "engine/readers/manifest_reader.h"

namespace {

const std::string& disc()
{
	static const std::string d = fuzz_scratch() + "disc/";
	return d;
}
const std::string& temp()
{
	static const std::string d = fuzz_scratch() + "temp/";
	return d;
}

// The release "R1" on the disc, as the seeds name it.
void make_release()
{
	static bool made = false;
	if (made)
		return;
	made = true;
	mkdir((disc() + "R1").c_str(), 0700);
	const std::string manifest = "I\n1100 version\nINSTALLER\n"
	                             "FILE 0 0 0 0 0 0 1 1 d41d8cd98f00b204e9800998ecf8427e a.txt\n"
	                             "DISK 2\n"
	                             "FILE 8 0 1 2 3 4 1 1 d41d8cd98f00b204e9800998ecf8427e Custom Scenery/b.dsf\n";
	zipFile zf = zipOpen((disc() + "R1/directory.txt.zip").c_str(), APPEND_STATUS_CREATE);
	zip_fileinfo zi{};
	if (!zf ||
	    zipOpenNewFileInZip(zf, "directory.txt", &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6) != ZIP_OK ||
	    zipWriteInFileInZip(zf, manifest.data(), static_cast<unsigned>(manifest.size())) != ZIP_OK ||
	    zipCloseFileInZip(zf) != ZIP_OK || zipClose(zf, nullptr) != ZIP_OK)
		fuzz_fail("the disc's zipped manifest could not be made", __FILE__, __LINE__);
}

}  // namespace

int fuzz_dvd_description(const uint8_t* data, size_t size)
{
	fuzz_begin();
	mkdir(disc().c_str(), 0700);
	mkdir(temp().c_str(), 0700);
	make_release();
	fuzz_empty_folder(temp());
	fuzz_write("disc/dvd_version.txt", data, size);
	dvd_locate_fn = [](const std::string&) { return disc(); };
	dvd_temp_path_fn = [] { return temp(); };
	dvd_limit_lang_fn = nullptr;

	sim_info_struct info;
	int r = -1;
	fuzz_until_fatal([&] { r = UTL_read_dvd_directory(info); });
	fuzz_check(info.dvd_root == disc());
	// Whatever was read, a name left in the model is one that stays inside the disc.
	if (!info.install_name.empty())
		fuzz_check(manifest_path_is_safe(info.install_name) && info.install_name.back() != '/');
	if (r == ins_read_ok)
		fuzz_check(info.source == ins_src_dvd && info.version == 1100);
	return 0;
}
