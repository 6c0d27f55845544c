#include "app/Installer-f/flows/steps/download_directory.h"

#include <algorithm>

#include "engine/plan/install_plan.h"
#include "app/Installer-f/shell/installer_globals.h"
#include "core/base/files/temp_folder.h"
#include "core/base/files/zip/zip_err.h"
#include "engine/disc/dvd_locate.h"
#include "core/base/files/xmap_class.h"
#include "engine/readers/manifest_reader.h"
#include "engine/readers/release_signature.h"
#include "engine/readers/server_list_reader.h"
#include "engine/product/vendor_hosts.h"
#include "core/shell/shell/app_clock.h"
#include "core/base/log/log.h"
#include "core/shell/settings/stg.h"

measured_transfer s_manifest_transfer;

namespace {
err_code_t read_error(int result) { return (static_cast<uint32_t>(result) & 0x0FFFFFFFu) | 0x80000000u; }

// In this process's own folder inside temp_path: two runs at once (a timer's and a person's)
// must not overwrite each other's server list or file list.
std::string fetched_file_path(const char* name)
{
	const std::string folder = temp_folder_of_process(temp_path);
	return (folder.empty() ? temp_path : folder) + name;  // the failure is logged
}

float clamp_percent(int p) { return static_cast<float>(std::clamp(p, 0, 100)); }

UTL_http_get_file* new_sig_transfer(const std::string& url)
{
	UTL_http_limits limits;
	limits.max_bytes = release_sig_max_answer;
	return new UTL_http_get_file(url, std::string(), 0, nullptr, limits);
}

// The finished transfer's answer; deletes it.
release_sig_answer take_sig_answer(UTL_http_get_file*& transfer)
{
	release_sig_answer a;
	a.ok = transfer->is_ok();
	a.error = transfer->get_error();
	if (a.ok) {
		std::vector<char> body;
		transfer->swap_data(body);
		a.body.assign(body.begin(), body.end());
	}
	delete transfer;
	transfer = nullptr;
	return a;
}

// A network's login page answers every address, the signature's too. An answer that is no file
// of ours at all is reported as that, so the advice to check the connection still fits it.
err_code_t refusal_or_not_a_list(err_code_t refusal, const std::string& path, const char* keyword)
{
	if (refusal != err_make(err_dom_read, ins_read_bad_signature))
		return refusal;
	static const int k_versions[] = {1100, 0};
	xmap_class m(path);
	xmap_header why = xmap_header_ok;
	if (m.is_open() && m.check_file(xmap_kind_text, k_versions, keyword, nullptr, &why) == 0 &&
	    why == xmap_header_not_ours)
		return read_error(ins_read_not_a_list);
	return refusal;
}
}  // namespace

download_directory::~download_directory()
{
	delete server_list_transfer;
	delete manifest_transfer;
	delete server_list_sig_transfer;
	delete manifest_sig_transfer;
}

float download_directory::percent() const
{
	if (state == dld_server_list && server_list_transfer)
		return 0.25f * clamp_percent(server_list_transfer->get_progress());
	if (state == dld_manifest && manifest_transfer)
		return 25.0f + 0.75f * clamp_percent(manifest_transfer->get_progress());
	return 0;
}

void download_directory::do_work()
{
	switch (state) {
	case dld_start:
		server_list_transfer =
		    new UTL_http_get_file(vendor_server_list_url(), fetched_file_path(DLD_SERVER_LIST_FILE), 0, nullptr);
		server_list_sig_transfer = new_sig_transfer(vendor_server_list_url() + RELEASE_SIG_SUFFIX);
		state = dld_server_list;
		break;

	case dld_server_list:
		if (server_list_transfer->is_done() && server_list_sig_transfer->is_done())
			server_list_arrived();
		break;

	case dld_manifest:
		if (manifest_transfer->is_done() && manifest_sig_transfer->is_done())
			manifest_arrived();
		break;

	default: break;
	}
}

void download_directory::server_list_arrived()
{
	const bool ok = server_list_transfer->is_ok();
	const err_code_t transfer_error = server_list_transfer->get_error();
	delete server_list_transfer;
	server_list_transfer = nullptr;
	const release_sig_answer sig = take_sig_answer(server_list_sig_transfer);
	if (!ok) {
		error = transfer_error;
		error_server = vendor_lookup_host();
		state = dld_failed;
		return;
	}
	const std::string path = fetched_file_path(DLD_SERVER_LIST_FILE);
	const std::string host = vendor_lookup_host();
	bool verified = false;
	if (const err_code_t refused = release_sig_check_file("server list", host, path, std::string(), sig, &verified)) {
		error = refusal_or_not_a_list(refused, path, "SERVERS");
		if (release_sig_is_refusal(error))
			error_text = "the server list from " + host + " is not signed by the vendor";
		state = dld_failed;
		return;
	}
	const int r = UTL_read_server_list(path, server_list);
	if (r == ins_read_new_format) {
		state = dld_new_format;
		return;
	}
	if (r != 0) {
		error = read_error(r);
		state = dld_failed;
		return;
	}
	if (const err_code_t old = release_sig_check_final_version(server_list.final_version, verified)) {
		error = old;
		error_text = "the server list from " + host + " names an older release than one this computer already has";
		state = dld_failed;
		return;
	}
	sim_info.clear();
	sim_info.version = -1;  // being filled until the manifest reader sets it
	sim_info.install_name = beta ? server_list.beta_name : full ? server_list.full_name : server_list.final_name;
	// A server list without the chosen mirror would leave nothing to ask; fail instead of
	// reading past the list.
	if (stg.server_index < 0 || stg.server_index >= static_cast<int>(server_list.servers.size())) {
		skyvane_log_write(log_error, "NET", "The server list has no mirror number %d (it lists %d).", stg.server_index,
		                  static_cast<int>(server_list.servers.size()));
		error = err_make(err_dom_ins, ins_err_no_server);
		state = dld_failed;
		return;
	}
	ask_mirror(stg.server_index);
}

