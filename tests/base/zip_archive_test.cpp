// What hostile mirrors and other archivers make of a zip archive, through the extraction calls:
// refused before anything is written, or read whole where the archive is sound.
#include "core/base/files/zip/zip_archive.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/base/files/zip/zip_err.h"
#include "core/base/files/zip/zip_extract.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"
#include "support/zip_forge.h"

namespace {

const err_code_t corrupt = err_make(err_dom_ins, ins_err_corrupt);

// Builds a zip_limits from three bounds: per entry, for the whole archive, and a count of entries.
zip_limits limits(uint64_t entry, uint64_t total, uint64_t entries)
{
	zip_limits l;
	l.max_entry_bytes = entry;
	l.max_total_bytes = total;
	l.max_entries = entries;
	return l;
}

// 64 MiB per entry and in total, and up to 4096 entries. This is far above anything these archives
// hold, so only the forged fault can cause a refusal.
const zip_limits roomy = limits(64 << 20, 64 << 20, 4096);

class zip_archive_refusals : public ::testing::Test {
protected:
	err_code_t extract(const std::vector<char>& zip, const zip_limits& l = roomy)
	{
		// Extracts into out. nullptr and 0 ask for neither the first entry's name nor a rename, as
		// the zip_extract tests use those two arguments.
		return mem_to_file(zip.data(), zip.size(), out.path(), nullptr, 0, l);
	}
	log_capture log;
	scratch_dir out;
};

// Forged entries that make many copies of one stream: each central record names one local header.
std::vector<forged_entry> records_sharing_one_stream(size_t count, const std::string& content)
{
	// Only f0000.bin carries data. Every later record points at its local header, so the archive
	// stays about one compressed stream in size however many names it lists. The "%04zu" names all
	// have nine characters, for example f0001.bin, up to 9999 records.
	std::vector<forged_entry> entries{forged_entry::deflated("f0000.bin", content)};
	for (size_t i = 1; i < count; ++i) {
		char name[16];
		snprintf(name, sizeof name, "f%04zu.bin", i);
		forged_entry e{name, ""};  // sizes come from the entry whose bytes it names
		e.shares_local_of = 0;
		entries.push_back(e);
	}
	return entries;
}

}  // namespace

TEST_F(zip_archive_refusals, archives_refused_before_anything_is_written)
{
	// renamed has a central name that differs from its local header. same_place is a second
	// "a.txt" that reuses entry 0's bytes. encrypted sets flag bit 0.
	forged_entry renamed{"directory.txt", "I\n"};
	renamed.local_name = "evil_name.txt";
	forged_entry same_place{"a.txt", "abc"};
	same_place.shares_local_of = 0;
	forged_entry encrypted{"secret.txt", "xyz"};
	encrypted.flags = 1;

	struct refusal {
		const char* what;
		std::vector<char> zip;
		zip_limits limits;
		err_code_t code;
		const char* logged;
	};
	// The bzip2 case puts a readable ok.txt first. It still leaves out empty, so the method of
	// every entry is checked before any file is written.
	const refusal cases[] = {
	    {"a local header named otherwise than its central record",
	     forge_zip({{"first.txt", "1"}, renamed}), roomy, corrupt, "named differently"},
	    {"two records of one name on the same bytes", forge_zip({{"a.txt", "abc"}, same_place}), roomy, corrupt,
	     "share bytes"},
	    // The names have one length, so only comparing them in full tells the local header is another's.
	    {"1,500 records on one deflated MiB", forge_zip(records_sharing_one_stream(1500, std::string(1 << 20, 'z'))),
	     limits(2 << 20, 64 << 20, 4096), corrupt, "named differently"},
	    {"more entries than allowed", forge_zip({{"a", "1"}, {"b", "2"}, {"c", "3"}}), limits(100, 100, 2), corrupt,
	     "entries, more than"},
	    {"bzip2", forge_zip({{"ok.txt", "fine"}, {"packed.bin", "BZh91AY&SY", "", 12}}), roomy, zip_err_method(12),
	     "method 12 (bzip2)"},
	    {"LZMA", forge_zip({{"packed.bin", "lzma", "", 14}}), roomy, zip_err_method(14), "method 14 (LZMA)"},
	    {"an encrypted entry", forge_zip({encrypted}), roomy, err_make(err_dom_ins, ins_err_zip_encrypted),
	     "encrypted"},
	};
	for (const refusal& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(extract(c.zip, c.limits), c.code);
		// Each refusal is logged with a phrase specific to its cause, so a refusal for the wrong
		// reason fails here even if the code matches.
		EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
		EXPECT_TRUE(out.names().empty()) << "nothing is written from a refused archive";
	}
	EXPECT_EQ(error_str(zip_err_method(12)),
	          "An archive from the server uses compression method 12 (bzip2), which the installer cannot read");
}

