// The decompressor stage's work on one download, as the install runs it: a small release model
// (one zip per file, one zip for a folder, a stored file), the download offered to each kind of
// request. Every slot gets exactly one answer, and a file handed on as good matches its MD5 and
// fits its installed size.
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <set>

#include "engine/stages/ins_decompressor.h"
#include "engine/scan/md5_text.h"
#include "engine/product/sim_info.h"

namespace {

struct model_file {
	const char* path;
	const char* content;  // what the seeds hold
	int compression;
	double disk_kb;
};

const model_file k_model[] = {
    {"Resources/plugins/one.txt", "one file\n", ins_comp_zip, 4},
    {"Resources/folder/a.txt", "alpha\n", ins_comp_folder_zip, 4},
    {"Resources/folder/b.txt", "bravo\n", ins_comp_folder_zip, 4},
    {"Resources/stored.bin", "stored\n", ins_comp_stored, 4},
};

void set_model()
{
	sim_info.clear();
	for (const model_file& m : k_model) {
		file_version_struct v;
		v.path = m.path;
		v.sig_want = md5_text(std::string(m.content));
		v.compression = m.compression;
		v.disk_kb = m.disk_kb;
		v.sig_have = "NONE";
		file_history_struct h;
		h.versions.push_back(v);
		sim_info.files.push_back(h);
	}
}

void offer(const uint8_t* data, size_t size, const std::vector<int>& slots, bool failed_download)
{
	auto* in = new ins_encoded_file;
	in->slots = slots;
	in->data.assign(data, data + size);
	in->source = "http://127.0.0.1/fuzz.zip";
	in->mirror = 0;
	if (failed_download)
		INS_ERR_SET(in->err, 0x1000001Cu, in->source, ins_stage_download);
	ins_decoded_file* out = decompress_download(in, std::string());

	std::set<int> valid;
	for (int s : slots)
		if (s >= 0 && static_cast<size_t>(s) < sim_info.files.size())
			valid.insert(s);
	fuzz_check(out->slots == slots);
	fuzz_check(out->files.size() == valid.size());
	std::set<int> answered;
	for (const one_decoded_file& f : out->files) {
		fuzz_check(valid.count(f.index) == 1);
		fuzz_check(answered.insert(f.index).second);
		// A damaged archive may still have given some files whole before the damage: those stand.
		if (failed_download)
			fuzz_check(f.err.code != 0);
		if (f.err.code == 0) {
			const file_version_struct& v = sim_info.files[f.index].cur();
			fuzz_check(md5_text(f.data) == v.sig_want);
			fuzz_check(f.data.size() <= static_cast<size_t>(v.disk_kb) * 1024);
		}
	}
	if (failed_download)
		fuzz_check(out->kept.size() == size);
	delete out;
}

}  // namespace

int fuzz_decompress(const uint8_t* data, size_t size)
{
	fuzz_begin();
	set_model();
	fuzz_until_fatal([&] {
		offer(data, size, {0}, false);
		offer(data, size, {1, 2}, false);
		offer(data, size, {2, 7, -1}, false);
		offer(data, size, {3}, false);
		offer(data, size, {1}, true);
	});
	sim_info.clear();
	return 0;
}
