#include "engine/download/ins_url_reader.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <thread>

#include "engine/download/download_fault.h"
#include "engine/download/rate_bucket.h"
#include "engine/download/sleep_inhibitor.h"
#include "engine/product/sim_info.h"
#include "core/sockets/UTL_http.h"
#include "core/sockets/UTL_http_safety.h"
#include "core/shell/settings/proxy_setting.h"
#include "core/shell/settings/rate_limit_setting.h"
#include "core/shell/shell/app_clock.h"
#include "core/base/log/log.h"

namespace {

// Only a scheme makes a URL absolute: a relative name such as "httpdocs/a.txt" goes after the base.
bool is_absolute_url(const std::string& u)
{
	return strncasecmp(u.c_str(), "http://", 7) == 0 || strncasecmp(u.c_str(), "https://", 8) == 0;
}

// The value of a header line of the given name (any case), without its surrounding blanks.
bool header_value(const std::string& line, const char* name, std::string& value)
{
	const size_t n = std::strlen(name);
	if (line.size() <= n || strncasecmp(line.c_str(), name, n) != 0 || line[n] != ':')
		return false;
	value = line.substr(n + 1);
	value.erase(0, value.find_first_not_of(" \t"));
	value.erase(value.find_last_not_of(" \t\r\n") + 1);
	return true;
}

// What the manifest says a download may weigh, times this, plus the floor.
constexpr uint64_t k_body_multiple = 4;
constexpr uint64_t k_body_floor = 1024 * 1024;

// How often a mirror that could not be reached is looked at while it rests, and how long a look
// may take: its return is used within seconds, whatever its rest says.
constexpr int64_t k_look_every_us = 2 * 1000000LL;
constexpr long k_look_timeout_s = 2;

}  // namespace

uint64_t ins_download_body_limit(double announced_kb, double archive_installed_kb)
{
	const double kb = std::max({announced_kb, archive_installed_kb, 0.0});
	// A hostile manifest cannot make the sum overflow into a small number.
	double bytes = kb * 1000.0 * k_body_multiple;
	if (!(bytes <= 1.0e18))
		return UINT64_MAX;
	return static_cast<uint64_t>(bytes) + k_body_floor;
}

uint64_t ins_url_reader_body_limit(const std::vector<int>& slots)
{
	double announced_kb = 0;
	for (int s : slots)
		if (sim_info.valid_index(s) && sim_info.files[s].cur().download_kb > 0)
			announced_kb += sim_info.files[s].cur().download_kb;
	return ins_download_body_limit(announced_kb, 0);
}

ins_url_reader::ins_url_reader(UTL_atomic_fifo<ins_req_file*>* requests, UTL_atomic_fifo<ins_encoded_file*>* out,
                               const std::string& base, const ins_url_reader_limits& limits, int mirror_number)
    : UTL_fifo_processor(1, requests, out, nullptr, "Net Read"), base_url(base), mirror(mirror_number), limits_(limits)
{
	sleep_inhibitor_acquire();
	meter.add_rate_sample(0, 0);
	window.start(wall_rate_now_us());
	start();
}

ins_url_reader::~ins_url_reader()
{
	cancel_flag.store(1);
	stop();
	sleep_inhibitor_release();
}

std::string ins_url_reader::full_url(const std::string& base, const std::string& request_url)
{
	std::string u = is_absolute_url(request_url) ? request_url : base + request_url;
	UTL_http_encode_url(u);
	return u;
}

void ins_url_reader::cancel()
{
	cancel_flag.store(1);
	end_pauses();
}

float ins_url_reader::get_dl_rate_now() { return window.kb_per_sec(wall_rate_now_us()); }

float ins_url_reader::get_quiet_seconds() { return window.quiet_seconds(wall_rate_now_us()); }

void ins_url_reader::get_totals(float& kb, float& seconds)
{
	UTL_cs_guard g(&meter.lock);
	kb = total_kb;
	seconds = total_seconds;
}

