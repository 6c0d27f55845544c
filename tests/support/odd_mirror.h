#pragma once
// A mirror that answers as no sound web server would, byte for byte: a redirect to a file: URL or
// to itself, a reply that is not HTTP, a header line of a megabyte, an encoding nobody asked for,
// a length far past the file, a body cut short or reset. One request a connection.
//
//   odd_mirror m([](const std::string& path) { return odd_answer{odd_mirror::ok("body")}; });
#include <cstdio>
#include <functional>
#include <string>

#include "support/raw_tcp_server.h"

struct odd_answer {
	std::string bytes;  // sent as they are
	enum class then { close, reset, stall } end = then::close;
};

class odd_mirror : public raw_tcp_server {
public:
	using reply_fn = std::function<odd_answer(const std::string& path)>;

	explicit odd_mirror(reply_fn reply) : raw_tcp_server([this](int fd) { serve(fd); }), reply_(std::move(reply)) {}
	~odd_mirror() override { stop(); }

	// A sound answer with the body, for paths the mirror serves well.
	static std::string ok(const std::string& body, const std::string& extra_headers = std::string())
	{
		return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
		       "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
	}
	static std::string redirect(const std::string& location)
	{
		return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
	}

private:
	void serve(int fd)
	{
		const std::string head = read_head(fd);
		std::string path;
		if (const size_t sp = head.find(' '); sp != std::string::npos)
			path = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
		const odd_answer a = head.empty() ? odd_answer{} : reply_(path);
		send_all(fd, a.bytes.data(), a.bytes.size());
		if (a.end == odd_answer::then::stall)
			while (sleep_ms(100)) {
			}
		if (a.end == odd_answer::then::reset)
			reset(fd);
		else
			close(fd);
	}

	reply_fn reply_;
};
