#pragma once
// A loopback port where connections are refused (bound, nobody listens) for as long as the
// object lives: a mirror that is down.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

class refusing_port {
public:
	refusing_port()
	{
		fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in a{};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t len = sizeof a;
		if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
		    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
			port_ = ntohs(a.sin_port);
		EXPECT_NE(port_, 0) << "no loopback port to refuse on";
	}
	~refusing_port() { close_port(); }
	refusing_port(const refusing_port&) = delete;
	refusing_port& operator=(const refusing_port&) = delete;

	int port() const { return port_; }
	std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
	// Frees the port for a server of the test's own.
	void close_port()
	{
		if (fd_ >= 0)
			close(fd_);
		fd_ = -1;
	}

private:
	int fd_ = -1;
	int port_ = 0;
};
