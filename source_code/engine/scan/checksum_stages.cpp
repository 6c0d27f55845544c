#include "engine/scan/checksum_stages.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <new>
#include <unistd.h>

#include "engine/plan/install_filter.h"
#include "engine/scan/md5_text.h"
#include "core/base/files/file_ops.h"
#include "core/base/files/paths.h"
#include "engine/product/sim_info.h"

namespace {

constexpr err_code_t err_no_such_file = 0x40000002u;  // ENOENT
constexpr err_code_t err_invalid_arg = 0x40000016u;   // EINVAL

// The whole target text, however long (the manifest hashes all of it).
ins_byte_vector link_text(const std::string& path)
{
	std::string p = path;
	set_path_to_full(p);
	ins_byte_vector buf(512);
	for (;;) {
		ssize_t n = readlink(p.c_str(), buf.data(), buf.size());
		if (n < 0)
			return {};
		if (static_cast<size_t>(n) < buf.size()) {
			buf.resize(static_cast<size_t>(n));
			return buf;
		}
		buf.resize(buf.size() * 2);
	}
}

// Each reader thread reads and hashes a whole file itself, a block at a time through a buffer
// of its own, as a command-line checksum tool would: a hand-off to another thread cost more in
// waits and cache misses than it gained, and memory stays at a block per thread whatever the
// file sizes. A small block is still in the processor's cache when the digest reads it.
constexpr size_t block_bytes = size_t(128) << 10;
constexpr size_t drop_from_bytes = size_t(64) << 10;

err_code_t read_errno() { return err_from_errno(errno); }

// The MD5 of the file at target, and its mode; cancel is looked at between blocks. A link is not
// followed (ELOOP).
err_code_t hash_file(const std::string& target, const std::atomic<bool>& cancel, std::string& digest, mode_t& mode)
{
	std::string path = target;
	set_path_to_full(path);
	int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		return read_errno();
	struct stat st;
	if (fstat(fd, &st) != 0) {
		const err_code_t e = read_errno();
		close(fd);
		return e;
	}
	mode = st.st_mode;
	const uint64_t size = static_cast<uint64_t>(st.st_size);
	if (size >= drop_from_bytes)
		posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
	thread_local std::unique_ptr<char[]> block;
	if (!block)
		block.reset(new (std::nothrow) char[block_bytes]);
	if (!block) {
		close(fd);
		return err_from_errno(ENOMEM);
	}
	md5_stream h;
	uint64_t got = 0;
	err_code_t e = 0;
	for (;;) {
		if (cancel.load(std::memory_order_relaxed)) {
			e = err_cancelled;
			break;
		}
		ssize_t n = read(fd, block.get(), block_bytes);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			e = read_errno();
		if (n <= 0)
			break;
		h.add(block.get(), static_cast<size_t>(n));
		got += static_cast<uint64_t>(n);
		// All the size the file had when opened: no further call to find its end (a small file
		// would take two reads for one).
		if (got == size)
			break;
	}
	// Read pages of larger files leave the cache: a scan of gigabytes must not evict everything
	// else. Small files stay, the call would cost more than reading them.
	if (got >= drop_from_bytes)
		posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
	close(fd);
	if (!e)
		digest = h.text();
	return e;
}

void check_permissions(ins_checksum_data& out, const std::string& target)
{
	err_code_t denied = 0;
	if (!double_check_path_permissions(target, &denied))
		INS_ERR_SET(out.err, denied, target, ins_stage_disk);
}

}  // namespace

int checksum_calc_thread_count() { return std::clamp(UTL_count_processors(), 1, 8); }

ins_checksum_reader::ins_checksum_reader(UTL_atomic_fifo<ins_checksum_req*>* in,
                                         UTL_atomic_fifo<ins_checksum_data*>* out, std::string dest)
    : UTL_fifo_processor(checksum_calc_thread_count(), in, out, nullptr, "Checksum Reader"), dest_(std::move(dest))
{
	start();
}

ins_checksum_reader::~ins_checksum_reader() { stop(); }

void ins_checksum_reader::cancel()
{
	cancelled_.store(true);
	end_pauses();
}

float ins_checksum_reader::process(ins_checksum_req* const& req, ins_checksum_data*& out)
{
	out = new ins_checksum_data;
	out->index = req->index;
	out->quick = req->quick;
	const std::string target = dest_ + sim_info.files[req->index].cur().path;
	delete req;

	if (cancelled_.load()) {
		INS_ERR_SET(out->err, err_cancelled, target, ins_stage_disk);
		return 0;
	}
	if (out->quick) {
		out->exists = file_exists(target);
		return 0;
	}
	mode_t mode = 0;
	const err_code_t code = hash_file(target, cancelled_, out->digest, mode);
	if (code == err_from_errno(ELOOP)) {  // the file is a link: its target text is what is hashed
		const ins_byte_vector text = link_text(target);
		out->digest = md5_text(text.data(), text.size());
		out->exists = 1;
		check_permissions(*out, target);
		return 0;
	}
	if (code == err_no_such_file || code == err_invalid_arg)
		return 0;
	if (code == err_cancelled) {
		INS_ERR_SET(out->err, code, target, ins_stage_disk);
		return 0;
	}
	if (code) {
		INS_ERR_SET(out->err, code, target, ins_stage_disk);
		check_permissions(*out, target);
		return 0;
	}
	out->exists = 1;
	// What the permission check would ask of the path, asked of the open file.
	if (!(mode & S_IWUSR))
		INS_ERR_SET(out->err, err_permission_denied, target, ins_stage_disk);
	return 0;
}

ins_checksum_calc::ins_checksum_calc(UTL_atomic_fifo<ins_checksum_data*>* in,
                                     UTL_atomic_fifo<ins_checksum_result*>* out)
    : UTL_fifo_processor(checksum_calc_thread_count(), in, out, nullptr, "Checksum calc")
{
	start();
}

ins_checksum_calc::~ins_checksum_calc() { stop(); }

float ins_checksum_calc::process(ins_checksum_data* const& data, ins_checksum_result*& out)
{
	out = new ins_checksum_result;
	out->index = data->index;
	out->err = data->err;
	if (!data->err.code) {
		file_version_struct& v = sim_info.files[data->index].cur();
		v.sig_have = "NONE";
		if (data->exists && data->quick)
			v.sig_have = v.sig_want;
		else if (data->exists)
			v.sig_have = data->digest;
		v.local_ok = v.sig_want == v.sig_have;
	}
	delete data;
	return 0;
}
