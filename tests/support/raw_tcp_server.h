#pragma once
// A loopback TCP server that hands every accepted connection to a handler on a thread of its own,
// for servers that must say what no HTTP library would: odd mirrors and a flaky line between a
// client and a real mirror. Stopping closes the listener, wakes every handler that waits and
// joins them all.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

class raw_tcp_server {
public:
	using handler = std::function<void(int fd)>;

	explicit raw_tcp_server(handler h) : handler_(std::move(h))
	{
		listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in a{};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
		listen(listen_fd_, 64);
		socklen_t len = sizeof a;
		getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
		port_ = ntohs(a.sin_port);
		accept_thread_ = std::thread([this] { accept_loop(); });
	}
	virtual ~raw_tcp_server() { stop(); }
	raw_tcp_server(const raw_tcp_server&) = delete;
	raw_tcp_server& operator=(const raw_tcp_server&) = delete;

	int port() const { return port_; }
	std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
	int connections() const { return connections_.load(); }

	void stop()
	{
		if (stopping_.exchange(true))
			return;
		cv_.notify_all();
		shutdown(listen_fd_, SHUT_RDWR);
		if (accept_thread_.joinable())
			accept_thread_.join();
		close(listen_fd_);
		std::lock_guard<std::mutex> g(mu_);
		for (std::thread& t : threads_)
			if (t.joinable())
				t.join();
	}

	// For handlers: waits up to ms, or less when the server stops; false once it stops.
	bool sleep_ms(int ms)
	{
		std::unique_lock<std::mutex> lk(wait_mu_);
		cv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return stopping_.load(); });
		return !stopping_.load();
	}
	bool stopping() const { return stopping_.load(); }

	// Reads a request's head (to the blank line); "" when the peer closed first.
	static std::string read_head(int fd)
	{
		std::string head;
		char c;
		while (head.size() < 65536 && head.find("\r\n\r\n") == std::string::npos) {
			if (recv(fd, &c, 1, 0) != 1)
				return std::string();
			head += c;
		}
		return head;
	}
	static bool send_all(int fd, const char* p, size_t n)
	{
		while (n > 0) {
			const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
			if (w <= 0)
				return false;
			p += w;
			n -= static_cast<size_t>(w);
		}
		return true;
	}
	// Closes with a reset instead of an orderly end.
	static void reset(int fd)
	{
		linger l{1, 0};
		setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
		close(fd);
	}

private:
	void accept_loop()
	{
		while (!stopping_.load()) {
			pollfd p{listen_fd_, POLLIN, 0};
			if (poll(&p, 1, 100) <= 0)
				continue;
			const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
			if (fd < 0)
				continue;
			connections_.fetch_add(1);
			std::lock_guard<std::mutex> g(mu_);
			threads_.emplace_back([this, fd] { handler_(fd); });
		}
	}

	handler handler_;
	int listen_fd_ = -1;
	int port_ = 0;
	std::atomic<bool> stopping_{false};
	std::atomic<int> connections_{0};
	std::thread accept_thread_;
	std::mutex mu_;
	std::list<std::thread> threads_;
	std::mutex wait_mu_;
	std::condition_variable cv_;
};
