#pragma once
// The install step: starts the install driver, polls it once per frame and shows progress,
// the time left and one line per download server; asks for discs, puts fatal errors to the
// user, and on success records the usage-data consent in a new installation.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Installer-f/wizard/wizard_func.h"
#include "engine/driver/install_driver.h"
#include "core/base/errors/err_code.h"
#include "core/shell/text/translate.h"

struct dl_stats;
struct install_progress;
struct sim_info_struct;

enum ins_install_type { ins_install_new = 0, ins_install_update = 1, ins_install_scenery = 2 };

// The texts most flows share are the defaults; a flow sets only what differs.
struct any_run_install_msgs {
	std::string cancel_question;                                     // 0
	std::string cancel_label = tr("Cancel");                         // 1
	std::string cancel_detail;                                       // 2
	std::string continue_label = tr("Continue");                     // 3
	std::string continue_detail = tr("the installation process.");  // 4
	std::string title;                                               // 5
	std::string disc_title;                                          // 6 while waiting for a disc
	std::string error_lead_in = tr("An error occurred during installation:");  // 7
	std::string error_options = tr("You can continue with the installation and attempt to repair the damaged files "
	                               "later, or you can cancel the installation.");  // 8
	std::string error_stop_label = tr("Cancel");           // 9
	std::string error_stop_detail = tr("the install.");    // 10
	std::string error_continue_label = tr("Continue");     // 11
	std::string error_continue_detail = tr("the install.");  // 12
};

#define INS_ANALYTICS_PREF_FOLDER "Output/preferences/"
#define INS_ANALYTICS_PREF_FILE "Skyvane Analytics.prf"

class any_run_install : public wizard_func {
public:
	any_run_install(wizard_collection* owner, int new_installation, const any_run_install_msgs& msgs,
	                ins_install_type install_type);

	wizard_func* go(wizard_screen& screen) override;
	wizard_func* open() override;
	void close() override;
	bool check_can_close(ins_btn_type cause) override;
	wizard_offer offer() override
	{
		return {.kind = wiz_offers_install, .waiting_for_disc = &waiting_for_disc, .net_silent_seconds = &net_silent_seconds};
	}
	void dump_stats(bool complete);
	// "Check Again" on the disc prompt, "Try Again" while no download server delivers, else
	// "Pause" or "Resume" while downloads are owed: what the last frame's button said.
	void act() override;

	int fatal_errors = 0;
	int wanted_file = 0;
	int current_file = 0;
	int running = 0;
	int waiting_for_disc = 0;
	double disc_looked_at = -1;  // application clock of the last look for the wanted disc
	bool look_now = false;       // the person asked to look for the disc again
	enum class button { none, check_again, try_again, pause, resume };
	button shown_button = button::none;  // the step's own button in the last frame
	float net_silent_seconds = -1;  // no server has delivered a byte for this long; -1 nothing owed
	int new_installation;
	// What the last run of this step blamed on its mirrors, taken when the run ended; the final
	// step names them.
	std::vector<mirror_blame> blamed_mirrors;
	any_run_install_msgs msgs;
	ins_install_type install_type;
};

// What the install screen says of one download server.
enum class server_shown {
	contacting,  // a request is under way, no byte yet
	sending,     // bytes arrive (kb_per_sec)
	idle,        // nothing left for it to do
	refused,     // got too many files wrong: not asked again in this run
	failing      // resting after errors, or no byte for k_quiet_shown_failing_s
};
struct server_line {
	std::string name;
	server_shown state = server_shown::contacting;
	float kb_per_sec = 0;
	float next_try_seconds = -1;  // failing while resting: until it asks again
};

// While every server fails: what failed, and the seconds until the first of them asks again
// (negative when none rests).
struct run_install_outage {
	std::string what_failed;
	float next_try_seconds = -1;
};

// True when there are servers and every one of them fails.
bool every_server_failing(const std::vector<server_line>& servers);
// The install screen's message: the time left (once seconds_receiving reaches k_time_left_after_s)
// from the rates of the servers that send, then one line per server; kilobytes done and in all.
constexpr float k_time_left_after_s = 3.0f;
std::string run_install_message(const std::vector<server_line>& servers, float kb_done, float kb_total,
                                float seconds_receiving, const run_install_outage& outage = {});
// The outage the driver's progress shows: the run's last download error, or the cause of a rest.
run_install_outage run_install_outage_of(const install_progress& p, const std::string& last_error);

// The server lines of the driver's progress. A server resting after errors, or one whose transfer
// has waited this long for a byte, shows as failing. Display only: the engine's own stall rule
// decides when the request goes elsewhere.
constexpr float k_quiet_shown_failing_s = 5.0f;
std::vector<server_line> shown_servers(const install_progress& p);

// "%1:rate% kilobyte/second" or "... kilobytes/second" with the whole number.
std::string rate_str(float kilobytes_per_second);
// The install-error question; true when the user chose to stop.
bool UTIL_cancel_install(const std::string& lead_in, const std::string& options, const std::string& stop_label,
                         const std::string& stop_detail, const std::string& continue_label,
                         const std::string& continue_detail);

// Writes the consent file of a new installation into folder (ending with "/"): "_send_analytics "
// + (send_analytics + 1), and "_proxy_host " + host when there is one. 0 or the error.
err_code_t write_analytics_pref(const std::string& folder, int send_analytics, const std::string& proxy_host);
// The consent that file keeps in folder: 1 accepted, 0 declined, -1 no file or no readable line.
int read_analytics_pref(const std::string& folder);

// Every run's end goes to usage analytics through this (installed by the analytics recorder).
typedef std::function<void(const dl_stats& stats, const sim_info_struct& info, bool complete, int fatal_errors,
                           ins_install_type type)>
    finished_download_fn;
void set_finished_download_reporter(finished_download_fn fn);
