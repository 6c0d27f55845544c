/*
 * Reads a zip archive, held in memory or behind a file descriptor, through minizip for the
 * directory walk and zlib for the data, under count and size limits. open stores the limits, opens
 * minizip over the source's function table and refuses too many entries. vet_entries then walks
 * every entry once: it checks that each entry's local header agrees with its central record, notes
 * where the data starts and refuses overlapping entries. first and next move the current entry,
 * with load_entry refreshing entry_, method_, crc_ and local_offset_. read streams the current
 * entry to a sink while checking caps, the running total and the CRC; read_all collects it into a
 * vector.
 */
#include "core/base/files/zip/zip_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <zlib.h>

#include "core/base/files/zip/zip_err.h"
#include "core/base/files/zip/zip_mem_file.h"
#include "core/base/log/log.h"

namespace {

// Upper bound for each input and inflate output buffer.
constexpr size_t k_chunk = 256 * 1024;
constexpr uint64_t k_local_header = 30;  // fixed part of a local file header
constexpr int k_method_stored = 0;
constexpr int k_method_deflate = 8;
constexpr unsigned long k_flag_encrypted = 1;

const err_code_t k_corrupt = err_make(err_dom_ins, ins_err_corrupt);

// An archive file read through pread, so that the local-header check can read at an offset
// with the same table minizip uses.
struct fd_file : zlib_filefunc64_def {
	// fd is owned by source and closed in its destructor; position is the offset of the next read,
	// kept here because pread leaves the descriptor's offset alone.
	int fd = -1;
	uint64_t position = 0;
};

fd_file* as_fd(voidpf opaque) { return static_cast<fd_file*>(opaque); }
voidpf ZCALLBACK fd_open(voidpf opaque, const void*, int) { return as_fd(opaque)->fd >= 0 ? opaque : nullptr; }
// Loops until n bytes arrive, retrying on EINTR; at end of file or on an error the short count
// tells callers the read failed.
uLong ZCALLBACK fd_read(voidpf opaque, voidpf, void* buf, uLong n)
{
	fd_file* f = as_fd(opaque);
	uLong done = 0;
	while (done < n) {
		ssize_t got = pread(f->fd, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(f->position));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		done += static_cast<uLong>(got);
		f->position += static_cast<uint64_t>(got);
	}
	return done;
}
// Read-only: every write reports zero bytes.
uLong ZCALLBACK fd_write(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK fd_tell(voidpf opaque, voidpf) { return as_fd(opaque)->position; }
// Only updates position, with SEEK_END taking the file size from lseek; a position past the end
// just makes later reads return fewer bytes.
long ZCALLBACK fd_seek(voidpf opaque, voidpf, ZPOS64_T offset, int origin)
{
	fd_file* f = as_fd(opaque);
	uint64_t base = 0;
	if (origin == ZLIB_FILEFUNC_SEEK_CUR)
		base = f->position;
	else if (origin == ZLIB_FILEFUNC_SEEK_END) {
		off_t end = lseek(f->fd, 0, SEEK_END);
		if (end < 0)
			return -1;
		base = static_cast<uint64_t>(end);
	} else if (origin != ZLIB_FILEFUNC_SEEK_SET)
		return -1;
	f->position = base + offset;
	return 0;
}
// Closing is left to source's destructor, so unzClose leaves the descriptor open until the archive
// is destroyed.
int ZCALLBACK fd_close(voidpf, voidpf) { return 0; }
int ZCALLBACK fd_error(voidpf, voidpf) { return 0; }

// One entry's span, from its local header to the end of its compressed data; name is filled in
// only after every entry is collected.
struct byte_range {
	uint64_t begin, end;
	const std::string* name;
};

}  // namespace

// The file-function table minizip reads through: the memory one, or the pread one.
struct zip_archive::source {
	zip_mem_file mem;
	fd_file file;
	bool from_file;
	source(const void* data, size_t size) : mem(data, size), from_file(false) {}
	// A failed ::open passes a negative fd here, which makes fd_open return null, so open reports
	// zip_err_open.
	explicit source(int fd) : mem(nullptr, 0), from_file(true)
	{
		file.zopen64_file = fd_open;
		file.zread_file = fd_read;
		file.zwrite_file = fd_write;
		file.ztell64_file = fd_tell;
		file.zseek64_file = fd_seek;
		file.zclose_file = fd_close;
		file.zerror_file = fd_error;
		// fd_file derives from the table, so the callbacks reach fd and position through opaque,
		// and table() can hand out &file itself.
		file.opaque = &file;
		file.fd = fd;
	}
	~source()
	{
		if (from_file && file.fd >= 0)
			close(file.fd);
	}
	zlib_filefunc64_def* table() { return from_file ? static_cast<zlib_filefunc64_def*>(&file) : &mem; }
};

zip_archive::zip_archive(const void* data, size_t size, const std::string& label)
    : src_(std::make_unique<source>(data, size)), label_(label)
{
}

zip_archive::zip_archive(const std::string& path)
    : src_(std::make_unique<source>(::open(path.c_str(), O_RDONLY | O_CLOEXEC))), label_(path)
{
}

zip_archive::~zip_archive()
{
	if (zf_)
		unzClose(zf_);
}

// Logs the reason with the label and returns code unchanged, so callers write return refuse(...);
// text past 511 characters is cut.
err_code_t zip_archive::refuse(err_code_t code, const char* format, ...)
{
	char text[512];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof text, format, args);
	va_end(args);
	skyvane_log_write(log_error, "INS", "%s: archive refused: %s\n", label_.c_str(), text);
	return code;
}

