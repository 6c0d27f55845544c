#include "engine/scan/checksum_directory.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/pipeline/UTL_atomic_fifo.h"
#include "engine/scan/checksum_stages.h"
#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "engine/pipeline/ins_records.h"
#include "core/base/files/file_ops.h"
#include "engine/product/sim_info.h"

namespace {

constexpr int scan_queue_capacity = 128;

// One scan, from its first call to its end: the folder it reads, its stages and queues, and its
// counts. Members go in the reverse order of their declaration: the stages before their queues.
struct scan_run {
	scan_run(std::string folder, int count)
	    : dest(std::move(folder)),
	      // Every request and every result fits in its queue at once (they are a few bytes each),
	      // so the threads run as fast as the disk allows whatever the frame rate.
	      req_fifo(std::max(count, scan_queue_capacity)), data_fifo(scan_queue_capacity),
	      result_fifo(std::max(count, scan_queue_capacity)), reader(&req_fifo, &data_fifo, dest),
	      calc(&data_fifo, &result_fifo) {}

	const std::string dest;  // copied when the scan starts: the wizard keeps its own
	UTL_atomic_fifo<ins_checksum_req*> req_fifo;
	UTL_atomic_fifo<ins_checksum_data*> data_fifo;
	UTL_atomic_fifo<ins_checksum_result*> result_fifo;
	ins_checksum_reader reader;
	ins_checksum_calc calc;
	int in = 0;   // requests queued
	int out = 0;  // results read
};

std::unique_ptr<scan_run> s_scan;  // null between scans
// The first error of the last scan, kept until the next one starts.
int checksum_err_num = 0;
std::string checksum_err_msg;

float fraction(int next_index, size_t count) { return count ? static_cast<float>(next_index) / count : 0.0f; }

}  // namespace

int checksum_directory(int& next_index, int quick, float& progress)
{
	const int count = static_cast<int>(sim_info.files.size());
	// Judged only before a scan starts: once stages run, their records are still on the way
	// and the model fields they write must not be touched from here.
	if (!s_scan && (dest_dir_path.empty() || !dir_exists(dest_dir_path))) {
		for (file_history_struct& f : sim_info.files) {
			file_version_struct& v = f.cur();
			v.sig_have = "NONE";
			v.local_ok = v.sig_want == "NONE";
		}
		progress = count ? 1.0f : 0.0f;
		return 1;
	}

	if (!s_scan) {
		s_scan = std::make_unique<scan_run>(dest_dir_path, count);
		checksum_err_num = 0;
		checksum_err_msg.clear();
	}
	scan_run& scan = *s_scan;

	if (next_index < 0)
		next_index = 0;
	for (; next_index < count; ++next_index) {
		if (!file_passes_filters(sim_info.files[next_index].cur()))
			continue;
		ins_checksum_req* req = new ins_checksum_req;
		req->index = next_index;
		req->quick = quick;
		if (!scan.req_fifo.write(req, 0)) {
			delete req;  // full: this path is tried again next call
			break;
		}
		++scan.in;
	}

	ins_checksum_result* res = nullptr;
	while (scan.result_fifo.read(res, 0)) {
		++scan.out;
		log_err(res->err);
		if (res->err.code) {
			checksum_err_num = static_cast<int>(res->err.code);
			checksum_err_msg = res->err.what;
			delete res;
			return 2;
		}
		delete res;
	}

	// Files done: those passed over by the filters and those hashed, not those merely queued.
	progress = fraction(next_index - (scan.in - scan.out), sim_info.files.size());
	if (next_index >= count && scan.in == scan.out) {
		s_scan.reset();
		return 1;
	}
	return 0;
}

int checksum_get_error(std::string& path)
{
	path = checksum_err_msg;
	return checksum_err_num;
}

void checksum_directory_kill()
{
	if (!s_scan)
		return;
	scan_run& scan = *s_scan;
	scan.reader.cancel();
	while (scan.out < scan.in) {
		ins_checksum_result* res = nullptr;
		scan.result_fifo.read(res, -1);
		++scan.out;
		log_err(res->err);
		delete res;
	}
	s_scan.reset();
}

bool checksum_directory_running() { return s_scan != nullptr; }