float ins_url_reader::get_resumed_kb()
{
	UTL_cs_guard g(&meter.lock);
	return resumed_kb;
}

bool ins_url_reader::pause_may_end()
{
	if (cancel_flag.load() || app_clock_real_time_any_thread() >= timeout_until.load())
		return true;
	if (!ins_fault_unreachable(rest_cause.load()))
		return false;
	const int64_t now = wall_rate_now_us();
	if (now < next_look_us)
		return false;
	next_look_us = now + k_look_every_us;
	if (!answers_again())
		return false;
	skyvane_log_write(log_info, "INS", "Server %s answers again; its rest ends early.\n", base_url.c_str());
	timeout_until = static_cast<float>(app_clock_real_time_any_thread());
	return true;
}

// A HEAD of the mirror's folder on a handle of its own: any answer short of a server error says
// the mirror is back, whatever it thinks of the folder.
bool ins_url_reader::answers_again()
{
	CURL* h = curl_easy_init();
	if (!h)
		return false;
	curl_easy_setopt(h, CURLOPT_URL, full_url(base_url, "").c_str());
	std::string proxy;
	UTL_get_proxy_host(proxy);
	UTL_http_set_safe_options(h, k_look_timeout_s, proxy);
	curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
	curl_easy_setopt(h, CURLOPT_TIMEOUT, k_look_timeout_s + 1);
	const CURLcode r = curl_easy_perform(h);
	long status = 0;
	curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
	curl_easy_cleanup(h);
	return r == CURLE_OK && status > 0 && status < 500;
}

void ins_url_reader::cleanup()
{
	if (curl)
		curl_easy_cleanup(static_cast<CURL*>(curl));
	curl = nullptr;
}

size_t ins_url_reader::on_write(char* p, size_t size, size_t n, void* self_v)
{
	ins_url_reader* self = static_cast<ins_url_reader*>(self_v);
	size_t bytes = size * n;
	if (self->body_is_file && self->restart_pending) {
		// The whole file comes instead of the rest: what we held goes only now that it comes.
		self->restart_pending = false;
		self->start_over(*self->receive_buffer);
	}
	self->last_data_time = wall_rate_now_us();
	self->window.add(self->last_data_time, bytes);
	self->received += bytes;
	// An error page is read to its end (the connection stays usable) but never kept; it is
	// bounded like a file, or an endless one would never end.
	const uint64_t have = self->spool ? self->spool->size() : self->receive_buffer->size();
	const uint64_t held = self->body_is_file ? have + bytes : self->received;
	if (held > self->body_limit) {
		self->over_limit = true;
		return 0;  // libcurl aborts the transfer
	}
	self->hold_to_limit(bytes);
	if (!self->body_is_file)
		return bytes;
	const uint64_t threshold = self->spool_from_start ? 0 : ins_spool_threshold.load();
	if (!self->spool && held > threshold && !self->spill_to_disk())
		return 0;
	self->file_bytes += bytes;
	if (self->spool) {
		if (err_code_t e = self->spool->append(p, bytes)) {
			self->disk_err = e;
			return 0;
		}
	} else {
		self->receive_buffer->insert(self->receive_buffer->end(), p, p + bytes);
	}
	return bytes;
}