// An absolute read through whichever table is in use; false on a failed seek or a short read.
bool zip_archive::read_at(uint64_t offset, void* buf, size_t n)
{
	zlib_filefunc64_def* t = src_->table();
	return t->zseek64_file(t->opaque, t->opaque, offset, ZLIB_FILEFUNC_SEEK_SET) == 0 &&
	       t->zread_file(t->opaque, t->opaque, buf, n) == n;
}

err_code_t zip_archive::open(const zip_limits& limits)
{
	limits_ = limits;
	bytes_read_ = 0;
	// Neither table's open callback uses the name; all data comes through the table.
	zf_ = unzOpen2_64("", src_->table());
	if (!zf_)
		return zip_err_open;
	unz_global_info64 global;
	int r = unzGetGlobalInfo64(zf_, &global);
	if (r != UNZ_OK)
		return zip_err(r);
	// Refused before the walk, so a huge entry count costs nothing.
	if (global.number_entry > limits_.max_entries)
		return refuse(k_corrupt, "%llu entries, more than the %llu allowed",
		              static_cast<unsigned long long>(global.number_entry),
		              static_cast<unsigned long long>(limits_.max_entries));
	return vet_entries();
}

namespace {

// Little-endian field readers for the raw header bytes.
uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const unsigned char* p) { return le16(p) | (le16(p + 2) << 16); }
uint64_t le64(const unsigned char* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

constexpr uint32_t k_max32 = 0xFFFFFFFFu;
constexpr uint32_t k_central_magic = 0x02014b50u, k_local_magic = 0x04034b50u;
constexpr size_t k_central_fixed = 46;

// The zip64 extra field (id 1) holds, in this order, each of these that the record marks 0xFFFFFFFF.
bool read_zip64_fields(const std::vector<unsigned char>& extra, uint64_t* fields[3])
{
	for (size_t at = 0; at + 4 <= extra.size();) {
		const uint32_t id = le16(&extra[at]), len = le16(&extra[at + 2]);
		at += 4;
		if (at + len > extra.size())
			return false;
		if (id == 1) {
			size_t f = at;
			for (int i = 0; i < 3; ++i) {
				if (*fields[i] != k_max32)
					continue;
				if (f + 8 > at + len)
					return false;
				*fields[i] = le64(&extra[f]);
				f += 8;
			}
			return true;
		}
		at += len;
	}
	return false;
}

}  // namespace

