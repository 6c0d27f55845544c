/*
 * Runs one HTTP transfer per object on a thread of its own. The constructor records the request
 * and the proxy. start() prepares the URL and the done semaphore, then launches run(). run()
 * drives libcurl, with on_write collecting the body and on_progress enforcing cancellation, stall
 * time and the size cap. At the end, run() stores the rate figures, settles the state through
 * finish(), raises done_sem and calls the subscriber. The destructor sets cancel, which
 * on_progress turns into an abort, and then joins the thread.
 */
#include "core/sockets/UTL_http.h"

#include <chrono>
#include <curl/curl.h>

#include "core/base/files/file_uncached.h"
#include "core/base/files/paths.h"
#include "core/base/files/zip/zip_extract.h"
#include "core/base/log/log.h"
#include "core/shell/settings/proxy_setting.h"
#include "core/shell/settings/stg.h"
#include "core/sockets/UTL_http_internal.h"
#include "core/sockets/UTL_http_safety.h"

namespace {

// Uses the steady clock, so changes to the wall clock do not affect the stall check or the rate.
int64_t now_usec()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

UTL_http_get_file::UTL_http_get_file(const std::string& u, const std::string& dest, int unz, UTL_http_subscriber* sub,
                                     const UTL_http_limits& lim)
    : dest_path(dest), url(u), unzip(unz), subscriber(sub), limits(lim)
{
	// The proxy is read on the constructing thread, so the transfer uses the setting as it was
	// when the object was made.
	UTL_get_proxy_host(proxy);
	start();
}

// A null post body becomes empty, and run() sends a GET whenever the body is empty.
UTL_http_get_file::UTL_http_get_file(const std::string& u, const std::string* body, UTL_http_subscriber* sub,
                                     const UTL_http_limits& lim)
    : url(u), post_body(body ? *body : std::string()), subscriber(sub), limits(lim)
{
	UTL_get_proxy_host(proxy);
	start();
}

UTL_http_get_file::UTL_http_get_file(const std::string& u, const std::string* body, const std::string& type,
                                     UTL_http_subscriber* sub, const UTL_http_limits& lim)
    : url(u), post_body(body ? *body : std::string()), post_content_type(type), subscriber(sub), limits(lim)
{
	UTL_get_proxy_host(proxy);
	start();
}

void UTL_http_get_file::start()
{
	UTL_http_global_setup();
	// The URL is encoded and dest_path made full before the thread starts, so run() only ever sees
	// the final values.
	UTL_http_encode_url(url);
	if (!dest_path.empty())
		set_path_to_full(dest_path);
	// The semaphore starts at 0, and run() raises it exactly once, at its end.
	UTL_semaphore_create(&done_sem, 0);
	UTL_thread_create(&UTL_http_get_file::thread_main, this, &thread, &thread_id1, &thread_id2);
}

UTL_http_get_file::~UTL_http_get_file()
{
	// The cancel flag takes effect only at on_progress's next call, so the join waits until then
	// or until the transfer ends.
	cancel.store(1);
	UTL_thread_join(thread);
	UTL_semaphore_destroy(done_sem);
}

int UTL_http_get_file::block_until_done(int ms)
{
	// Takes the single count to learn that the transfer is done, then puts it back at once, so
	// every later wait also succeeds.
	if (!UTL_semaphore_dec(done_sem, ms))
		return 0;
	UTL_semaphore_inc(done_sem);
	return 1;
}

void UTL_http_get_file::swap_data(std::vector<char>& other) { data.swap(other); }

void* UTL_http_get_file::thread_main(void* self)
{
	static_cast<UTL_http_get_file*>(self)->run();
	return nullptr;
}

size_t UTL_http_get_file::on_write(char* p, size_t size, size_t n, void* self_v)
{
	UTL_http_get_file* self = static_cast<UTL_http_get_file*>(self_v);
	// The cap covers the bytes kept so far plus this chunk: with 64 MiB allowed, 10 KiB short of
	// that already kept, a 16 KiB chunk is refused. over_limit lets run() report the abort as a
	// corrupt body.
	size_t bytes = size * n;
	if (self->data.size() + bytes > self->limits.max_bytes) {
		self->over_limit = true;
		return 0;  // libcurl aborts the transfer
	}
	self->data.insert(self->data.end(), p, p + bytes);
	// A write resets the stall timer, just as a rising received count does in on_progress.
	self->last_data_time = now_usec();
	return bytes;
}

int UTL_http_get_file::on_progress(void* self_v, int64_t total, int64_t received, int64_t, int64_t)
{
	UTL_http_get_file* self = static_cast<UTL_http_get_file*>(self_v);
	// A non-zero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK; cancel, a stall and an
	// announced size over the cap all end this way.
	if (self->cancel.load())
		return 1;
	int64_t now = now_usec();
	// The stall clock runs from the last rise in received bytes or the last write; with stall_ms
	// at 30000, 30 s without either aborts.
	if (static_cast<double>(received) > self->last_received) {
		self->last_received = static_cast<double>(received);
		self->last_data_time = now;
	} else if (now - self->last_data_time > static_cast<int64_t>(self->limits.stall_ms) * 1000) {
		self->stalled = true;
		return 1;
	}
	if (total > 0) {
		// The announced size is the server's claim: never reserve past the cap.
		if (static_cast<uint64_t>(total) > self->limits.max_bytes) {
			self->over_limit = true;
			return 1;
		}
		// Reserves up to the announced size, which the check above keeps within max_bytes.
		if (self->data.capacity() < static_cast<size_t>(total))
			self->data.reserve(static_cast<size_t>(total));
		// For example, 250 of 1000 bytes gives 25; while total is 0 or unknown, progress stays at
		// -1.
		self->progress.store(static_cast<int>(received * 100 / total));
	}
	return 0;
}

void UTL_http_get_file::finish(int final_state, err_code_t code)
{
	error.store(code);
	int32_t running = 0;
	// Only the first call moves state away from 0, but error is stored on every call.
	state.compare_exchange_strong(running, final_state);
}

void UTL_http_get_file::run()
{
	int64_t start_time = now_usec();
	last_data_time = start_time;
	CURL* h = curl_easy_init();
	curl_slist* headers = nullptr;
	if (!h) {
		skyvane_log_write(log_error, "NET", "Could not create a transfer for URL %s", url.c_str());
		finish(2, err_make(err_dom_ins, ins_err_net_alloc));
	} else {
		curl_easy_setopt(h, CURLOPT_VERBOSE, UTL_http_verbose() ? 1L : 0L);
		curl_easy_setopt(h, CURLOPT_URL, url.c_str());
		UTL_http_set_safe_options(h, static_cast<long>(limits.connect_timeout_s), proxy);
		curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &UTL_http_get_file::on_write);
		curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
		curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &UTL_http_get_file::on_progress);
		curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
		curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