size_t ins_url_reader::on_header(char* p, size_t size, size_t n, void* self_v)
{
	ins_url_reader* self = static_cast<ins_url_reader*>(self_v);
	const size_t bytes = size * n;
	const std::string line(p, bytes);
	if (line.compare(0, 5, "HTTP/") == 0) {
		// Every answer of a redirect chain starts with its status line; the last one counts.
		const size_t sp = line.find(' ');
		self->answer_status = sp == std::string::npos ? 0 : std::strtol(line.c_str() + sp + 1, nullptr, 10);
		const bool ranged = self->resume_from > 0 || self->piece_to >= 0;
		if (self->answer_status == 200 && self->piece_request) {
			self->range_mismatch = true;  // the whole file for one piece of it: not what was asked
			return 0;
		}
		self->body_is_file = self->answer_status == 200 || (self->answer_status == 206 && ranged);
		if (self->answer_status == 200 && self->resume_from > 0) {
			skyvane_log_write(log_info, "INS", "Server %s sent the whole file instead of the rest; reading it whole.\n",
			                  self->base_url.c_str());
			self->restart_pending = true;
		}
		return bytes;
	}
	std::string v;
	if (self->body_is_file && header_value(line, "Content-Length", v)) {
		// A length that cannot be right is refused before a byte of it is taken.
		const unsigned long long length = std::strtoull(v.c_str(), nullptr, 10);
		const uint64_t before = self->answer_status == 206 ? self->resume_from : 0;
		if (length > self->body_limit || before > self->body_limit - length) {
			self->over_limit = true;
			return 0;
		}
	} else if (self->answer_status / 100 == 2 && header_value(line, "Content-Encoding", v)) {
		// Nothing is ever asked in an encoding: one that comes anyway is not the file's bytes.
		if (!v.empty() && strcasecmp(v.c_str(), "identity") != 0) {
			self->encoded = true;
			return 0;
		}
	} else if (header_value(line, "Content-Range", v)) {
		const bool in_bytes = strncasecmp(v.c_str(), "bytes ", 6) == 0;
		char* end = nullptr;
		if (self->answer_status == 416 && in_bytes && v.compare(6, 2, "*/") == 0) {
			// "bytes */N": the file is N bytes long. When that is what we hold, we hold all of it.
			const unsigned long long length = std::strtoull(v.c_str() + 8, &end, 10);
			self->complete_at_resume = end != v.c_str() + 8 && self->resume_from > 0 && length == self->resume_from;
		} else if (self->answer_status == 206) {
			const unsigned long long from = in_bytes ? std::strtoull(v.c_str() + 6, &end, 10) : 0;
			char* last_end = nullptr;
			const unsigned long long last = end && *end == '-' ? std::strtoull(end + 1, &last_end, 10) : 0;
			const bool short_piece = self->piece_to >= 0 && (!last_end || last != static_cast<uint64_t>(self->piece_to));
			if (!end || *end != '-' || from != self->resume_from || short_piece) {
				self->range_mismatch = true;
				return 0;  // not the rest of what we hold: abort, the caller fetches the file whole
			}
		}
	}
	return bytes;
}

int ins_url_reader::on_progress(void* self_v, int64_t total, int64_t now, int64_t, int64_t)
{
	ins_url_reader* self = static_cast<ins_url_reader*>(self_v);
	self->window.in_transfer(wall_rate_now_us());
	if (total > 0)
		self->transfer_left = total - now;
	if (self->hand_off.load() || self->paused.load()) {
		self->handed_off = true;
		return 1;
	}
	const uint64_t before = self->body_is_file && self->answer_status == 206 ? self->resume_from : 0;
	if (total > 0 && static_cast<uint64_t>(total) + before > self->body_limit) {
		// The announced length alone is too much: no need to receive it first.
		self->over_limit = true;
		return 1;
	}
	if (wall_rate_now_us() - self->last_data_time <= self->limits_.stall_us)
		return self->cancel_flag.load();
	self->stalled = 1;
	return 1;
}

// Waits out what the speed limit owes for bytes just received, in short naps so that a cancel,
// a pause or a hand-off is heard; the wait is no silence of the server.
void ins_url_reader::hold_to_limit(size_t bytes)
{
	int64_t wait_us = download_rate_bucket().take(bytes, UTL_get_max_rate_kbs(), last_data_time);
	while (wait_us > 0 && !cancel_flag.load() && !hand_off.load() && !paused.load()) {
		const int64_t nap = std::min<int64_t>(wait_us, 50000);
		std::this_thread::sleep_for(std::chrono::microseconds(nap));
		wait_us -= nap;
	}
	last_data_time = wall_rate_now_us();
}