// Debian's minizip never takes the zip64 fields on a 64-bit system (it compares them with an
// unsigned long -1), and keeps the local header's offset to itself: the central record is read
// here for both, and entries are read through zlib directly.
err_code_t zip_archive::load_entry()
{
	unz_file_info64 info;
	int r = unzGetCurrentFileInfo64(zf_, &info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (r != UNZ_OK) {
		skyvane_log_write(log_error, "INS", "unzGetCurrentFileInfo err != UNZ_OK! err=%d\n", r);
		return zip_err(r);
	}
	// The first call learns the name and extra lengths, the second fills buffers of those sizes;
	// the extra byte leaves room for a terminator.
	std::vector<char> name(info.size_filename + 1, '\0');
	std::vector<unsigned char> extra(info.size_file_extra);
	r = unzGetCurrentFileInfo64(zf_, &info, name.data(), static_cast<uLong>(name.size()), extra.data(),
	                            static_cast<uLong>(extra.size()), nullptr, 0);
	if (r != UNZ_OK)
		return zip_err(r);
	entry_.name.assign(name.data(), info.size_filename);  // a NUL inside stays, for the callers to refuse
	entry_.external_fa = static_cast<uint32_t>(info.external_fa);
	entry_.date = info.tmu_date;

	unsigned char central[k_central_fixed];
	// unzGetOffset64 gives the current central record's position; its 46 fixed bytes hold the
	// sizes at 20 and 24 and the local header offset at 42.
	if (!read_at(unzGetOffset64(zf_), central, sizeof central) || le32(central) != k_central_magic)
		return refuse(k_corrupt, "entry %s has no readable central record", entry_.name.c_str());
	uint64_t compressed = le32(central + 20), uncompressed = le32(central + 24), local = le32(central + 42);
	// Any field stuck at 0xFFFFFFFF has its real value in the zip64 extra.
	if (compressed == k_max32 || uncompressed == k_max32 || local == k_max32) {
		uint64_t* fields[3] = {&uncompressed, &compressed, &local};
		if (!read_zip64_fields(extra, fields))
			return refuse(k_corrupt, "entry %s lacks its zip64 sizes", entry_.name.c_str());
	}
	entry_.compressed_size = compressed;
	entry_.uncompressed_size = uncompressed;
	local_offset_ = local;
	method_ = static_cast<int>(info.compression_method);
	crc_ = static_cast<uint32_t>(info.crc);
	// Only stored and deflate are read; anything else is refused before any data is touched.
	if (method_ != k_method_stored && method_ != k_method_deflate)
		return refuse(zip_err_method(method_), "entry %s: %s", entry_.name.c_str(),
		              error_str(zip_err_method(method_)).c_str());
	if (info.flag & k_flag_encrypted)
		return refuse(err_make(err_dom_ins, ins_err_zip_encrypted), "entry %s is encrypted", entry_.name.c_str());
	return 0;
}

err_code_t zip_archive::first()
{
	index_ = 0;
	int r = unzGoToFirstFile(zf_);
	// index_ counts entries in directory order, the same order vet_entries filled data_offsets_,
	// so read can find the entry's data start.
	return r == UNZ_OK ? load_entry() : zip_err(r);
}

err_code_t zip_archive::next()
{
	++index_;
	int r = unzGoToNextFile(zf_);
	return r == UNZ_OK ? load_entry() : zip_err(r);
}

// Every entry once: its local header read and checked, where its data starts noted.
err_code_t zip_archive::vet_entries()
{
	// names grows during the loop, so pointers into it are taken only after the loop.
	std::vector<byte_range> ranges;
	std::vector<std::string> names;
	data_offsets_.clear();
	err_code_t e = first();
	for (; e == 0; e = next()) {
		unsigned char header[k_local_header];
		if (!read_at(local_offset_, header, sizeof header) || le32(header) != k_local_magic)
			return refuse(k_corrupt, "entry %s has no readable local header", entry_.name.c_str());
		// Without a data descriptor (flag 8) the local header repeats the CRC and the sizes.
		const bool described_after = le16(header + 6) & 8;
		// A local 0xFFFFFFFF defers to a zip64 extra and is not compared.
		const auto differs = [](uint32_t local, uint64_t central) { return local != k_max32 && local != central; };
		// The method must always match; the CRC and sizes are compared only when no data
		// descriptor follows the data.
		if (static_cast<int>(le16(header + 8)) != method_ ||
		    (!described_after && (le32(header + 14) != crc_ || differs(le32(header + 18), entry_.compressed_size) ||
		                          differs(le32(header + 22), entry_.uncompressed_size))))
			return refuse(k_corrupt, "entry %s is described otherwise in its local header", entry_.name.c_str());
		const uint64_t name_len = le16(header + 26), extra_len = le16(header + 28);
		std::string local(name_len, '\0');
		// The local name must equal the central name byte for byte.
		if (!read_at(local_offset_ + k_local_header, local.data(), local.size()) || local != entry_.name)
			return refuse(k_corrupt, "entry %s is named differently in its local header", entry_.name.c_str());
		// Data begins after the 30 fixed bytes, the name and the local extra, whose length may
		// differ from the central one.
		const uint64_t data = local_offset_ + k_local_header + name_len + extra_len;
		// Keeps data + compressed_size below from wrapping.
		if (entry_.compressed_size > UINT64_MAX - data)
			return refuse(k_corrupt, "entry %s announces an impossible size", entry_.name.c_str());
		names.push_back(entry_.name);
		ranges.push_back({local_offset_, data + entry_.compressed_size, nullptr});
		data_offsets_.push_back(data);
	}
	if (e != zip_err_end_of_list)
		return e;
	for (size_t i = 0; i < ranges.size(); ++i)
		ranges[i].name = &names[i];
	// Once sorted by start, an entry beginning before its predecessor ends shares bytes with it:
	// [0,100) and [80,150) are refused.
	std::sort(ranges.begin(), ranges.end(), [](const byte_range& a, const byte_range& b) { return a.begin < b.begin; });
	for (size_t i = 1; i < ranges.size(); ++i)
		if (ranges[i].begin < ranges[i - 1].end)
			return refuse(k_corrupt, "entries %s and %s share bytes of the archive", ranges[i - 1].name->c_str(),
			              ranges[i].name->c_str());
	return 0;
}

err_code_t zip_archive::read(uint64_t cap, const std::function<err_code_t(const char*, size_t)>& sink)
{
	const uint64_t size = entry_.uncompressed_size;
	// The caller's cap never exceeds the per-entry limit.
	cap = std::min(cap, limits_.max_entry_bytes);
	if (size > cap)
		return refuse(k_corrupt, "entry %s announces %llu bytes, more than the %llu allowed", entry_.name.c_str(),
		              static_cast<unsigned long long>(size), static_cast<unsigned long long>(cap));
	// Checks against what remains of the total budget; min keeps the subtraction from going below
	// zero.
	if (size > limits_.max_total_bytes - std::min(bytes_read_, limits_.max_total_bytes))
		return refuse(k_corrupt, "entry %s would take the archive past the %llu bytes allowed in all",
		              entry_.name.c_str(), static_cast<unsigned long long>(limits_.max_total_bytes));
	if (index_ >= data_offsets_.size())
		return zip_err(UNZ_PARAMERROR);
	// The announced size is charged before reading, so a failed read still uses up budget.
	bytes_read_ += size;
	if (method_ == k_method_stored && entry_.compressed_size != size)
		return refuse(k_corrupt, "stored entry %s has two sizes", entry_.name.c_str());

	// Buffers no larger than the entry needs: archives of many small files read thousands of them.
	std::vector<char> in(static_cast<size_t>(std::clamp<uint64_t>(entry_.compressed_size, 1, k_chunk)));
	// Stored data goes from the input buffer straight to the sink and needs no output buffer;
	// deflate output gets at least 4096 bytes, so even a tiny entry gives inflate room.
	std::vector<char> out(method_ == k_method_deflate ? static_cast<size_t>(std::clamp<uint64_t>(size, 4096, k_chunk))
	                                                   : 0);
	uint64_t at = data_offsets_[index_], in_left = entry_.compressed_size, out_left = size;
	uLong crc = crc32(0, nullptr, 0);
	z_stream z{};
	if (method_ == k_method_deflate && inflateInit2(&z, -MAX_WBITS) != Z_OK)
		return zip_err(UNZ_INTERNALERROR);
	err_code_t e = 0;
	// An empty entry may come with no deflate stream at all.
	bool ended = method_ == k_method_stored || (size == 0 && in_left == 0);
	bool need_input = true;
	// Runs until every announced byte is delivered and, for deflate, the stream has ended; input
	// running out first gives zip_err_short_read.
	while (e == 0 && (out_left > 0 || !ended)) {
		if (method_ == k_method_stored || need_input) {
			// n == 0 means the compressed bytes are used up while output or the stream end is
			// still owed.
			const size_t n = static_cast<size_t>(std::min<uint64_t>(in_left, in.size()));
			if (n == 0 || !read_at(at, in.data(), n)) {
				e = zip_err_short_read;
				break;
			}
			at += n;
			in_left -= n;
			if (method_ == k_method_stored) {
				crc = crc32(crc, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(n));
				out_left -= n;
				e = sink(in.data(), n);
				continue;
			}
			z.next_in = reinterpret_cast<Bytef*>(in.data());
			z.avail_in = static_cast<uInt>(n);
		}
		z.next_out = reinterpret_cast<Bytef*>(out.data());
		z.avail_out = static_cast<uInt>(out.size());
		const int zr = inflate(&z, Z_NO_FLUSH);
		const size_t got = out.size() - z.avail_out;
		// Z_BUF_ERROR only means no progress was possible with these buffers; the loop then
		// supplies more input.
		if (zr != Z_OK && zr != Z_STREAM_END && zr != Z_BUF_ERROR) {
			e = zip_err(zr == Z_MEM_ERROR ? UNZ_INTERNALERROR : Z_DATA_ERROR);
			break;
		}
		// A full output buffer may leave more inside zlib; otherwise it wants input.
		need_input = z.avail_in == 0 && z.avail_out != 0;
		// Output beyond the announced size stops before reaching the sink, so the caps checked
		// above hold for what the sink sees.
		if (got > out_left) {
			e = refuse(k_corrupt, "entry %s inflates past its announced %llu bytes", entry_.name.c_str(),
			           static_cast<unsigned long long>(size));
			break;
		}
		if (got > 0) {
			crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(got));
			out_left -= got;
			e = sink(out.data(), got);
		}
		// A stream ending before the announced size is reached is a short read.
		if (zr == Z_STREAM_END) {
			ended = true;
			if (e == 0 && out_left > 0)
				e = zip_err_short_read;
		}
	}
	if (method_ == k_method_deflate)
		inflateEnd(&z);
	// The CRC is known only after the sink has received every byte, so a sink must be ready to
	// discard its data on an error.
	if (e == 0 && static_cast<uint32_t>(crc) != crc_)
		e = zip_err(UNZ_CRCERROR);
	return e;
}
err_code_t zip_archive::read_all(uint64_t cap, std::vector<char>& out)
{
	out.clear();
	err_code_t e = 0;
	try {
		// Reserves the full size only when read will not refuse it, so a huge announced size is
		// refused rather than allocated.
		if (entry_.uncompressed_size <= std::min(cap, limits_.max_entry_bytes))
			out.reserve(static_cast<size_t>(entry_.uncompressed_size));
		e = read(cap, [&out](const char* p, size_t n) {
			out.insert(out.end(), p, p + n);
			return err_code_t(0);
		});
	} catch (const std::bad_alloc&) {
		e = err_from_errno(ENOMEM);
	}
	// On any error the partial data and its memory are released.
	if (e != 0) {
		out.clear();
		out.shrink_to_fit();
	}
	return e;
}