		std::string agent = UTL_http_user_agent(stg.get_beta);
		curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());

		if (!post_body.empty()) {
			curl_easy_setopt(h, CURLOPT_POSTFIELDS, post_body.c_str());
			curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body.size()));
			headers = curl_slist_append(headers, ("Content-Type: " + post_content_type).c_str());
			curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
		}

		CURLcode r = curl_easy_perform(h);
		int64_t elapsed = now_usec() - start_time;
		// The rate covers the whole run, setup included. An elapsed time of 0 leaves the rate at
		// 0.
		if (elapsed > 0)
			rate.store(static_cast<float>(static_cast<double>(data.size()) * 1000000.0 / elapsed));
		body_bytes.store(data.size());
		seconds.store(static_cast<float>(static_cast<double>(elapsed) / 1.0e6));

		if (r != CURLE_OK) {
			// cancel is checked first, so a cancelled transfer reports err_cancelled even if it
			// also went over the cap.
			if (cancel.load()) {
				finish(2, err_cancelled);
			} else if (over_limit) {
				skyvane_log_write(log_error, "NET", "Download aborted: more than %llu bytes for URL %s",
				                  static_cast<unsigned long long>(limits.max_bytes), url.c_str());
				finish(2, err_make(err_dom_ins, ins_err_corrupt));
			} else {
				// With cancel and over_limit handled above, a callback abort here can only come
				// from the stall check, so it is reported as a libcurl timeout.
				int code = (r == CURLE_ABORTED_BY_CALLBACK) ? CURLE_OPERATION_TIMEDOUT : static_cast<int>(r);
				skyvane_log_write(log_error, "NET", "Download failed with error: %d for URL %s", code, url.c_str());
				finish(2, err_make(err_dom_curl, code));
			}
		} else {
			long status = 0;
			curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
			// Only status 200 succeeds. With no dest_path, the body stays in data. With unzip,
			// dest_path's member is extracted from the buffered archive, under max_bytes per entry
			// and in total. Otherwise, the buffer is written to dest_path.
			if (status == 200 && dest_path.empty()) {
				finish(1, 0);
			} else if (status == 200 && unzip) {
				zip_limits z;
				z.max_entry_bytes = z.max_total_bytes = limits.max_bytes;
				z.max_entries = zip_manifest_max_entries;
				err_code_t e = zip_extract_member(std::string(), data.data(), data.size(), true, dest_path, z);
				finish(e == 0 ? 1 : 2, e);
			} else if (status == 200) {
				err_code_t e = FILE_buffer_to_disk_uncached(dest_path, data);
				finish(e == 0 ? 1 : 2, e);
			} else {
				skyvane_log_write(log_error, "NET", "Download failed with http error: %ld for URL %s", status,
				                  url.c_str());
				// A success of the library without any status is no answer at all.
				finish(2, status != 0 ? err_make(err_dom_http, static_cast<int>(status))
				                      : err_make(err_dom_ins, ins_err_net_bad_state));
			}
		}
	}
	curl_slist_free_all(headers);
	if (h)
		curl_easy_cleanup(h);
	// done_sem is raised before request_complete, so block_until_done already succeeds inside the
	// callback.
	UTL_semaphore_inc(done_sem);
	if (subscriber)
		subscriber->request_complete();
}