// The body grew past what memory holds: what came so far moves to the spool file, the rest follows.
bool ins_url_reader::spill_to_disk()
{
	if (spool_path.empty())
		return true;  // no place on disk given: memory it is
	err_code_t e = ins_spool::open_partial(spool_path, spool);
	if (!e)
		e = spool->start_over();
	if (!e)
		e = spool->append(receive_buffer->data(), receive_buffer->size());
	if (e) {
		disk_err = e;
		return false;
	}
	std::vector<char>().swap(*receive_buffer);
	return true;
}

void ins_url_reader::start_over(std::vector<char>& buf)
{
	buf.clear();
	if (spool) {
		if (err_code_t e = spool->start_over())
			disk_err = e;
	}
}

bool ins_url_reader::not_for_me(const ins_req_file& req) const
{
	if (std::find(req.not_on.begin(), req.not_on.end(), mirror) != req.not_on.end())
		return true;
	return refused.load() && req.not_on.size() + 1 < static_cast<size_t>(mirror_count);
}

bool ins_url_reader::pass_on(ins_req_file* const& in)
{
	if (cancel_flag.load() || !not_for_me(*in)) {
		passes_in_row = 0;
		return false;
	}
	// Once written back the request belongs to whoever takes it: do not touch it again.
	if (!in_fifo->write(in, 0))
		return false;  // no room: process() hands it to the driver instead
	passed_back.fetch_add(1);
	// When only such requests are left, let the other readers get to them instead of spinning.
	if (++passes_in_row > 1)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	return true;
}

void ins_url_reader::set_options(void* handle, const std::string& u)
{
	CURL* h = static_cast<CURL*>(handle);
	curl_easy_setopt(h, CURLOPT_URL, u.c_str());
	// Read once as the transfer starts: the settings popup may change it meanwhile.
	std::string proxy;
	UTL_get_proxy_host(proxy);
	UTL_http_set_safe_options(h, limits_.connect_timeout_s, proxy);
	curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &ins_url_reader::on_write);
	curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
	curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &ins_url_reader::on_header);
	curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
	curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &ins_url_reader::on_progress);
	curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
	curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
}

// One transfer into buf; when buf holds the start of the file only the rest is asked for.
// Returns the libcurl result (a stall as a time-out); status: the last answer's status.
int ins_url_reader::transfer(void* handle, std::vector<char>& buf, long& status)
{
	CURL* h = static_cast<CURL*>(handle);
	resume_from = piece_from + (spool ? spool->size() : buf.size());
	char range[48];
	if (piece_to >= 0)
		std::snprintf(range, sizeof range, "%llu-%lld", static_cast<unsigned long long>(resume_from),
		              static_cast<long long>(piece_to));
	else
		std::snprintf(range, sizeof range, "%llu-", static_cast<unsigned long long>(resume_from));
	// The handle keeps its range for the next request unless it is cleared.
	curl_easy_setopt(h, CURLOPT_RANGE, resume_from > 0 || piece_to >= 0 ? range : nullptr);
	stalled = 0;
	over_limit = false;
	disk_err = 0;
	handed_off = false;
	hand_off = 0;  // asked of an earlier transfer that ended first
	// Under a limit the library hands over small pieces, so the waits between them stay short.
	const long piece_bytes = rate_bucket_piece_bytes(UTL_get_max_rate_kbs());
	curl_easy_setopt(h, CURLOPT_BUFFERSIZE, piece_bytes > 0 ? piece_bytes : static_cast<long>(CURL_MAX_WRITE_SIZE));
	range_mismatch = false;
	complete_at_resume = false;
	restart_pending = false;
	encoded = false;
	file_bytes = 0;
	answer_status = 0;
	body_is_file = false;
	received = 0;
	receive_buffer = &buf;
	int64_t start = wall_rate_now_us();
	last_data_time = start;
	CURLcode result = curl_easy_perform(h);
	int64_t elapsed = wall_rate_now_us() - start;
	receive_buffer = nullptr;
	int r = static_cast<int>(result);
	if (r == CURLE_ABORTED_BY_CALLBACK && stalled)
		r = CURLE_OPERATION_TIMEDOUT;
	{
		UTL_cs_guard g(&meter.lock);
		total_seconds += static_cast<float>(elapsed) / 1.0e6f;
		total_kb += static_cast<float>(received) / 1000.0f;
	}
	meter.add_rate_sample(total_seconds, total_kb);
	status = answer_status;
	return r;
}

