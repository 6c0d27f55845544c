#pragma once
// A line between a client and a real server that fails as real lines do: for a share of the
// connections it resets, closes early (a short body without a reset) or stalls after a random
// number of the server's bytes. Deterministic for a seed. Point a mirror's address at it.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <cstring>
#include <random>
#include <string>

#include "support/raw_tcp_server.h"

struct flaky_line {
	int reset_percent = 0;
	int cut_percent = 0;    // an orderly close part way
	int stall_percent = 0;  // nothing more until the client gives up, the proxy stops or stall_ms pass
	int stall_ms = -1;      // how long a stall lasts before the rest is relayed; -1 for ever
	int max_faults = -1;    // faults in all, then a sound line; -1 no limit
	size_t max_cut = 64 * 1024;  // the fault comes within this many of the server's bytes
	unsigned seed = 1;
};

class flaky_proxy : public raw_tcp_server {
public:
	flaky_proxy(int upstream_port, flaky_line line)
	    : raw_tcp_server([this](int fd) { relay(fd); }), upstream_(upstream_port), line_(line), rng_(line.seed)
	{
	}
	~flaky_proxy() override { stop(); }

	size_t bytes_to_clients() const { return down_bytes_.load(); }
	int faults() const { return faults_.load(); }

private:
	enum class fault { none, reset, cut, stall };

	std::pair<fault, size_t> draw()
	{
		std::lock_guard<std::mutex> g(rng_mu_);
		if (line_.max_faults >= 0 && drawn_faults_ >= line_.max_faults)
			return {fault::none, 0};
		const int roll = static_cast<int>(rng_() % 100);
		const int all = line_.reset_percent + line_.cut_percent + line_.stall_percent;
		drawn_faults_ += roll < all;
		const size_t at = static_cast<size_t>(rng_() % (line_.max_cut + 1));
		if (roll < line_.reset_percent)
			return {fault::reset, at};
		if (roll < line_.reset_percent + line_.cut_percent)
			return {fault::cut, at};
		if (roll < line_.reset_percent + line_.cut_percent + line_.stall_percent)
			return {fault::stall, at};
		return {fault::none, 0};
	}

	void relay(int client)
	{
		const int up = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in a{};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		a.sin_port = htons(static_cast<uint16_t>(upstream_));
		if (connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
			close(up);
			reset(client);
			return;
		}
		auto [f, at] = draw();
		size_t sent_down = 0;
		char buf[16384];
		pollfd p[2] = {{client, POLLIN, 0}, {up, POLLIN, 0}};
		bool failed = false;
		while (!stopping() && !failed) {
			if (poll(p, 2, 100) <= 0)
				continue;
			if (p[0].revents) {
				const ssize_t n = recv(client, buf, sizeof buf, 0);
				if (n <= 0 || !send_all(up, buf, static_cast<size_t>(n)))
					break;
			}
			if (p[1].revents) {
				ssize_t n = recv(up, buf, sizeof buf, 0);
				if (n <= 0)
					break;
				const bool ends = f != fault::stall || line_.stall_ms < 0;
				if (f != fault::none && ends && sent_down + static_cast<size_t>(n) >= at) {
					n = static_cast<ssize_t>(at - sent_down);
					failed = true;
				}
				if (f == fault::stall && !ends && sent_down + static_cast<size_t>(n) >= at) {
					// A stall that ends: up to it now, then silence a while, then the rest.
					const size_t first = at - sent_down;
					if (!send_all(client, buf, first))
						break;
					sent_down += first;
					down_bytes_.fetch_add(first);
					faults_.fetch_add(1);
					sleep_ms(line_.stall_ms);
					f = fault::none;
					n -= static_cast<ssize_t>(first);
					std::memmove(buf, buf + first, static_cast<size_t>(n));
				}
				if (n > 0 && !send_all(client, buf, static_cast<size_t>(n)))
					break;
				sent_down += static_cast<size_t>(n);
				down_bytes_.fetch_add(static_cast<size_t>(n));
			}
		}
		close(up);
		if (failed)
			faults_.fetch_add(1);
		if (failed && f == fault::stall) {
			// Keep the connection open and silent until the client leaves.
			char c;
			while (sleep_ms(50)) {
				pollfd q{client, POLLIN, 0};
				if (poll(&q, 1, 0) > 0 && recv(client, &c, 1, MSG_DONTWAIT) <= 0)
					break;
			}
		}
		if (failed && f == fault::reset)
			reset(client);
		else
			close(client);
	}

	const int upstream_;
	const flaky_line line_;
	std::mutex rng_mu_;
	std::mt19937 rng_;
	std::atomic<size_t> down_bytes_{0};
	std::atomic<int> faults_{0};
	int drawn_faults_ = 0;  // under rng_mu_
};
