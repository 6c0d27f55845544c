#pragma once
// The two stages of the folder scan: threads that read and hash local files, each file whole on
// one thread, and threads that write the checksums into the model.
#include <atomic>
#include <string>
#include "engine/pipeline/UTL_fifo_processor.h"
#include "engine/pipeline/ins_records.h"

// "Checksum Reader", one thread per logical processor (1 to 8): reads and hashes the installation
// folder dest + the file's path (a link: its target text) and checks that its owner may write it.
class ins_checksum_reader final : public UTL_fifo_processor<ins_checksum_req*, ins_checksum_data*> {
public:
	ins_checksum_reader(UTL_atomic_fifo<ins_checksum_req*>* in, UTL_atomic_fifo<ins_checksum_data*>* out,
	                    std::string dest);
	~ins_checksum_reader() override;
	float process(ins_checksum_req* const& req, ins_checksum_data*& out) override;
	// Requests still queued are answered at once with the cancelled code, without reading; a file
	// being read is given up at its next block, with the same code.
	void cancel();

private:
	const std::string dest_;
	std::atomic<bool> cancelled_{false};
};

// "Checksum calc", one thread per logical processor (1 to 8): writes sig_have and local_ok
// of the file's current version from the reader's checksum.
class ins_checksum_calc final : public UTL_fifo_processor<ins_checksum_data*, ins_checksum_result*> {
public:
	ins_checksum_calc(UTL_atomic_fifo<ins_checksum_data*>* in, UTL_atomic_fifo<ins_checksum_result*>* out);
	~ins_checksum_calc() override;
	float process(ins_checksum_data* const& data, ins_checksum_result*& out) override;
};

int checksum_calc_thread_count();  // logical processors, at least 1, at most 8