// Sets out's source or error from how the transfer ended; true when what the buffer holds is the
// start of the file, worth keeping for a retry to resume from.
bool ins_url_reader::judge_answer(int r, long status, uint64_t kept, const std::string& u, ins_encoded_file& out)
{
	// A 416 that says the file ends where ours does: nothing was missing (a run killed while it
	// unpacked a complete download). The checksum still decides whether it is the file.
	const bool complete = kept > 0 && r == CURLE_OK && status == 416 && complete_at_resume;
	const bool resumed = kept > 0 && ((status == 206 && body_is_file) || complete);
	const bool piece_came = piece_request && status == 206 && body_is_file;
	bool keep = false;
	if (disk_err) {
		// A full disk: the folder is what the person must free room in.
		const std::string folder = spool_path.substr(0, spool_path.rfind('/') + 1);
		skyvane_log_write(log_error, "INS", "Could not store the download %s in %s: %s\n", u.c_str(), folder.c_str(),
		                  error_str(disk_err).c_str());
		INS_ERR_SET(out.err, disk_err, folder, ins_stage_download);
	} else if (over_limit) {
		skyvane_log_write(log_error, "INS", "Download aborted: more than %llu bytes for URL %s\n",
		                  static_cast<unsigned long long>(body_limit), u.c_str());
		INS_ERR_SET(out.err, err_make(err_dom_ins, ins_err_answer_too_long), u, ins_stage_download);
	} else if (encoded) {
		skyvane_log_write(log_error, "INS", "Server %s sent %s in an encoding nobody asked for\n", base_url.c_str(),
		                  u.c_str());
		INS_ERR_SET(out.err, err_make(err_dom_ins, ins_err_answer_encoded), u, ins_stage_download);
	} else if (r == CURLE_OUT_OF_MEMORY) {
		// What the library refuses to hold is a header line past its limit; this machine has the memory.
		INS_ERR_SET(out.err, err_make(err_dom_ins, ins_err_answer_header), u, ins_stage_download);
	} else if (r == CURLE_OK && (status == 200 || resumed || piece_came)) {
		out.source = u;
		if (resumed) {
			UTL_cs_guard g(&meter.lock);
			resumed_kb += static_cast<float>(kept) / 1000.0f;
		}
	} else if (r == CURLE_OK) {
		// A success of the library without any status is no answer at all, not a download.
		INS_ERR_SET(out.err,
		            status != 0 ? err_make(err_dom_http, static_cast<int>(status))
		                        : err_make(err_dom_ins, ins_err_net_bad_state),
		            u, ins_stage_download);
		keep = UTL_http_is_error_try_later(out.err.code) || UTL_http_is_error_not_here(out.err.code);
	} else if (r == CURLE_ABORTED_BY_CALLBACK) {
		INS_ERR_SET(out.err, err_cancelled, u, ins_stage_download);
	} else {
		// A short body is the line's fault, not the file's: what came is kept and the rest asked for.
		if (r == CURLE_PARTIAL_FILE) {
			printf("  (will retry, tries = %d\n", 0);
			fflush(stdout);
		}
		INS_ERR_SET(out.err, err_make(err_dom_curl, r), u, ins_stage_download);
		keep = UTL_http_is_error_bad_net(out.err.code);
	}
	// An answer that added nothing to the file leaves what an earlier try kept as good as it was.
	if (!keep && out.err.code != 0 && ins_fault_of(out.err) == ins_fault::answer && file_bytes == 0 && kept > 0)
		keep = true;
	return keep;
}

