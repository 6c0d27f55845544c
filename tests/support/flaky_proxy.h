#pragma once
// A line between a client and a real HTTP server that fails as real lines do: for a share of the
// server's answers it resets, closes early (a short body without a reset) or stalls after a
// random number of the answer's bytes. It may also add a delay to every request (a long line) and
// go down for a while (connections refused, those under way reset), as a mirror's host does.
// Deterministic for a seed and one connection at a time. Point a mirror's address at it.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <cstring>
#include <random>
#include <string>
#include <tuple>

#include "support/raw_tcp_server.h"

struct flaky_line {
	int reset_percent = 0;
	int cut_percent = 0;    // an orderly close part way
	int stall_percent = 0;  // nothing more until the client gives up, the proxy stops or stall_ms pass
	int stall_ms = -1;      // how long a stall lasts before the rest is relayed; -1 for ever
	int max_faults = -1;    // faults in all, then a sound line; -1 no limit
	int rate_kb = 0;        // the server's bytes at most this many kilobytes a second; 0 no limit
	int max_stalls = -1;    // stalls in all, then the stall share is a sound answer; -1 no limit
	int latency_min_ms = 0; // every request waits between these before it goes to the server
	int latency_max_ms = 0;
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
	// Of those, the bytes of answers' bodies: what a download costs, without the heads.
	size_t body_bytes_to_clients() const { return body_bytes_.load(); }
	int faults() const { return faults_.load(); }

	// Down: new connections are refused and those under way reset. Back up: the time it came
	// back is kept, and the first answer's byte and first body byte sent after it.
	void go_down(bool down)
	{
		if (!down && down_.load())
			back_at_ = now_s();
		first_after_back_ = first_body_after_back_ = 0;
		down_.store(down);
		refuse(down);
	}
	static double now_s()
	{
		return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
	}
	// Seconds since the epoch; 0 while not known.
	double back_at() const { return back_at_.load(); }
	double first_byte_after_back() const { return first_after_back_.load(); }
	double first_body_byte_after_back() const { return first_body_after_back_.load(); }

private:
	enum class fault { none, reset, cut, stall };

	// A fault for the next answer, and where in its body it strikes (a share of the body).
	std::pair<fault, double> draw()
	{
		std::lock_guard<std::mutex> g(rng_mu_);
		if (line_.max_faults >= 0 && drawn_faults_ >= line_.max_faults)
			return {fault::none, 0};
		const int roll = static_cast<int>(rng_() % 100);
		const int all = line_.reset_percent + line_.cut_percent + line_.stall_percent;
		const double at = static_cast<double>(rng_() % 1000) / 1000.0;
		fault f = fault::none;
		if (roll < line_.reset_percent)
			f = fault::reset;
		else if (roll < line_.reset_percent + line_.cut_percent)
			f = fault::cut;
		else if (roll < all && (line_.max_stalls < 0 || drawn_stalls_ < line_.max_stalls))
			f = fault::stall;
		drawn_faults_ += f != fault::none;
		drawn_stalls_ += f == fault::stall;
		return {f, f == fault::none ? 0 : at};
	}

	// Where the server's stream stands: a fault is drawn for each answer as its first byte passes,
	// and an answer ends after its head and the body its Content-Length announces (a kept-alive
	// connection carries many).
	struct answer_stream {
		std::string head;          // of the answer under way, until its blank line
		bool in_body = false;
		size_t body_left = 0;      // with in_body
		size_t pos = 0;            // bytes of the answer so far
		bool started = false;
		fault f = fault::none;
		double share = 0;          // of the body, where the fault strikes
		size_t at = SIZE_MAX;      // the byte of the answer where it strikes, once the head is read

