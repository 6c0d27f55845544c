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
		listen_fd_ = open_listener(0);
		sockaddr_in a{};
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
	// A server that is down: new connections are refused (nothing listens on the port) until
	// refuse(false) listens on the same port again. Connections already made are the handler's.
	void refuse(bool on) { refusing_.store(on); }

	void stop()
	{
		if (stopping_.exchange(true))
			return;
		cv_.notify_all();
		if (accept_thread_.joinable())
			accept_thread_.join();
		if (listen_fd_ >= 0)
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
	// Only this thread opens and closes the listener once it runs, so a refusal starts and ends
	// within one turn of the loop.
	void accept_loop()
	{
		while (!stopping_.load()) {
			if (refusing_.load() != (listen_fd_ < 0)) {
				if (listen_fd_ >= 0) {
					close(listen_fd_);
					listen_fd_ = -1;
				} else {
					listen_fd_ = open_listener(port_);
				}
			}
			if (listen_fd_ < 0) {
				sleep_ms(20);
				continue;
			}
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

	// Listens on 127.0.0.1:port (0: any free port); the same port again after a refusal.
	static int open_listener(int port)
	{
		const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		const int one = 1;
		setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
		sockaddr_in a{};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		a.sin_port = htons(static_cast<uint16_t>(port));
		if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0) {
			close(fd);
			return -1;
		}
		return fd;
	}

	handler handler_;
	int listen_fd_ = -1;  // the accept thread's once it runs; -1 while refusing
	std::atomic<bool> refusing_{false};
	int port_ = 0;
	std::atomic<bool> stopping_{false};
	std::atomic<int> connections_{0};
	std::thread accept_thread_;
	std::mutex mu_;
	std::list<std::thread> threads_;
	std::mutex wait_mu_;
	std::condition_variable cv_;
};