float ins_url_reader::process(ins_req_file* const& in, ins_encoded_file*& out)
{
	out = new ins_encoded_file;
	out->mirror = mirror;
	out->piece = in->piece;
	const std::string u = full_url(base_url, in->url);
	in_request = 1;
	auto finish = [&] {
		out->slots = std::move(in->slots);
		delete in;
		in_request = 0;
	};
	if (cancel_flag.load()) {
		INS_ERR_SET(out->err, err_cancelled, u, ins_stage_download);
		finish();
		return 0;
	}
	if (not_for_me(*in)) {
		// pass_on found the queue full: the driver sends it out again, unasked here.
		INS_ERR_SET(out->err, err_make(err_dom_ins, ins_err_passed_over), u, ins_stage_download);
		out->data = std::move(in->kept);
		finish();
		return 0;
	}
	passes_in_row = 0;
	// Held here while paused: the request waits with its kept bytes, nothing is asked meanwhile.
	while (paused.load() && !cancel_flag.load())
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	if (gate) {
		gate->acquire(in->memory_kb);
		out->memory_kb = in->memory_kb;
		if (cancel_flag.load()) {  // cancelled while it waited for room
			INS_ERR_SET(out->err, err_cancelled, u, ins_stage_download);
			out->data = std::move(in->kept);
			finish();
			return 0;
		}
	}

	if (!curl)
		curl = curl_easy_init();
	if (!curl) {
		skyvane_log_write(log_error, "INS", "Could not create a transfer for server %s\n", base_url.c_str());
		INS_ERR_SET(out->err, err_make(err_dom_ins, ins_err_net_alloc), u, ins_stage_download);
		out->data = std::move(in->kept);
		finish();
		return 0;
	}
	set_options(curl, u);
	body_limit = in->body_limit ? in->body_limit : ins_url_reader_body_limit(in->slots);

	std::vector<char>& buf = out->data;
	buf = std::move(in->kept);
	spool_path = in->spool_path;
	spool_from_start = in->spool_from_start;
	piece_request = in->piece.is_piece();
	piece_from = piece_request ? in->piece.range().from : 0;
	piece_to = piece_request ? in->piece.range().to : -1;
	spool.reset();
	struct stat st;
	// What an earlier try (of this run or one before) left on disk is the start of the body.
	if (buf.empty() && !spool_path.empty() && lstat(spool_path.c_str(), &st) == 0 && st.st_size > 0 &&
	    ins_spool::open_partial(spool_path, spool) != 0)
		spool.reset();
	const uint64_t kept = spool ? spool->size() : buf.size();
	if (piece_request && piece_to >= 0 && kept == static_cast<uint64_t>(piece_to) - piece_from + 1) {
		// An earlier try brought the whole piece: nothing to ask for.
		out->source = u;
		deliver_piece(*out);
		if (spool && out->err.code == 0)
			out->spool = std::move(spool);
		spool.reset();
		finish();
		return 0;
	}
	long status = 0;
	int r = transfer(curl, buf, status);
	const bool not_as_asked = range_mismatch || (r == CURLE_OK && status == 416 && !complete_at_resume) ||
	                          (r == CURLE_OK && status == 206 && !body_is_file);
	if (piece_request && !disk_err && !handed_off && not_as_asked) {
		skyvane_log_write(log_info, "INS", "Server %s would not send bytes %llu to %lld of %s.\n", base_url.c_str(),
		                  static_cast<unsigned long long>(resume_from), static_cast<long long>(piece_to), u.c_str());
		INS_ERR_SET(out->err, err_make(err_dom_ins, ins_err_no_ranges), u, ins_stage_download);
	} else if (kept > 0 && !disk_err && not_as_asked) {
		skyvane_log_write(log_info, "INS", "Server %s could not resume %s at byte %llu; fetching it whole.\n",
		                  base_url.c_str(), u.c_str(), static_cast<unsigned long long>(kept));
		start_over(buf);
		r = transfer(curl, buf, status);
	}
	transfer_left = -1;
	bool keep = false;
	if (out->err.code) {
		// Refused above: nothing of it is kept.
	} else if (handed_off && !disk_err && paused.load()) {
		// Goes round again once resumed, from the bytes kept, on any mirror.
		INS_ERR_SET(out->err, err_make(err_dom_ins, ins_err_passed_over), u, ins_stage_download);
		keep = true;
	} else if (handed_off && !disk_err) {
		skyvane_log_write(log_info, "INS", "Server %s hands the rest of %s to a faster server.\n", base_url.c_str(),
		                  u.c_str());
		INS_ERR_SET(out->err, err_make(err_dom_ins, ins_err_handed_off), u, ins_stage_download);
		keep = true;
	} else {
		keep = judge_answer(r, status, kept, u, *out);
	}
	if (out->err.code != 0 && !keep)
		std::vector<char>().swap(buf);
	if (piece_request && out->err.code == 0)
		deliver_piece(*out);
	if (spool && out->err.code == 0)
		out->spool = std::move(spool);
	else if (spool && (keep || out->err.code == err_cancelled))
		spool->keep();  // on disk for the next try, on whichever mirror, or the next run
	spool.reset();      // otherwise removed
	finish();
	return back_off(out->err);
}

