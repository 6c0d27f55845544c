#pragma once
// "HDD Writer": puts verified files into the installation folder with their modes and dates,
// makes symbolic links, and records in the model that the local copy now matches. Every file is
// replaced atomically and never through a link (ins_atomic_write.h). One thread per processor:
// with many small files the work is the file system's (creating and renaming entries), and two
// downloads never hold the same path, so their writes run side by side.
#include <string>
#include "engine/pipeline/UTL_fifo_processor.h"
#include "engine/stages/ins_atomic_write.h"
#include "engine/pipeline/ins_memory_gate.h"
#include "engine/pipeline/ins_records.h"

class ins_hd_writer final : public UTL_fifo_processor<ins_decoded_file*, ins_file_result*> {
public:
	// dest: the installation folder. gate: given back what each download held once its files are
	// written (none: nothing).
	ins_hd_writer(UTL_atomic_fifo<ins_decoded_file*>* in, UTL_atomic_fifo<ins_file_result*>* out, std::string dest,
	              ins_memory_gate* gate = nullptr);
	~ins_hd_writer() override;
	float process(ins_decoded_file* const& in, ins_file_result*& out) override;

private:
	const std::string dest_;
	ins_memory_gate* gate_;
};

int writer_thread_count();  // logical processors, at least 1, at most 4

// One decoded download into the installation folder dest. Takes and deletes in. Entries that carry an error
// are not written; their error is reported as it came.
ins_file_result* write_decoded_files(ins_decoded_file* in, const std::string& dest);

// The entry's date (full year, month 0-11) read as local time.
time_t decoded_file_time(const one_decoded_file& f);