		// How many of the n bytes at p belong to the answer under way.
		size_t take(const char* p, size_t n)
		{
			if (in_body) {
				const size_t k = std::min(n, body_left);
				body_left -= k;
				return k;
			}
			size_t k = 0;
			while (k < n && head.find("\r\n\r\n") == std::string::npos)
				head += p[k++];
			if (head.find("\r\n\r\n") == std::string::npos)
				return k;
			in_body = true;
			body_left = content_length();
			at = head.size() + static_cast<size_t>(share * static_cast<double>(body_left));
			const size_t more = std::min(n - k, body_left);
			body_left -= more;
			return k + more;
		}
		bool ended() const { return in_body && body_left == 0; }
		size_t content_length() const
		{
			for (size_t at_line = 0; at_line < head.size();) {
				const size_t end = head.find("\r\n", at_line);
				const std::string line = head.substr(at_line, end - at_line);
				if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0)
					return static_cast<size_t>(std::strtoull(line.c_str() + 15, nullptr, 10));
				at_line = end == std::string::npos ? head.size() : end + 2;
			}
			return 0;
		}
	};

	int latency_ms()
	{
		if (line_.latency_max_ms <= 0)
			return 0;
		std::lock_guard<std::mutex> g(rng_mu_);
		const int span = std::max(0, line_.latency_max_ms - line_.latency_min_ms);
		return line_.latency_min_ms + static_cast<int>(rng_() % static_cast<unsigned>(span + 1));
	}

	// The first byte sent since the line came back up, of an answer and of a body.
	void note_sent(size_t body_n)
	{
		if (back_at_.load() == 0)
			return;
		double none = 0;
		if (first_after_back_.load() == 0)
			first_after_back_.compare_exchange_strong(none, now_s());
		none = 0;
		if (body_n > 0 && first_body_after_back_.load() == 0)
			first_body_after_back_.compare_exchange_strong(none, now_s());
	}

	void relay(int client)
	{
		if (down_.load()) {  // came in as the line went down
			reset(client);
			return;
		}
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
		answer_stream ans;
		char buf[16384];
		pollfd p[2] = {{client, POLLIN, 0}, {up, POLLIN, 0}};
		fault ended_with = fault::none;
		bool open = true;
		while (open && !stopping() && ended_with == fault::none) {
			if (down_.load()) {
				ended_with = fault::reset;
				break;
			}
			if (poll(p, 2, 100) <= 0)
				continue;
			if (p[0].revents) {
				const ssize_t n = recv(client, buf, sizeof buf, 0);
				if (n <= 0)
					break;
				// Requests are not pipelined: nothing comes back meanwhile that the wait would hold.
				if (const int ms = latency_ms())
					sleep_ms(ms);
				if (!send_all(up, buf, static_cast<size_t>(n)))
					break;
			}
			if (!p[1].revents)
				continue;
			const ssize_t got = recv(up, buf, sizeof buf, 0);
			if (got <= 0)
				break;
			for (size_t off = 0; open && off < static_cast<size_t>(got) && ended_with == fault::none;) {
				if (!ans.started) {
					ans = answer_stream();
					ans.started = true;
					std::tie(ans.f, ans.share) = draw();
				}
				size_t k = ans.take(buf + off, static_cast<size_t>(got) - off);
				if (k == 0)
					k = static_cast<size_t>(got) - off;  // past a body without a length: the rest of the stream
				size_t send_n = k;
				const bool hits = ans.f != fault::none && ans.at != SIZE_MAX && ans.pos + k >= ans.at;
				if (hits)
					send_n = ans.at - ans.pos;
				if (send_n > 0 && !send_all(client, buf + off, send_n))
					open = false;
				down_bytes_.fetch_add(send_n);
				// Bytes past the head are body, a body without a length too.
				const size_t head_left = ans.in_body ? ans.head.size() - std::min(ans.head.size(), ans.pos)
				                                     : send_n;
				const size_t body_n = send_n - std::min(send_n, head_left);
				body_bytes_.fetch_add(body_n);
				if (send_n > 0)
					note_sent(body_n);
				ans.pos += send_n;
				if (line_.rate_kb > 0 && send_n > 0)
					sleep_ms(static_cast<int>(send_n / static_cast<size_t>(line_.rate_kb)));  // a slow line
				if (hits) {
					faults_.fetch_add(1);
					if (ans.f != fault::stall || line_.stall_ms < 0) {
						ended_with = ans.f;
						break;
					}
					// A stall that ends: silence a while, then the rest of the answer.
					sleep_ms(line_.stall_ms);
					ans.f = fault::none;
					k = send_n;  // the rest of this segment goes out on the next turn
				}
				off += k;
				if (ans.ended())
					ans.started = false;
			}
		}
		close(up);
		if (ended_with == fault::stall) {
			// Keep the connection open and silent until the client leaves.
			char c;
			while (sleep_ms(50)) {
				if (down_.load()) {
					ended_with = fault::reset;
					break;
				}
				pollfd q{client, POLLIN, 0};
				if (poll(&q, 1, 0) > 0 && recv(client, &c, 1, MSG_DONTWAIT) <= 0)
					break;
			}
		}
		if (ended_with == fault::reset)
			reset(client);
		else
			close(client);
	}

	const int upstream_;
	const flaky_line line_;
	std::mutex rng_mu_;
	std::mt19937 rng_;
	std::atomic<size_t> down_bytes_{0};
	std::atomic<size_t> body_bytes_{0};
	std::atomic<int> faults_{0};
	std::atomic<bool> down_{false};
	std::atomic<double> back_at_{0};
	std::atomic<double> first_after_back_{0};
	std::atomic<double> first_body_after_back_{0};
	int drawn_faults_ = 0;  // under rng_mu_
	int drawn_stalls_ = 0;  // under rng_mu_
};
