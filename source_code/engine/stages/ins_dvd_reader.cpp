/*
 * Turns each disc request into a download record on one thread. A cancelled request gets the
 * cancelled code. A file at or above the spool threshold is opened in place for block reads, and a
 * smaller one is read whole. The slots always move to the record and the request is deleted.
 */
#include "engine/stages/ins_dvd_reader.h"

#include <sys/stat.h>
#include <utility>

#include "core/base/files/file_uncached.h"

ins_encoded_file* read_disc_file(ins_req_file* in, bool cancelled)
{
	auto* out = new ins_encoded_file;
	struct stat st;
	if (cancelled) {
		INS_ERR_SET(out->err, err_cancelled, in->url, ins_stage_dvd);
	} else if (stat(in->url.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) >= ins_spool_threshold.load()) {
		// Read in place, block by block, by the decompressor.
		if (err_code_t e = ins_spool::open_existing(in->url, out->spool))
			INS_ERR_SET(out->err, e, in->url, ins_stage_dvd);
		else
			out->source = in->url;
	} else if (err_code_t e = FILE_disk_to_buffer_uncached(in->url, out->data)) {
		INS_ERR_SET(out->err, e, in->url, ins_stage_dvd);
		// No partial read is handed on with the error.
		out->data.clear();
	} else {
		out->source = in->url;
	}
	// Done on every path, so each slot still gets its entry downstream.
	out->slots = std::move(in->slots);
	delete in;
	return out;
}

ins_dvd_reader::ins_dvd_reader(UTL_atomic_fifo<ins_req_file*>* in, UTL_atomic_fifo<ins_encoded_file*>* out)
    : UTL_fifo_processor(1, in, out, nullptr, "DVD Read")
{
	start();
}

ins_dvd_reader::~ins_dvd_reader() { stop(); }

void ins_dvd_reader::cancel() { cancel_.store(1); }

float ins_dvd_reader::process(ins_req_file* const& in, ins_encoded_file*& out)
{
	out = read_disc_file(in, cancel_.load() != 0);
	return 0;
}
