#pragma once
// The network fetch job of the network step: the server list from the lookup host, then the
// zipped manifest, unzipped on arrival; both are parsed into server_list and sim_info. The
// manifest is asked of the mirror at stg.server_index first, then of the others in turn, so
// that one mirror that is down does not stop the run. Each file's signature is fetched beside it
// and checked before the file is read (release_signature.h); a mirror whose manifest is refused
// for its signature is passed over like one that is down. One state per do_work() call, polled
// once per frame.
#include <string>

#include "app/Installer-f/flows/steps/disk_space.h"
#include "core/sockets/UTL_http.h"
#include "core/base/errors/err_code.h"

enum download_directory_state {
	dld_start = 0,
	dld_server_list = 1,
	dld_manifest = 3,
	dld_done = 4,
	dld_failed = 5,
	dld_new_format = 6  // the server list or manifest is newer than this installer
};

// How the manifest of a full release came in, the last time one did (disk_space.h judges it).
extern measured_transfer s_manifest_transfer;

// The server list's name in this run's own folder inside temp_path (the manifest is INS_DIRECTORY_FILE).
#define DLD_SERVER_LIST_FILE "server_list_10.txt"

class download_directory {
public:
	download_directory(bool demo, bool full, bool beta) : demo(demo), full(full), beta(beta) {}
	~download_directory();  // cancels a running transfer
	download_directory(const download_directory&) = delete;
	download_directory& operator=(const download_directory&) = delete;

	void do_work();
	// 0..100: the server list is the first quarter, the manifest the rest.
	float percent() const;

	double start_time = 0;  // application clock when the manifest was requested
	UTL_http_get_file* server_list_transfer = nullptr;
	UTL_http_get_file* manifest_transfer = nullptr;
	UTL_http_get_file* server_list_sig_transfer = nullptr;  // the ".sig" beside each file
	UTL_http_get_file* manifest_sig_transfer = nullptr;
	int state = dld_start;
	err_code_t error = 0;
	std::string error_text;  // what the final step reports; error_str(error) when empty
	std::string error_server;  // the server whose answer was the error: the lookup host or a mirror
	bool demo;
	bool full;
	bool beta;
	int mirror = -1;  // index in server_list of the mirror asked for the manifest now

private:
	void ask_mirror(int index);
	void mirror_failed(err_code_t err, bool new_format, const std::string& text = std::string());
	void server_list_arrived();
	void manifest_arrived();

	int mirrors_asked_ = 0;
	bool line_failed_ = false;  // a mirror's line failed (not its answer): worth asking each once more
	err_code_t first_error_ = 0;  // what the first mirror asked answered; reported when all fail
	std::string first_error_text_;
	std::string first_error_server_;
	bool first_new_format_ = false;
};
