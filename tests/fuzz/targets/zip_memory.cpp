// Zip archives held in memory, as downloads arrive: walked entry by entry under an entry and a
// total cap, then extracted into a folder, which never holds more than the total cap. Nothing may appear outside that folder, and no link it holds may
// lead out of it.
#include "fuzz/fuzz_support.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/files/zip/zip_archive.h"
#include "core/base/files/zip/zip_extract.h"

namespace {

constexpr uint64_t k_cap = 1 << 20;
constexpr uint64_t k_total = 2 << 20;  // less than two whole entries: the total binds too

// Names directly below folder.
std::vector<std::string> names_in(const std::string& folder)
{
	std::vector<std::string> out;
	if (DIR* d = opendir(folder.c_str())) {
		while (dirent* e = readdir(d))
			if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
				out.push_back(e->d_name);
		closedir(d);
	}
	return out;
}

// Every link below folder resolves (when it resolves at all) to a place inside root.
void check_links_inside(const std::string& folder, const std::string& root)
{
	for (const std::string& n : names_in(folder)) {
		const std::string p = folder + n;
		struct stat st;
		if (lstat(p.c_str(), &st) != 0)
			continue;
		if (S_ISDIR(st.st_mode)) {
			check_links_inside(p + "/", root);
		} else if (S_ISLNK(st.st_mode)) {
			char real[PATH_MAX];
			if (realpath(p.c_str(), real))
				fuzz_check((std::string(real) + "/").compare(0, root.size(), root) == 0);
		}
	}
}

// Bytes of the regular files below folder.
uint64_t bytes_below(const std::string& folder)
{
	uint64_t total = 0;
	for (const std::string& n : names_in(folder)) {
		struct stat st;
		if (lstat((folder + n).c_str(), &st) != 0)
			continue;
		if (S_ISDIR(st.st_mode))
			total += bytes_below(folder + n + "/");
		else if (S_ISREG(st.st_mode))
			total += static_cast<uint64_t>(st.st_size);
	}
	return total;
}

zip_limits limits()
{
	zip_limits l;
	l.max_entry_bytes = k_cap;
	l.max_total_bytes = k_total;
	l.max_entries = 4096;
	return l;
}

void walk(const uint8_t* data, size_t size)
{
	zip_archive a(data, size, "fuzz");
	if (a.open(limits()) != 0)
		return;
	for (err_code_t e = a.first(); e == 0; e = a.next()) {
		std::vector<char> out;
		if (a.read_all(k_cap, out) == 0)
			fuzz_check(out.size() == a.entry().uncompressed_size && out.size() <= k_cap);
		fuzz_check(a.bytes_read() <= k_total);
	}
}

}  // namespace

int fuzz_zip_memory(const uint8_t* data, size_t size)
{
	fuzz_begin();
	walk(data, size);

	// root/a/b/out/ receives the archive; every level from root down must hold only its one child
	// afterwards, so an entry that climbs a few levels is seen.
	const std::string root = fuzz_scratch() + "zip/";
	const std::string levels[] = {root, root + "a/", root + "a/b/", root + "a/b/out/"};
	mkdir(root.c_str(), 0700);
	fuzz_empty_folder(root);
	for (const std::string& l : levels)
		mkdir(l.c_str(), 0700);
	const std::string& out = levels[3];
	char real_out[PATH_MAX];
	if (!realpath(out.c_str(), real_out))
		fuzz_fail("the extraction folder vanished", __FILE__, __LINE__);
	std::string first;
	fuzz_until_fatal([&] { mem_to_file(data, size, out, &first, 0, limits()); });
	fuzz_check(bytes_below(out) <= k_total);
	fuzz_check(names_in(levels[0]) == std::vector<std::string>{"a"});
	fuzz_check(names_in(levels[1]) == std::vector<std::string>{"b"});
	fuzz_check(names_in(levels[2]) == std::vector<std::string>{"out"});
	check_links_inside(out, std::string(real_out) + "/");
	fuzz_empty_folder(root);
	return 0;
}
