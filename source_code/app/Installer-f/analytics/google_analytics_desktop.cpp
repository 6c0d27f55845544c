/*
 * Builds usage-data hits as form-encoded strings and sends them one at a time from a queue.
 * start_session and schedule_post_request start each hit with get_payload_boilerplate, add the
 * custom dimensions through the subclass's append_custom_dimensions_to_url, and pass the text to
 * queue_hit, which starts a transfer only when none is in flight. The transfer's thread calls
 * request_complete, which moves the atomic completion flag from idle to queued and queues the
 * client on the run loop. do_runloop_work then drops the head hit, resets the flag and sends the
 * next. stop_sending sets the flag to stopped, and after that nothing is queued or sent.
 */
#include "app/Installer-f/analytics/google_analytics_desktop.h"

#include <cstdio>

#include "app/Installer-f/analytics/analytics_env.h"
#include "engine/product/vendor_hosts.h"
#include "core/shell/settings/lang_setting.h"
#include "core/base/log/log.h"
#include "core/shell/text/translate.h"

// Shared by every client, so the constructor of the most recent client decides it for all of them.
bool google_analytics_desktop::s_debug = false;

// Parallel to ga_custom_dimension_id: the name at index i goes out as cd plus the id at index i.
// For example, "Platform" at index 13 is sent as cd16. Ids 14 and 15 are not used.
const char* const ga_custom_dimension_name[] = {
    "File Count",        "Chunk Count",  "Total MB",  "DL Time",   "DL Rate",      "DL Rate Deviation",
    "Retry Count",       "Product Type", "DL Source", "Screen",    "DL Complete?", "Fatal Error Count",
    "Installation Type", "Platform",     "CPU Class", "GPU Class", "RAM Class",
};
const int ga_custom_dimension_id[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19};
// Taken from the id table. The static_assert below stops the build if the two tables differ in
// length.
const int ga_custom_dimension_count = sizeof ga_custom_dimension_id / sizeof ga_custom_dimension_id[0];
static_assert(sizeof ga_custom_dimension_name / sizeof ga_custom_dimension_name[0] ==
              sizeof ga_custom_dimension_id / sizeof ga_custom_dimension_id[0]);

namespace {

// The collector answers with a few bytes; anything long is not a collector.
UTL_http_limits collector_limits()
{
	UTL_http_limits l;
	l.max_bytes = 64 * 1024;
	return l;
}

}  // namespace

// Every hit built from an event_data carries the platform dimension unless a later set replaces
// it.
event_data::event_data() { values["Platform"] = ga_platform_name(); }

std::string ga_encode(const std::string& text)
{
	static const char hex[] = "0123456789ABCDEF";
	std::string out;
	out.reserve(text.size());
	for (unsigned char c : text) {
		// Bytes 0x80 and above pass through unchanged here. For example, "a&b=1" becomes
		// "a%26b%3D1" before UTL_http_encode_url runs on the result.
		if (c < 0x20 || c == 0x7F || c == '%' || c == '&' || c == '+' || c == '=' || c == '#') {
			out += '%';
			// High nibble, then low nibble: '&' (0x26) gives "%26".
			out += hex[c >> 4];
			out += hex[c & 15];
		} else {
			out += static_cast<char>(c);
		}
	}
	UTL_http_encode_url(out);
	return out;
}

google_analytics_desktop::google_analytics_desktop(const std::string& id, bool debug) : tracking_id(id)
{
	s_debug = debug;
}

google_analytics_desktop::~google_analytics_desktop()
{
	// The queued state means the run loop may still call do_runloop_work on this object, so the
	// destructor logs it before cancelling.
	if (completion.load() == completion_queued)
		skyvane_log_write(log_error, "NET", "Usage-data client destroyed while the run loop still holds it");
	stop_sending();
}

void google_analytics_desktop::stop_sending()
{
	// Closes the flag first, so a transfer that ends while it is cancelled queues nothing.
	int expected = completion_idle;
	// Idle goes straight to stopped. Queued is overwritten with stopped below, so the pending
	// run-loop visit returns at once. Stopped stays stopped.
	completion.compare_exchange_strong(expected, completion_stopped);
	if (expected == completion_queued)
		completion.store(completion_stopped);  // the run loop's visit will find nothing to do
	// The transfer holds a pointer to the head hit, so it is deleted before the queue is cleared.
	delete transfer;
	transfer = nullptr;
	hit_queue.clear();
}

void google_analytics_desktop::request_complete()
{
	int expected = completion_idle;
	// Only a completion that finds the flag idle queues the client. If stop_sending has already
	// set stopped, the exchange fails and the run loop is not touched.
	if (completion.compare_exchange_strong(expected, completion_queued))
		UTL_runloop_queue(this);
}