TEST_F(zip_archive_refusals, the_total_binds_across_entries)
{
	// a and b are stored, 1000 bytes each, and c is deflated. The running total reaches 3000 only
	// with c, so a bound of 2500 stops it before inflation. A bound of exactly 3000 passes, which
	// shows the total may equal the bound.
	const std::vector<char> zip = forge_zip({{"a", std::string(1000, 'a')}, {"b", std::string(1000, 'b')},
	                                         forged_entry::deflated("c", std::string(1000, 'c'))});
	EXPECT_EQ(extract(zip, limits(1000, 2500, 16)), corrupt);
	EXPECT_FALSE(out.exists("c")) << "refused before it is inflated";
	EXPECT_NE(log.text().find("past the 2500 bytes"), std::string::npos);
	// This second extraction writes into the same out folder as the refused one.
	EXPECT_EQ(extract(zip, limits(1000, 3000, 16)), 0u);
	EXPECT_EQ(out.read("c"), std::string(1000, 'c'));
}

TEST(zip_archive, zip64_fields_are_read)
{
	// Both entries are marked zip64, so their sizes must come from the zip64 extra field. The big
	// entry is deflated, and its content ends in "end" so a short read shows.
	forged_entry big = forged_entry::deflated("deep.bin", std::string(300000, 'q') + "end");
	big.zip64 = true;
	forged_entry small{"small.txt", "zip64 stored"};
	small.zip64 = true;
	const std::vector<char> zip = forge_zip({small, big}, true);

	zip_archive a(zip.data(), zip.size(), "zip64 test");
	ASSERT_EQ(a.open(roomy), 0u);
	ASSERT_EQ(a.first(), 0u);
	EXPECT_EQ(a.entry().uncompressed_size, small.content.size()) << "not 0xFFFFFFFF";
	ASSERT_EQ(a.next(), 0u);
	EXPECT_EQ(a.entry().name, "deep.bin");
	std::vector<char> data;
	// UINT64_MAX puts no cap on the read. next after the last entry reports zip_err_end_of_list
	// rather than another entry.
	ASSERT_EQ(a.read_all(UINT64_MAX, data), 0u);
	EXPECT_EQ(std::string(data.begin(), data.end()), big.content);
	EXPECT_EQ(a.next(), zip_err_end_of_list);

	scratch_dir out;
	ASSERT_EQ(mem_to_file(zip.data(), zip.size(), out.path(), nullptr, 0, roomy), 0u);
	EXPECT_EQ(out.read("small.txt"), "zip64 stored");
	EXPECT_EQ(out.read("deep.bin"), big.content);
}

TEST(zip_archive, the_member_asked_for_or_nothing)
{
	log_capture log;
	scratch_dir tmp;
	const std::vector<char> with = forge_zip({{"__MACOSX/", ""}, {"directory.txt", "new list"}, {"extra.txt", "x"}});
	const std::vector<char> without = forge_zip({{"readme.txt", "no list here"}});

	// The old directory.txt must be removed when the archive lacks the member, so a later step
	// cannot mistake the stale copy for a fresh one.
	tmp.write("directory.txt", "a list from an earlier run");
	EXPECT_EQ(zip_extract_member("", without.data(), without.size(), true, tmp / "directory.txt", roomy),
	          zip_err_member_missing);
	EXPECT_TRUE(tmp.names().empty()) << "the old list is gone and nothing of the archive stays";

	// Only directory.txt is written. The __MACOSX/ folder and extra.txt in the same archive leave
	// no trace in tmp.
	ASSERT_EQ(zip_extract_member("", with.data(), with.size(), true, tmp / "directory.txt", roomy), 0u);
	EXPECT_EQ(tmp.read("directory.txt"), "new list");
	EXPECT_EQ(tmp.names(), std::vector<std::string>{"directory.txt"});

	// A folder of that name is no file.
	const std::vector<char> folder = forge_zip({{"directory.txt/", ""}});
	// The member from the previous extraction is also removed here, so a folder entry of that name
	// leaves tmp empty.
	EXPECT_EQ(zip_extract_member("", folder.data(), folder.size(), true, tmp / "directory.txt", roomy),
	          zip_err_member_missing);
	EXPECT_TRUE(tmp.names().empty());
}

// The read buffers are sized to the entry: sizes around the smallest output buffer, an empty
// deflate stream and one larger than a buffer all come back whole.
TEST(zip_archive, entries_of_every_size_read_whole)
{
	std::vector<forged_entry> entries;
	// Each size appears twice, deflated as d<size> and stored as s<size>. The content varies by
	// position, so a misplaced or repeated block would not compare equal.
	for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(4097), size_t(300001)}) {
		std::string content(size, '\0');
		for (size_t i = 0; i < size; ++i)
			content[i] = static_cast<char>('a' + (i * 7919) % 26);
		entries.push_back(forged_entry::deflated("d" + std::to_string(size), content));
		entries.push_back(forged_entry{"s" + std::to_string(size), content});
	}
	const std::vector<char> zip = forge_zip(entries);
	zip_archive a(zip.data(), zip.size(), "sizes test");
	ASSERT_EQ(a.open(roomy), 0u);
	err_code_t e = a.first();
	for (const forged_entry& want : entries) {
		ASSERT_EQ(e, 0u);
		ASSERT_EQ(a.entry().name, want.name);
		// data starts with one 'x', so a read_all that appended instead of replacing would leave
		// it in front and fail the compare.
		std::vector<char> data{'x'};
		EXPECT_EQ(a.read_all(UINT64_MAX, data), 0u) << want.name;
		EXPECT_EQ(std::string(data.begin(), data.end()), want.content) << want.name;
		e = a.next();
	}
	EXPECT_EQ(e, zip_err_end_of_list);
}
