#include "engine/driver/install_driver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/download/download_fault.h"
#include "engine/driver/install_lock.h"
#include "engine/driver/install_run.h"
#include "engine/driver/tail_hand_off.h"
#include "engine/stages/ins_atomic_write.h"
#include "engine/pipeline/ins_spool.h"
#include "engine/pipeline/split_download.h"
#include "engine/scan/md5_text.h"
#include "core/base/files/fd_holder.h"
#include "engine/plan/install_dest.h"
#include "engine/product/sim_info.h"
#include "core/sockets/UTL_http.h"
#include "core/shell/shell/app_clock.h"
#include "core/base/log/log.h"

// Index of this file:
//   state; folder archives; requests and retries; partial downloads on disk; judging one result;
//   starting a run; install_files; statistics and rates; tear-down and cancel.
// A run's state is its install_run record (install_run.h), handed to every function below.

namespace {

constexpr int k_request_room = 32;  // free places kept in the request queue

// A small download and its unpacked files sit whole in memory on their way. With deep queues
// the readers could pull in most of a release before it is written; what the downloads under
// way hold in memory (small ones whole, large ones their blocks) is kept below this, but one
// download is always allowed. 48 MB keeps a dozen 3 MB files under way across the mirrors and
// the process near 100 MB whatever the release.
constexpr double k_in_flight_budget_kb = 48.0 * 1000.0;
double s_in_flight_budget_kb = k_in_flight_budget_kb;
ins_url_reader_limits s_reader_limits;

constexpr err_code_t err_no_server = err_make(err_dom_ins, ins_err_no_server);

// ---- state (main thread only) ----

std::unique_ptr<install_run> s_run;  // null between runs
// What outlives a run: its statistics and download total, and the error that stopped a request
// until it is read.
dl_stats s_last_stats;
std::vector<mirror_blame> s_last_blamed;
float s_last_kb_total = 0;
err_code_t install_err_num = 0;
std::string install_err_msg;

const std::vector<std::unique_ptr<ins_url_reader>>& net_readers(const install_run& run)
{
	return run.pipe.net_readers.readers;
}

bool valid_index(int i) { return sim_info.valid_index(i); }

const file_version_struct& cur(int i) { return sim_info.files[static_cast<size_t>(i)].cur(); }

bool wanted(int i) { return valid_index(i) && cur(i).want_install != 0; }

int path_count() { return static_cast<int>(sim_info.files.size()); }

void advance_past_unwanted(int& index)
{
	while (index < path_count() && !wanted(index))
		++index;
}

// Whether every reader that could still serve a download (not one in not_on) rests.
bool every_reader_rests(const install_run& run, const std::set<int>& not_on = {})
{
	if (net_readers(run).empty())
		return true;
	for (const auto& r : net_readers(run))
		if (!not_on.count(r->mirror) && !run.refused.count(r->mirror) && r->sleeping.load() != 1)
			return false;
	return true;
}

void fill_stats(const install_run& run, dl_stats& s)
{
	s.files_installed = run.installed_files;
	s.tickets_done = run.tickets_out;
	s.kb_done = run.down_now;
	s.seconds = static_cast<float>(xtim.real_time) - run.start_time;
	double sum_n = 0, sum_n_mean = 0, sum_m2 = 0, sum_n1 = 0;
	for (const auto& r : net_readers(run)) {
		float n = 0, mean = 0, m2 = 0;
		r->meter.get_stats(n, mean, m2);
		sum_n += n;
		sum_n_mean += static_cast<double>(n) * mean;
		sum_m2 += m2;
		sum_n1 += n - 1;
	}
	s.rate_mean = sum_n > 0 ? static_cast<float>(sum_n_mean / sum_n) : 0.0f;
	// A reader with one interval or none has no spread to give; rounding can make m2 a hair below 0.
	s.rate_stddev = sum_n1 > 0 && sum_m2 > 0 ? static_cast<float>(std::sqrt(sum_m2 / sum_n1)) : 0.0f;
	s.error_count = run.bad_net + run.bad_dl;
	float resumed = 0, received = 0;
	for (const auto& r : net_readers(run)) {
		resumed += r->get_resumed_kb();
		float kb = 0, seconds = 0;
		r->get_totals(kb, seconds);
		received += kb;
	}
	s.kb_resumed = resumed;
	s.kb_received = received;
	s.kb_twice = std::max(0.0f, received - static_cast<float>(run.fetched_kb));
}

// ---- folder archives ----

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

folder_index index_folder_members()
{
	folder_index m;
	for (int i = 0; i < path_count(); ++i)
		if (valid_index(i) && cur(i).compression == ins_comp_folder_zip)
			m[{folder_of(cur(i).path), cur(i).disk}].push_back(i);
	return m;
}

// The members of the folder archive that serves path index (one archive lies on one disc), from
// the run's index; outside a run the manifest is indexed for this one call.
std::vector<int> folder_members(const install_run* run, int index)
{
	const folder_index built = run ? folder_index() : index_folder_members();
	const folder_index& m = run ? run->folder_members : built;
	auto it = m.find({folder_of(cur(index).path), cur(index).disk});
	return it == m.end() ? std::vector<int>() : it->second;
}

// What a download may weigh: its announced size, or for a folder archive what its members
// install, whichever is more; a manifest that announces 0 for the members still gets the archive.
uint64_t body_limit_for(const install_run& run, const std::vector<int>& slots)
{
	double announced = 0, installed = 0;
	for (int i : slots)
		if (valid_index(i))
			announced += std::max(0.0, cur(i).download_kb);
	if (!slots.empty() && valid_index(slots.front()) && cur(slots.front()).compression == ins_comp_folder_zip) {
		for (int i : folder_members(&run, slots.front()))
			installed += std::max(0.0, cur(i).disk_kb);
	}
	return ins_download_body_limit(announced, installed);
}

// The files the download that starts at path index serves (see get_slot_set).
int slot_set(const install_run* run, int index, std::vector<int>& slots)
{
	slots.clear();
	if (!valid_index(index))
		return index + 1;
	slots.push_back(index);
	if (cur(index).compression != ins_comp_folder_zip)
		return index + 1;
	// Every wanted member of the archive, wherever the manifest lists it: one request fetches it.
	for (int i : folder_members(run, index))
		if (i > index && wanted(i))
			slots.push_back(i);
	int after = index + 1;
	while (after < path_count() && (!wanted(after) || std::binary_search(slots.begin(), slots.end(), after)))
		++after;
	return after;
}

// ---- requests and retries ----

// The first path of a download: what names its request and its not_on entry.
int first_slot(const std::vector<int>& slots)
{
	return slots.empty() ? -1 : *std::min_element(slots.begin(), slots.end());
}

std::string request_url(const install_run& run, int index)
{
	const std::string name = sim_info.install_name + "/" + suffix_for_file(cur(index).path, index);
	return run.net ? name : sim_info.dvd_root + name;
}

// What a download or a content of this size holds in memory on its way: itself, or from the
// spool threshold on only the blocks it passes through.
double memory_kb(double kb)
{
	kb = std::max(0.0, kb);
	return kb * 1000.0 >= static_cast<double>(ins_spool_threshold.load())
	           ? 2.0 * static_cast<double>(ins_spool_block) / 1000.0
	           : kb;
}

double slots_download_kb(const std::vector<int>& slots)
{
	double kb = 0;
	for (int i : slots)
		if (valid_index(i))
			kb += std::max(0.0, cur(i).download_kb);
	return kb;
}

double slots_cost_kb(const std::vector<int>& slots)
{
	double kb = 0;
	for (int i : slots)
		if (valid_index(i))
			kb += memory_kb(cur(i).download_kb) + memory_kb(cur(i).disk_kb);
	return kb;
}

// ---- partial downloads on disk ----

bool is_md5_text(const std::string& s)
{
	return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// What names the partial-download file of the download that starts at path first: the file's
// checksum, or for a folder archive one made of its members', so a later run of the same
// release finds it again and another content never resumes from it. A short mark of the URL
// keeps two paths of one content apart: two readers never write one file.
std::string spool_key(const install_run& run, int first)
{
	const std::string url_mark = md5_text(request_url(run, first)).substr(0, 8);
	if (cur(first).compression != ins_comp_folder_zip)
		return (is_md5_text(cur(first).sig_want) ? cur(first).sig_want : md5_text(cur(first).sig_want)) + "-" +
		       url_mark;
	std::string all = request_url(run, first);
	for (int i : folder_members(&run, first))
		all += "\n" + cur(i).sig_want;
	return md5_text(all);
}

std::string spool_path_for(const install_run& run, int first)
{
	if (!run.net || run.dest.empty())
		return std::string();
	return ins_spool_folder(run.dest) + ins_spool_name(sim_info.install_name, spool_key(run, first));
}

// What a download weighs: a folder archive brings every member, wanted or not.
double download_kb_of(const install_run& run, const std::vector<int>& slots)
{
	const int first = first_slot(slots);
	const bool folder = valid_index(first) && cur(first).compression == ins_comp_folder_zip;
	return slots_download_kb(folder ? folder_members(&run, first) : slots);
}

// Where a request's bytes go: a download that may be large is on disk from its first byte, a
// piece of a split download in a file of its own.
void set_spool(const install_run& run, ins_req_file& req)
{
	if (req.piece.is_piece()) {
		req.spool_path = split_piece_path(req.piece.split->partial, req.piece.range().from);
		req.spool_from_start = true;
		return;
	}
	req.spool_path = spool_path_for(run, first_slot(req.slots));
	req.spool_from_start = !req.spool_path.empty() &&
	                       download_kb_of(run, req.slots) * 1000.0 > static_cast<double>(ins_spool_early_bytes);
}

// Partial downloads of files this run still wants stay to be resumed; everything else in the
// folder goes (all: everything). Links are removed as links.
void clean_spool_folder(const install_run& run, bool all)
{
	if (run.dest.empty())
		return;
	const std::string folder = ins_spool_folder(run.dest);
	fd_holder dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
	if (dir.fd < 0)
		return;
	std::set<std::string> keep = {install_lock_file_name};  // another run's, or ours
	if (!all) {
		std::set<std::string> folders_seen;
		for (int i = 0; i < path_count(); ++i) {
			if (!wanted(i))
				continue;
			if (cur(i).compression == ins_comp_folder_zip && !folders_seen.insert(request_url(run, i)).second)
				continue;
			keep.insert(ins_spool_name(sim_info.install_name, spool_key(run, i)));
		}
	}
	const int list_fd = dup(dir.fd);
	DIR* d = list_fd >= 0 ? fdopendir(list_fd) : nullptr;
	if (!d) {
		if (list_fd >= 0)
			close(list_fd);
		return;
	}
	std::vector<std::string> doomed;
	while (dirent* ent = readdir(d)) {
		const std::string name = ent->d_name;
		const size_t at = name.rfind('@');
		const bool piece_kept = at != std::string::npos && keep.count(name.substr(0, at)) &&
		                        split_is_piece_of(name, name.substr(0, at));
		if (name != "." && name != ".." && !keep.count(name) && !piece_kept)
			doomed.push_back(name);
	}
	closedir(d);
	for (const std::string& name : doomed)
		if (unlinkat(dir.fd, name.c_str(), 0) == 0)
			skyvane_log_write(log_info, "INS", "Removed the partial download %s%s\n", folder.c_str(), name.c_str());
}

void remove_spool_folder_if_empty(const std::string& dest)
{
	if (!dest.empty())
		rmdir(ins_spool_folder(dest).c_str());
}

// Without waiting; false (and the request untouched) when the queue is full. Its cost is counted
// by whoever made it.
bool send_request(install_run& run, ins_req_file* req)
{
	// Once queued the request belongs to a reader, which may delete it at once.
	if (!run.pipe.in_fifo.write(req, 0))
		return false;
	++run.tickets_in;
	return true;
}

void send_retry_list(install_run& run)
{
	while (!run.retry_list.empty() && send_request(run, run.retry_list.front()))
		run.retry_list.pop_front();
}

// A large download goes out as pieces over every mirror at once, unless an earlier whole try
// left its start on disk (that resumes) or there is only one mirror. Pieces that do not fit in
// the queue wait in the retry list. Its cost in flight is counted once, by the caller.
bool send_pieces(install_run& run, const ins_req_file& whole)
{
	struct stat st;
	if (net_readers(run).size() < 2 || whole.spool_path.empty() ||
	    (lstat(whole.spool_path.c_str(), &st) == 0 && st.st_size > 0))
		return false;
	std::vector<split_range> ranges = split_ranges(static_cast<uint64_t>(download_kb_of(run, whole.slots) * 1000.0));
	if (ranges.empty())
		return false;
	auto split = std::make_shared<split_join>(whole.spool_path, std::move(ranges));
	for (size_t i = 0; i < split->ranges.size(); ++i) {
		auto* req = new ins_req_file(whole.slots, whole.url);
		req->body_limit = whole.body_limit;
		req->piece = ins_piece_of{split, static_cast<int>(i)};
		set_spool(run, *req);
		if (!send_request(run, req))
			run.retry_list.push_back(req);
	}
	skyvane_log_write(log_info, "INS", "Fetching %s in %d pieces from every server.\n", whole.url.c_str(),
	                  static_cast<int>(split->ranges.size()));
	return true;
}

void issue_new_requests(install_run& run, int& next_index, int disk)
{
	// Retries waiting for room go first; new requests would only take the room they need.
	if (!run.retry_list.empty())
		return;
	while (next_index < path_count()) {
		if (!wanted(next_index) || run.taken[static_cast<size_t>(next_index)]) {
			++next_index;
			continue;
		}
		if (cur(next_index).disk != disk)
			break;
		auto* req = new ins_req_file;
		int after = slot_set(&run, next_index, req->slots);
		// Network readers hold themselves to the memory budget (the gate) and need only requests
		// waiting, leaving room in the queue for those a reader hands on to the others; a disc
		// reader is held to it here.
		const bool over = run.net ? run.tickets_in - run.tickets_out >= k_request_capacity - k_request_room
		                          : run.tickets_in > run.tickets_out &&
		                                run.in_flight_kb + slots_cost_kb(req->slots) > s_in_flight_budget_kb;
		if (over) {
			delete req;
			break;
		}
		req->memory_kb = slots_cost_kb(req->slots);
		req->url = request_url(run, next_index);
		req->body_limit = body_limit_for(run, req->slots);
		set_spool(run, *req);
		const std::vector<int> slots = req->slots;  // once sent, a reader may delete the request at once
		if (run.net && send_pieces(run, *req)) {
			delete req;
		} else if (!send_request(run, req)) {
			delete req;
			break;
		}
		run.in_flight_kb += slots_cost_kb(slots);
		for (int i : slots)
			run.taken[static_cast<size_t>(i)] = 1;
		next_index = after;
	}
}

// Sent again, with the bytes it already has and the mirrors not to ask.
// avoid: a mirror not to ask this time (one that just handed the file off as too slow).
void retry(install_run& run, ins_file_result& r, int avoid = -1)
{
	const int first = first_slot(r.slots);
	if (!valid_index(first))
		return;  // nothing a request could name; the record came from nowhere we sent
	auto* req = new ins_req_file;
	req->slots = r.slots;
	req->url = request_url(run, first);
	req->body_limit = body_limit_for(run, req->slots);
	if (r.piece.is_piece())
		req->piece = r.piece;  // only that piece again, from what its file holds
	set_spool(run, *req);
	req->kept = std::move(r.kept);
	// A piece's cost was counted with its download's.
	req->memory_kb = req->piece.is_piece() ? 0 : slots_cost_kb(req->slots);
	auto it = run.not_on.find(first);
	if (it != run.not_on.end())
		req->not_on.assign(it->second.begin(), it->second.end());
	if (avoid >= 0)
		req->not_on.push_back(avoid);
	run.in_flight_kb += req->memory_kb;
	if (!send_request(run, req))
		run.retry_list.push_back(req);
}

// ---- judging one result ----

// A mirror that got one download wrong this many times is not asked for it again.
constexpr int k_faults_per_mirror = 2;
// A disc read that fails its checksum this many times fails its file.
constexpr int k_disc_tries = 3;

// The first error of a result and whose fault it is: the download's own, else its first file's.
std::pair<ins_fault, const ins_err*> fault_of(const ins_file_result& r)
{
	if (r.err.code)
		return {ins_fault_of(r.err), &r.err};
	for (const one_file_result& f : r.results)
		if (f.err.code)
			return {ins_fault_of(f.err), &f.err};
	return {ins_fault::none, nullptr};
}

void log_errors(const ins_file_result& r)
{
	log_err(r.err);
	for (const one_file_result& f : r.results)
		log_err(f.err);
}

// file: the path or address the error is about; the texts of refusals about one file name it.
void set_error(err_code_t code, const std::string& file = std::string())
{
	install_err_num = code;
	install_err_msg = error_str_file(code, file);
}

// The files of a result that were written: counted as installed.
void count_written(install_run& run, const ins_file_result& r, int& done_index)
{
	for (const one_file_result& f : r.results) {
		if (f.err.code || !wanted(f.index))
			continue;
		run.down_now += static_cast<float>(cur(f.index).download_kb);
		done_index = std::max(done_index, f.index + 1);
		run.written[static_cast<size_t>(f.index)] = 1;
		++run.installed_files;
	}
}

const std::string& mirror_name(const install_run& run, int mirror)
{
	static const std::string none = "(disc)";
	return mirror >= 0 && mirror < static_cast<int>(net_readers(run).size())
	           ? net_readers(run)[static_cast<size_t>(mirror)]->base_url
	           : none;
}

mirror_blame& blamed_mirror(install_run& run, int mirror)
{
	mirror_blame& b = run.blamed[mirror];
	if (b.name.empty() && mirror < static_cast<int>(run.pipe.net_readers.names.size()))
		b.name = run.pipe.net_readers.names[static_cast<size_t>(mirror)];
	return b;
}

std::vector<mirror_blame> blamed_list(const install_run& run)
{
	std::vector<mirror_blame> out;
	for (const auto& [mirror, b] : run.blamed)
		out.push_back(b);
	return out;
}

// A mirror that sent this many different files wrong is not asked again in the run, while
// another is left to ask: a mirror with a damaged copy of the release would cost a retry for
// every file. Waiting for other mirrors' sound copies to prove each would let it take hundreds
// of requests first, so files it alone sent wrong count too.
constexpr size_t k_bad_files_for_run = 3;

void left_out_for_odd_answers(install_run& run, int mirror, int first)
{
	if (run.odd_left_out[mirror].insert(first).second)
		++blamed_mirror(run, mirror).odd_answer_files;
}

void refuse_if_known_bad(install_run& run, int mirror)
{
	const size_t wrong = run.suspect[mirror].size();
	if (wrong < k_bad_files_for_run || run.refused.count(mirror) || run.refused.size() + 1 >= net_readers(run).size())
		return;
	run.refused.insert(mirror);
	net_readers(run)[static_cast<size_t>(mirror)]->refused = 1;
	for (int first : run.odd_for[mirror])
		left_out_for_odd_answers(run, mirror, first);
	skyvane_log_write(log_warn, "INS", "Server %s got %d files wrong; it is not asked again in this run.\n",
	                  mirror_name(run, mirror).c_str(), static_cast<int>(wrong));
}

// A download came whole after some mirror had sent it wrong: that mirror is named.
void name_the_bad_senders(install_run& run, int first, int good_mirror)
{
	auto it = run.faults.find(first);
	if (it == run.faults.end())
		return;
	for (const auto& [mirror, count] : it->second.by_mirror)
		skyvane_log_write(log_warn, "INS", "Server %s sent a bad copy of %s (%d times); server %s sent it sound.\n",
		                  mirror_name(run, mirror).c_str(), cur(first).path.c_str(), count,
		                  mirror_name(run, good_mirror).c_str());
	// Damage is proven only by another mirror's sound copy: the same mirror sending it sound later
	// points at the line, not at its copy.
	for (int mirror : it->second.damaged_by)
		if (mirror != good_mirror)
			++blamed_mirror(run, mirror).damaged_files;
	run.faults.erase(it);
}

// One more answer or content a mirror got wrong; true when no mirror is left to ask for it.
bool blame(install_run& run, int first, ins_fault fault, int mirror)
{
	download_faults& df = run.faults[first];
	++df.total;
	// Bytes that fail their checksum after a resume may be either sender's: nobody is blamed then.
	const bool mixed = fault == ins_fault::content &&
	                   std::any_of(df.kept_from.begin(), df.kept_from.end(), [&](int m) { return m != mirror; });
	if (fault == ins_fault::content)
		df.kept_from.clear();  // the next try starts from the first byte
	if (!run.net)
		return df.total >= k_disc_tries;
	if (mirror >= 0 && !mixed) {
		(fault == ins_fault::answer ? df.odd_by : df.damaged_by).insert(mirror);
		if (fault == ins_fault::answer)
			run.odd_for[mirror].insert(first);
		run.suspect[mirror].insert(first);
		refuse_if_known_bad(run, mirror);
	}
	if (mirror >= 0 && !mixed && ++df.by_mirror[mirror] >= k_faults_per_mirror) {
		std::set<int>& not_on = run.not_on[first];
		const bool left_out = not_on.insert(mirror).second;
		if (left_out && df.odd_by.count(mirror))
			left_out_for_odd_answers(run, mirror, first);
		if (left_out && not_on.size() < net_readers(run).size())
			skyvane_log_write(log_warn, "INS", "Server %s sent %s wrong %d times; asking the others.\n",
			                  mirror_name(run, mirror).c_str(), cur(first).path.c_str(), df.by_mirror[mirror]);
	}
	const auto it = run.not_on.find(first);
	const size_t excluded = it == run.not_on.end() ? 0 : it->second.size();
	// Mixed faults blame no one; this bounds them.
	const int cap = k_faults_per_mirror * static_cast<int>(net_readers(run).size()) + 2;
	return excluded >= net_readers(run).size() || df.total >= cap;
}

enum class verdict { go_on, failed, resting };

// Whoever reads a download's error must know which file and which server: an address names
// both, a path gets the server that sent it.
void set_download_error(const install_run& run, const ins_err& e, int mirror)
{
	set_error(e.code, e.what);
	if (install_err_msg != error_str(e.code) || e.what.empty())
		return;
	install_err_msg += ": " + e.what;
	if (e.what.compare(0, 4, "http") != 0 && mirror >= 0)
		install_err_msg += " (server " + mirror_name(run, mirror) + ")";
}

// After a retry: the caller hears of it when no mirror that may serve it is awake.
verdict after_retry(install_run& run, int first, const ins_err& e, int mirror, bool line)
{
	auto it = run.not_on.find(first);
	if (every_reader_rests(run, it == run.not_on.end() ? std::set<int>() : it->second)) {
		run.pending_rest = ins_err();
		set_download_error(run, e, mirror);
		return verdict::resting;
	}
	if (line)
		run.pending_rest = e;
	return verdict::go_on;
}

// A download given up: the files of it that were written count, its kept bytes go.
verdict give_up(install_run& run, ins_file_result& r, const ins_err& e, int& done_index)
{
	count_written(run, r, done_index);
	run.accounted_kb += slots_download_kb(r.slots);
	const int first = first_slot(r.slots);
	if (e.code == err_from_errno(ENOSPC))
		clean_spool_folder(run, true);  // a full disk: what partial downloads took is given back
	else if (valid_index(first) && e.code != err_cancelled && run.net)
		unlink(spool_path_for(run, first).c_str());
	run.faults.erase(first);
	set_download_error(run, e, r.mirror);
	return verdict::failed;
}

// Step 4 of a call, for one result; the caller deletes it. A failure is judged by whose fault it
// is: the line's or one mirror's costs a retry elsewhere, only a download every mirror got wrong
// or the disk ends it.
verdict judge_download(install_run& run, ins_file_result& r, int& done_index);

// One piece of a split download: in, or judged as a download of its own would be (retried as
// that piece). A mirror that will not send pieces has the download fetched whole instead; a
// piece that fails for good fails the download, and its other pieces are dropped as they come.
verdict judge_piece(install_run& run, ins_file_result& r, int& done_index)
{
	split_join& split = *r.piece.split;
	const err_code_t code = r.err.code;
	if (split.abandoned.load()) {
		unlink(split_piece_path(split.partial, r.piece.range().from).c_str());
		return verdict::go_on;
	}
	if (code == err_make(err_dom_ins, ins_err_piece_done))
		return verdict::go_on;
	if (code == err_make(err_dom_ins, ins_err_no_ranges)) {
		split.abandoned = true;
		split.remove_pieces();
		skyvane_log_write(log_info, "INS", "Fetching %s whole: server %s would not send it in pieces.\n",
		                  r.err.what.c_str(), mirror_name(run, r.mirror).c_str());
		r.piece = ins_piece_of();
		run.in_flight_kb = std::max(0.0, run.in_flight_kb - slots_cost_kb(r.slots));  // the retry counts it again
		retry(run, r);
		return verdict::go_on;
	}
	const verdict v = judge_download(run, r, done_index);
	if (v == verdict::failed) {
		split.abandoned = true;
		run.in_flight_kb = std::max(0.0, run.in_flight_kb - slots_cost_kb(r.slots));
		if (code != err_cancelled)  // a kill keeps every piece for the next run
			split.remove_pieces();
	}
	return v;
}

verdict judge(install_run& run, ins_file_result& r, int& done_index)
{
	++run.tickets_out;
	if (r.piece.is_piece())
		return judge_piece(run, r, done_index);
	run.in_flight_kb = std::max(0.0, run.in_flight_kb - slots_cost_kb(r.slots));
	return judge_download(run, r, done_index);
}

verdict judge_download(install_run& run, ins_file_result& r, int& done_index)
{
	const int first = first_slot(r.slots);
	const auto [fault, e] = fault_of(r);

	switch (fault) {
	case ins_fault::none:
		count_written(run, r, done_index);
		run.accounted_kb += slots_download_kb(r.slots);
		run.fetched_kb += download_kb_of(run, r.slots);
		name_the_bad_senders(run, first, r.mirror);
		run.pending_rest = ins_err();
		return verdict::go_on;
	case ins_fault::passed_over:
		// Only went round, or handed to a faster mirror: no error, nothing counted.
		retry(run, r, e->code == err_make(err_dom_ins, ins_err_handed_off) ? r.mirror : -1);
		return verdict::go_on;
	case ins_fault::not_here: {
		if (r.mirror < 0)
			break;
		std::set<int>& not_on = run.not_on[first];
		not_on.insert(r.mirror);
		if (not_on.size() >= net_readers(run).size())
			break;  // no server is left that could give it: it fails with the last server's answer
		skyvane_log_write(log_info, "INS", "%s is not on server %s; asking the others.\n", r.err.what.c_str(),
		                  mirror_name(run, r.mirror).c_str());
		retry(run, r);
		return after_retry(run, first, r.err, r.mirror, false);
	}
	case ins_fault::line:
		log_err(r.err);
		++run.bad_net;
		if (r.mirror >= 0)
			run.faults[first].kept_from.insert(r.mirror);  // it may have kept what it sent
		retry(run, r);
		return after_retry(run, first, r.err, r.mirror, true);
	case ins_fault::answer:
	case ins_fault::content: {
		log_errors(r);
		// A download joined from pieces came from several mirrors: none of them is blamed for it.
		if (blame(run, first, fault, r.piece.joined() && fault == ins_fault::content ? -1 : r.mirror)) {
			skyvane_log_write(log_error, "INS", "Giving up %s: no server sent it sound.\n",
			                  valid_index(first) ? request_url(run, first).c_str() : "?");
			return give_up(run, r, *e, done_index);
		}
		++run.bad_dl;
		skyvane_log_write(log_error, "INS", "We will retry the file to see if we can get a clean download.\n");
		if (fault == ins_fault::content)
			run.accounted_kb += slots_download_kb(r.slots);  // its bytes came and are fetched again
		const ins_err err = *e;  // the retry takes what it needs of r
		retry(run, r);
		return after_retry(run, first, err, r.mirror, false);
	}
	case ins_fault::cancelled:
	case ins_fault::disk: break;
	}
	log_errors(r);
	return give_up(run, r, *e, done_index);
}

// The end game: a large file on a slow mirror goes on from a faster one that has nothing to do.
void hand_off_slow_tail(install_run& run)
{
	const auto& readers = net_readers(run);
	if (readers.size() < 2)
		return;
	const int64_t now = wall_rate_now_us();
	std::vector<tail_reader> view;
	for (const auto& r : readers) {
		tail_reader t;
		t.idle = r->in_request.load() == 0 && r->sleeping.load() == 0 && !run.refused.count(r->mirror);
		t.rate_now_kbs = r->window.kb_per_sec(now);
		float kb = 0, seconds = 0;
		r->get_totals(kb, seconds);
		// A rate from a few tiny files would be noise; some tens of kilobytes make it one.
		t.rate_avg_kbs = seconds > 0 && kb >= 50 ? kb / seconds : 0;
		t.left_bytes = r->hand_off.load() ? -1 : r->transfer_left.load();
		t.quiet_seconds = r->hand_off.load() ? -1 : r->window.quiet_seconds(now);
		view.push_back(t);
	}
	const int slow = tail_hand_off_choice(view);
	if (slow < 0)
		return;
	skyvane_log_write(log_info, "INS", "Server %s would need %.0f s more for its file; a faster server takes the rest.\n",
	                  mirror_name(run, slow).c_str(),
	                  static_cast<double>(view[slow].left_bytes) / 1000.0 / view[slow].rate_now_kbs);
	readers[slow]->hand_off = 1;
}

// ---- starting a run ----

std::unique_ptr<install_run> start_run()
{
	printf("Start time: %f\n", xtim.real_time);
	fflush(stdout);
	// The wizard keeps the folder it works on; the run keeps the one it started in.
	auto run = std::make_unique<install_run>(dest_dir_path, sim_info.source != ins_src_dvd, path_count());
	// What a killed run left half written goes before anything new is written.
	if (!run->dest.empty()) {
		int n = clean_stray_temp_files(run->dest);
		if (n > 0)
			skyvane_log_write(log_info, "INS", "Removed %d temporary files left by an earlier run in %s\n", n,
			                  run->dest.c_str());
	}
	install_pipeline& p = run->pipe;
	p.gate.set_budget_kb(s_in_flight_budget_kb);
	if (run->net) {
		for (const UTL_server_info& s : server_list.servers) {
			const int mirror = static_cast<int>(p.net_readers.readers.size());
			p.net_readers.readers.push_back(std::make_unique<ins_url_reader>(
			    &p.in_fifo, &p.encode_fifo, "http://" + s.host + s.path, s_reader_limits, mirror));
			p.net_readers.readers.back()->gate = &p.gate;
			p.net_readers.names.push_back(s.name);
		}
		for (const auto& r : p.net_readers.readers)
			r->mirror_count = static_cast<int>(p.net_readers.readers.size());
	} else {
		p.dvd_reader = std::make_unique<ins_dvd_reader>(&p.in_fifo, &p.encode_fifo);
	}

	run->folder_members = index_folder_members();
	clean_spool_folder(*run, false);
	double total = 0;
	for (int i = 0; i < path_count(); ++i)
		if (wanted(i))
			total += cur(i).download_kb;
	run->down_tot = static_cast<float>(total);
	run->start_time = static_cast<float>(xtim.real_time);
	run->start_us = wall_rate_now_us();
	return run;
}

// Reads every result still owed, waiting; their errors are logged, nothing is counted.
void drain_results(install_run& run)
{
	while (run.tickets_out < run.tickets_in) {
		ins_file_result* r = nullptr;
		run.pipe.out_fifo.read(r, -1);
		++run.tickets_out;
		log_errors(*r);
		delete r;
	}
}

void cancel_readers(install_run& run)
{
	for (const auto& r : net_readers(run))
		r->cancel();
	run.pipe.gate.close();
	if (run.pipe.dvd_reader)
		run.pipe.dvd_reader->cancel();
}

}  // namespace

// ---- install_files ----

std::string suffix_for_file(const std::string& path, int index)
{
	file_version_struct v;
	v.path = path;
	v.compression = valid_index(index) ? cur(index).compression : ins_comp_stored;
	return ins_download_name(v);
}

int get_slot_set(int index, std::vector<int>& slots) { return slot_set(s_run.get(), index, slots); }

int install_files(int& next_index, int disk, int& done_index)
{
	if (!s_run) {
		if (sim_info.source != ins_src_dvd && server_list.servers.empty()) {
			skyvane_log_write(log_error, "INS", "No download server to install from.\n");
			set_error(err_no_server);
			return install_files_failed;
		}
		// The flow normally holds the folder's lock already; a caller that did not gets it for the run.
		const bool took_lock = !install_lock_held() || install_lock_folder() != dest_dir_path;
		if (took_lock) {
			if (const err_code_t e = install_lock_take(dest_dir_path)) {
				set_error(e, dest_dir_path);
				return install_files_failed;
			}
		}
		s_run = start_run();
		s_run->took_lock = took_lock;
	}
	install_run& run = *s_run;

	send_retry_list(run);
	advance_past_unwanted(next_index);
	advance_past_unwanted(done_index);
	issue_new_requests(run, next_index, disk);
	run.all_requested = next_index >= path_count();

	for (ins_file_result* r = nullptr; run.pipe.out_fifo.read(r, 0); r = nullptr) {
		verdict v = judge(run, *r, done_index);
		delete r;
		if (v == verdict::failed)
			return install_files_failed;
		if (v == verdict::resting)
			return install_files_retrying;
	}
	advance_past_unwanted(done_index);
	// What the results just gave back is taken up now, not a frame later: between two frames
	// the pipeline would otherwise run dry with room to spare (at 5 frames a second a release of
	// 3 MB files went at half its speed).
	send_retry_list(run);
	issue_new_requests(run, next_index, disk);
	run.all_requested = next_index >= path_count();

	if (run.all_requested && run.retry_list.empty() && !run.paused)
		hand_off_slow_tail(run);

	const bool all_back = run.tickets_in == run.tickets_out && run.retry_list.empty();
	if (next_index >= path_count() && all_back) {
		printf("end time: %f\n", xtim.real_time);
		fflush(stdout);
		nuke_any_pipeline();
		return install_files_done;
	}
	if (all_back && next_index < path_count() && wanted(next_index) && cur(next_index).disk != disk)
		return install_files_next_disc;
	if (run.pending_rest.code && every_reader_rests(run)) {
		set_download_error(run, run.pending_rest, -1);
		run.pending_rest = ins_err();
		return install_files_retrying;
	}
	return install_files_going;
}

err_code_t install_files_get_error(std::string& text, bool clear)
{
	err_code_t e = install_err_num;
	text = install_err_msg;
	if (clear) {
		install_err_num = 0;
		install_err_msg.clear();
	}
	return e;
}

bool install_files_running() { return s_run != nullptr; }

void install_set_reader_limits(const ins_url_reader_limits* limits)
{
	s_reader_limits = limits ? *limits : ins_url_reader_limits();
}

void install_set_in_flight_budget_kb(double kb) { s_in_flight_budget_kb = kb > 0 ? kb : k_in_flight_budget_kb; }

// ---- statistics and rates ----

void install_get_download_stats(dl_stats& stats)
{
	if (s_run)
		fill_stats(*s_run, stats);
	else
		stats = s_last_stats;
}

void install_get_blamed_mirrors(std::vector<mirror_blame>& blamed)
{
	blamed = s_run ? blamed_list(*s_run) : s_last_blamed;
}

void install_get_download_rates(std::vector<std::pair<std::string, float>>& rates, float& kb_done, float& kb_total)
{
	// Filled afresh: a screen asks every frame with the same list.
	rates.clear();
	kb_done = s_last_stats.kb_done;
	kb_total = s_last_kb_total;
	if (!s_run)
		return;
	const install_run& run = *s_run;
	for (size_t i = 0; i < net_readers(run).size(); ++i) {
		ins_url_reader& r = *net_readers(run)[i];
		rates.emplace_back(run.pipe.net_readers.names[i], r.sleeping.load() == 1 ? -1.0f : r.get_dl_rate_now());
	}
	kb_done = run.down_now;
	kb_total = run.down_tot;
}

void install_files_pause(bool paused)
{
	if (!s_run)
		return;
	s_run->paused = paused;
	for (const auto& r : net_readers(*s_run))
		r->paused = paused ? 1 : 0;
	skyvane_log_write(log_info, "INS", paused ? "Downloads paused.\n" : "Downloads resumed.\n");
}

bool install_files_paused() { return s_run && s_run->paused; }

void install_files_try_now()
{
	if (!s_run)
		return;
	for (const auto& r : net_readers(*s_run))
		r->cut_pause();
}

void install_get_progress(install_progress& p)
{
	p = install_progress();
	p.kb_done = s_last_stats.kb_done;
	p.kb_total = s_last_kb_total;
	if (!s_run)
		return;
	install_run& run = *s_run;
	const int64_t now = wall_rate_now_us();
	const float app_now = static_cast<float>(app_clock_real_time_any_thread());
	int64_t last_byte = run.start_us;
	uint64_t received = 0;
	int processed = 0;
	for (size_t i = 0; i < net_readers(run).size(); ++i) {
		ins_url_reader& r = *net_readers(run)[i];
		install_progress::server sv;
		sv.name = run.pipe.net_readers.names[i];
		sv.kb_per_sec = r.window.kb_per_sec(now);
		sv.resting = r.sleeping.load() == 1;
		sv.busy = r.in_request.load() == 1;
		sv.refused = run.refused.count(static_cast<int>(i)) > 0;
		sv.quiet_seconds = r.window.quiet_seconds(now);
		if (sv.resting) {
			sv.rest_left_seconds = std::max(0.0f, r.timeout_until.load() - app_now);
			sv.rest_cause = r.rest_cause.load();
		}
		p.servers.push_back(sv);
		received += r.window.bytes();
		last_byte = std::max(last_byte, r.window.last_byte());
		processed += r.processed.load();
	}
	if (run.pipe.dvd_reader)
		processed += run.pipe.dvd_reader->processed.load();
	// Bytes still on their way through the pipeline, beyond what is written or thrown away.
	const double pending = std::max(0.0, static_cast<double>(received) / 1000.0 - run.accounted_kb);
	p.kb_total = run.down_tot;
	p.kb_done = static_cast<float>(std::clamp(static_cast<double>(run.down_now) + pending,
	                                          static_cast<double>(run.down_now),
	                                          static_cast<double>(std::max(run.down_tot, run.down_now))));
	p.all_arrived = run.all_requested && run.retry_list.empty() && processed >= run.tickets_in;
	if (run.net && !p.all_arrived)
		p.net_silent_seconds = static_cast<float>(static_cast<double>(now - last_byte) / 1.0e6);
	if (received > 0 && run.first_byte_us < 0)
		run.first_byte_us = now;
	if (run.first_byte_us >= 0)
		p.seconds_receiving = static_cast<float>(static_cast<double>(now - run.first_byte_us) / 1.0e6);
	while (run.first_unwritten < path_count() &&
	       (!wanted(run.first_unwritten) || run.written[static_cast<size_t>(run.first_unwritten)]))
		++run.first_unwritten;
	p.first_unwritten = run.first_unwritten < path_count() ? run.first_unwritten : -1;
}

// ---- tear-down and cancel ----

void nuke_any_pipeline()
{
	if (!s_run)
		return;
	install_run& run = *s_run;
	// Stopping stages while records are still on the way would wait for ever on a full queue.
	if (run.tickets_out < run.tickets_in) {
		cancel_readers(run);
		drain_results(run);
	}
	fill_stats(run, s_last_stats);
	s_last_kb_total = run.down_tot;
	s_last_blamed = blamed_list(run);
	const std::string dest = run.dest;
	const bool took_lock = run.took_lock;
	s_run.reset();
	if (took_lock)
		install_lock_release();
	remove_spool_folder_if_empty(dest);
}

void install_files_kill()
{
	if (!s_run)
		return;
	cancel_readers(*s_run);
	drain_results(*s_run);
	nuke_any_pipeline();
}
