#pragma once
// A mirror that is down (its port refuses connections) until it comes back on that same port.
//
//   down_mirror m[3];                       // every mirror down
//   m[1].revive(release_dir);               // now serves release_dir under "/mirror/"
#include <memory>
#include <string>
#include <thread>

#include "support/http_fixture.h"
#include "support/refusing_port.h"
#include "support/wait_until.h"

class down_mirror {
public:
	down_mirror() = default;
	~down_mirror()
	{
		if (svr_)
			svr_->stop();
		if (thread_.joinable())
			thread_.join();
	}
	down_mirror(const down_mirror&) = delete;
	down_mirror& operator=(const down_mirror&) = delete;

	std::string host() const { return port_.host(); }
	static const char* path() { return "/mirror/"; }

	// From now on serves folder under path() on the same port.
	void revive(const std::string& folder)
	{
		port_.close_port();
		svr_ = std::make_unique<httplib::Server>();
		ASSERT_TRUE(svr_->set_mount_point("/mirror", folder));
		ASSERT_TRUE(svr_->bind_to_port("127.0.0.1", port_.port()));
		thread_ = std::thread([this] { svr_->listen_after_bind(); });
		ASSERT_TRUE(wait_until([&] { return svr_->is_running(); }, wait_bound_default, std::chrono::milliseconds(0)));
	}

private:
	refusing_port port_;
	std::unique_ptr<httplib::Server> svr_;
	std::thread thread_;
};