void google_analytics_desktop::do_runloop_work()
{
	// Set by stop_sending after this visit was queued. The transfer was already deleted there.
	if (completion.load() == completion_stopped)
		return;
	if (s_debug && transfer)
		std::printf("google_analytics_desktop: hit %s (0x%08X)\n", transfer->is_ok() ? "sent" : "failed",
		            static_cast<unsigned>(transfer->get_error()));
	// The head is the hit that just finished. It leaves even when it failed, so no hit is retried.
	if (!hit_queue.empty())
		hit_queue.pop_front();
	delete transfer;
	transfer = nullptr;
	// Reset before the next send, so that transfer's completion can queue the client again.
	completion.store(completion_idle);
	attempt_post_request_send();
}

void google_analytics_desktop::attempt_post_request_send()
{
	// One transfer at a time. A call made while one is in flight does nothing, and do_runloop_work
	// calls again when that transfer ends.
	if (transfer || hit_queue.empty() || completion.load() == completion_stopped)
		return;
	const std::string url = "http://" + vendor_analytics_host() + "/collect";
	// The body is the head hit itself, passed by address. It stays in the list until
	// do_runloop_work pops it.
	transfer =
	    new UTL_http_get_file(url, &hit_queue.front(), "application/x-www-form-urlencoded", this, collector_limits());
}

void google_analytics_desktop::queue_hit(const std::string& payload)
{
	if (completion.load() == completion_stopped)
		return;
	if (s_debug)
		std::printf("google_analytics_desktop: queued %s\n", payload.c_str());
	hit_queue.push_back(payload);
	attempt_post_request_send();
}

std::string google_analytics_desktop::get_payload_boilerplate() const
{
	int vw, vh, sw, sh;
	ga_window_size(vw, vh);
	ga_monitor_size(sw, sh);
	char sizes[64];
	std::snprintf(sizes, sizeof sizes, "&vp=%dx%d", vw, vh);
	// app_name and app_version stay empty until start_session sets them. A 1280x720 window adds
	// "&vp=1280x720".
	std::string p = "v=1&tid=" + tracking_id + "&an=" + app_name + "&av=" + app_version + sizes;
	p += std::string("&ul=") + UTL_get_iso_639_language_code(UTL_get_lang_index());
	std::snprintf(sizes, sizeof sizes, "&sr=%dx%d", sw, sh);
	p += sizes;
	const std::string cid = ga_client_id();
	// No cid field is added when this computer has no client identifier.
	if (!cid.empty())
		p += "&cid=" + cid;
	return p;
}

void google_analytics_desktop::start_session(const std::string& name, const std::string& version,
                                             const ga_params& parameters)
{
	app_name = name;
	app_version = version;
	// The name and version are stored first so the boilerplate carries them. Unlike
	// schedule_post_request, this hit is queued even without a client identifier.
	std::string p = get_payload_boilerplate() + "&t=event&sc=start&ni=1&ec=Session_Control&ea=Start_Session";
	append_custom_dimensions_to_url(parameters, p);
	queue_hit(p);
}

void google_analytics_desktop::log_event(const std::string& category, const ga_params& parameters)
{
	// An empty action becomes "app_action", an empty label becomes the encoded category, and
	// timing 0 adds no utt field.
	schedule_post_request("event", category, parameters, "", "", 0);
}

void google_analytics_desktop::schedule_post_request(const std::string& hit_type, const std::string& category,
                                                     const ga_params& parameters, const std::string& label,
                                                     const std::string& action, int timing)
{
	const std::string cat = ga_encode(category);
	const std::string act = action.empty() ? std::string("app_action") : ga_encode(action);
	const std::string lab = label.empty() ? cat : ga_encode(label);
	std::string p = get_payload_boilerplate() + "&t=" + hit_type + "&ea=" + act + "&ec=" + cat + "&el=" + lab;
	if (timing > 0)
		p += "&utt=" + std::to_string(timing);  // the protocol's user-timing milliseconds
	append_custom_dimensions_to_url(parameters, p);
	// Events are only worth anything when they can be told apart by computer.
	if (ga_client_id().empty())
		return;
	queue_hit(p);
}

void google_analytics_desktop_ins::append_custom_dimensions_to_url(const ga_params& parameters, std::string& payload)
{
	// Walks the table, not the map, so dimensions go out in table order and names missing from the
	// table are dropped. Empty values are skipped, such as the empty label for an unknown source.
	for (int i = 0; i < ga_custom_dimension_count; ++i) {
		auto it = parameters.find(ga_custom_dimension_name[i]);
		if (it == parameters.end() || it->second.empty())
			continue;
		payload += "&cd" + std::to_string(ga_custom_dimension_id[i]) + "=" + ga_encode(it->second);
	}
}