void download_directory::manifest_arrived()
{
	const bool ok = manifest_transfer->is_ok();
	const err_code_t transfer_error = manifest_transfer->get_error();
	const measured_transfer measured{static_cast<double>(manifest_transfer->get_body_bytes()),
	                                 static_cast<double>(manifest_transfer->get_seconds())};
	delete manifest_transfer;
	manifest_transfer = nullptr;
	const release_sig_answer sig = take_sig_answer(manifest_sig_transfer);
	if (!ok) {
		// An archive without the manifest is an answer, only not a file list.
		mirror_failed(transfer_error == zip_err_member_missing ? read_error(ins_read_not_a_list) : transfer_error,
		              false);
		return;
	}
	const std::string path = fetched_file_path(INS_DIRECTORY_FILE);
	const std::string& mirror_name = server_list.servers[mirror].name;
	bool verified = false;
	if (const err_code_t refused =
	        release_sig_check_file("file list", mirror_name + " (" + server_list.servers[mirror].host + ")", path,
	                               release_sig_manifest_prefix(sim_info.install_name), sig, &verified)) {
		const err_code_t err = refusal_or_not_a_list(refused, path, "INSTALLER");
		mirror_failed(err, false,
		              release_sig_is_refusal(err) ? "the file list from " + mirror_name + " is not signed by the vendor"
		                                          : std::string());
		return;
	}
	const int r = UTL_read_directory(path, sim_info, full ? ins_src_net_full : ins_src_net);
	if (r == ins_read_new_format) {
		mirror_failed(0, true);
	} else if (r != 0) {
		mirror_failed(read_error(r), false);
	} else {
		if (full)
			s_manifest_transfer = measured;
		stg.server_index = mirror;
		state = dld_done;
		current_disk = -1;
		if (full)
			init_directory();
	}
}

void download_directory::ask_mirror(int index)
{
	mirror = index;
	const UTL_server_info& server = server_list.servers[index];
	skyvane_log_write(log_info, "NET", "Asking mirror %s (%s) for the manifest.", server.name.c_str(),
	                  server.host.c_str());
	manifest_transfer = new UTL_http_get_file(mirror_manifest_url(server, sim_info.install_name),
	                                          fetched_file_path(INS_DIRECTORY_FILE), 1, nullptr);
	manifest_sig_transfer = new_sig_transfer(mirror_manifest_sig_url(server, sim_info.install_name));
	start_time = xtim.real_time;
	state = dld_manifest;
}

constexpr int k_manifest_rounds = 3;

// A mirror that gave no readable manifest: the next one in turn (wrapping), and once every
// mirror was asked, what the first one answered.
void download_directory::mirror_failed(err_code_t err, bool new_format, const std::string& text)
{
	const int count = static_cast<int>(server_list.servers.size());
	skyvane_log_write(log_warn, "NET", "Mirror %s gave no usable manifest: %s",
	                  server_list.servers[mirror].name.c_str(),
	                  new_format     ? "its format is newer than this installer's"
	                  : text.empty() ? error_str(err).c_str()
	                                 : text.c_str());
	if (mirrors_asked_++ == 0) {
		first_error_ = err;
		first_error_text_ = text;
		first_error_server_ = server_list.servers[mirror].name;
		first_new_format_ = new_format;
	}
	// A cut or reset line says nothing of the mirror's file list: every mirror gets three tries
	// then, so one flaky line does not end the update before it starts.
	line_failed_ |= UTL_http_is_error_bad_net(err) || UTL_http_is_error_try_later(err);
	if (mirrors_asked_ < count * (line_failed_ ? k_manifest_rounds : 1)) {
		sim_info.version = -1;  // being filled again
		ask_mirror((mirror + 1) % count);
		return;
	}
	if (first_new_format_) {
		state = dld_new_format;
	} else {
		error = first_error_;
		error_text = first_error_text_;
		error_server = first_error_server_;
		state = dld_failed;
	}
}