// A piece came: its file stays for the join. The reader that delivers the last piece joins them
// and hands on the whole download; the others hand on a note that their piece is in.
void ins_url_reader::deliver_piece(ins_encoded_file& out)
{
	if (spool)
		spool->keep();
	spool.reset();
	const std::shared_ptr<split_join> split = out.piece.split;
	if (!split->piece_delivered()) {
		INS_ERR_SET(out.err, err_make(err_dom_ins, ins_err_piece_done), out.source, ins_stage_download);
		return;
	}
	err_code_t e = split->join();
	if (!e)
		e = ins_spool::open_partial(split->partial, spool);
	if (e) {
		skyvane_log_write(log_error, "INS", "Could not join the pieces of %s: %s\n", out.source.c_str(),
		                  error_str(e).c_str());
		INS_ERR_SET(out.err, e, out.source, ins_stage_download);
		spool.reset();
		return;
	}
	skyvane_log_write(log_info, "INS", "Joined the %d pieces of %s.\n", static_cast<int>(split->ranges.size()),
	                  out.source.c_str());
	out.piece.piece = -1;  // whole now: unpacked like any download
}

float ins_url_reader::back_off(const ins_err& err)
{
	const ins_fault fault = ins_fault_of(err);
	if (fault == ins_fault::none) {
		error_count = 0;  // served well: the next failure starts the series again
		return 0;
	}
	if (!ins_fault_rests(fault))
		return 0;
	// Runs on this reader's thread: the main thread's frame clock is written while it reads.
	float now = static_cast<float>(app_clock_real_time_any_thread());
	if (error_count > 0 && now - timeout_until.load() > 300) {
		skyvane_log_write(log_info, "INS", "Server %s had its last error %f seconds ago; resetting error counter.\n",
		                  base_url.c_str(), now - timeout_until.load());
		error_count = 0;
	}
	float pause = ins_url_reader_rest_seconds(error_count);
	error_count += 1;
	rest_cause = err.code;
	timeout_until = now + pause;
	next_look_us = wall_rate_now_us() + k_look_every_us;
	skyvane_log_write(log_error, "INS",
	                  "Server %s hit error %s and will time out for %f seconds.  Error count is now %d.\n",
	                  base_url.c_str(), error_str(err.code).c_str(), pause, error_count);
	return pause;
}
