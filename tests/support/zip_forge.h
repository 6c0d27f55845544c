#pragma once
// Zip archives laid out byte by byte, for what archivers do not write on purpose: a local header
// named otherwise than its central record, central records sharing one entry's bytes, methods
// other than stored and deflate, zip64 fields.
//
//   std::vector<char> z = forge_zip({{"a.txt", "hello"}, forged_entry::deflated("b.bin", big)});
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct forged_entry {
	std::string name;
	std::string content;        // uncompressed; unused when it shares another entry's bytes
	std::string local_name;     // empty: the same as name
	uint16_t method = 0;        // 0 stored, 8 deflate; any other number is written as stored bytes
	uint16_t flags = 0;         // bit 0: encrypted
	int shares_local_of = -1;   // >= 0: no bytes of its own, its record points at that entry's
	bool zip64 = false;         // sizes and offset 0xFFFFFFFF in the headers, the real ones in zip64 fields

	static forged_entry deflated(const std::string& name, const std::string& content)
	{
		forged_entry e{name, content};
		e.method = 8;
		return e;
	}
};

namespace zip_forge_detail {

inline void put16(std::vector<char>& out, uint32_t v)
{
	out.push_back(static_cast<char>(v & 0xFF));
	out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::vector<char>& out, uint32_t v)
{
	put16(out, v & 0xFFFF);
	put16(out, v >> 16);
}
inline void put64(std::vector<char>& out, uint64_t v)
{
	put32(out, static_cast<uint32_t>(v));
	put32(out, static_cast<uint32_t>(v >> 32));
}
inline void put(std::vector<char>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

inline std::string raw_deflate(const std::string& in)
{
	z_stream z{};
	deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
	std::string out(deflateBound(&z, in.size()), '\0');
	z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
	z.avail_in = static_cast<uInt>(in.size());
	z.next_out = reinterpret_cast<Bytef*>(out.data());
	z.avail_out = static_cast<uInt>(out.size());
	deflate(&z, Z_FINISH);
	out.resize(z.total_out);
	deflateEnd(&z);
	return out;
}

}  // namespace zip_forge_detail

// zip64_end: the end of the central directory also in its zip64 form, as archivers forced to
// zip64 write it.
inline std::vector<char> forge_zip(const std::vector<forged_entry>& entries, bool zip64_end = false)
{
	using namespace zip_forge_detail;
	constexpr uint32_t max32 = 0xFFFFFFFFu;
	struct laid {
		std::string stored;
		uint32_t crc;
		uint64_t offset;
	};
	std::vector<laid> lay(entries.size());
	std::vector<char> out;
	for (size_t i = 0; i < entries.size(); ++i) {
		const forged_entry& e = entries[i];
		laid& l = lay[i];
		if (e.shares_local_of >= 0)
			continue;
		l.stored = e.method == 8 ? raw_deflate(e.content) : e.content;
		l.crc = static_cast<uint32_t>(
		    crc32(0, reinterpret_cast<const Bytef*>(e.content.data()), static_cast<uInt>(e.content.size())));
		l.offset = out.size();
		const std::string& local = e.local_name.empty() ? e.name : e.local_name;
		put32(out, 0x04034b50);
		put16(out, e.zip64 ? 45 : 20);
		put16(out, e.flags);
		put16(out, e.method);
		put16(out, 0);       // time
		put16(out, 0x5021);  // 1 January 2020
		put32(out, l.crc);
		put32(out, e.zip64 ? max32 : static_cast<uint32_t>(l.stored.size()));
		put32(out, e.zip64 ? max32 : static_cast<uint32_t>(e.content.size()));
		put16(out, static_cast<uint32_t>(local.size()));
		put16(out, e.zip64 ? 20 : 0);
		put(out, local);
		if (e.zip64) {
			put16(out, 0x0001);
			put16(out, 16);
			put64(out, e.content.size());
			put64(out, l.stored.size());
		}
		put(out, l.stored);
	}
	const uint64_t central = out.size();
	for (size_t i = 0; i < entries.size(); ++i) {
		const forged_entry& e = entries[i];
		const laid& own = lay[i];
		const laid& at = e.shares_local_of >= 0 ? lay[static_cast<size_t>(e.shares_local_of)] : own;
		const forged_entry& data_of = e.shares_local_of >= 0 ? entries[static_cast<size_t>(e.shares_local_of)] : e;
		put32(out, 0x02014b50);
		put16(out, (3 << 8) | 20);
		put16(out, e.zip64 ? 45 : 20);
		put16(out, e.flags);
		put16(out, data_of.method);
		put16(out, 0);
		put16(out, 0x5021);
		put32(out, at.crc);
		put32(out, e.zip64 ? max32 : static_cast<uint32_t>(at.stored.size()));
		put32(out, e.zip64 ? max32 : static_cast<uint32_t>(data_of.content.size()));
		put16(out, static_cast<uint32_t>(e.name.size()));
		put16(out, e.zip64 ? 28 : 0);
		put16(out, 0);  // comment
		put16(out, 0);  // disk
		put16(out, 0);  // internal attributes
		put32(out, 0100644u << 16);
		put32(out, e.zip64 ? max32 : static_cast<uint32_t>(at.offset));
		put(out, e.name);
		if (e.zip64) {
			put16(out, 0x0001);
			put16(out, 24);
			put64(out, data_of.content.size());
			put64(out, at.stored.size());
			put64(out, at.offset);
		}
	}
	const uint64_t central_size = out.size() - central;
	if (zip64_end) {
		const uint64_t end64 = out.size();
		put32(out, 0x06064b50);
		put64(out, 44);
		put16(out, 45);
		put16(out, 45);
		put32(out, 0);
		put32(out, 0);
		put64(out, entries.size());
		put64(out, entries.size());
		put64(out, central_size);
		put64(out, central);
		put32(out, 0x07064b50);  // the locator
		put32(out, 0);
		put64(out, end64);
		put32(out, 1);
	}
	put32(out, 0x06054b50);
	put16(out, 0);
	put16(out, 0);
	put16(out, zip64_end ? 0xFFFF : static_cast<uint32_t>(entries.size()));
	put16(out, zip64_end ? 0xFFFF : static_cast<uint32_t>(entries.size()));
	put32(out, zip64_end ? max32 : static_cast<uint32_t>(central_size));
	put32(out, zip64_end ? max32 : static_cast<uint32_t>(central));
	put16(out, 0);
	return out;
}
