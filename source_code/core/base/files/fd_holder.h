/*
 * Owns a file descriptor and closes it on destruction unless it is -1. Copying is forbidden,
 * move-assignment swaps descriptors, and release hands the descriptor back unowned.
 */
#pragma once
// An open file descriptor closed with its holder.
#include <unistd.h>
#include <utility>

struct fd_holder {
	int fd = -1;
	fd_holder() = default;
	explicit fd_holder(int f) : fd(f) {}
	~fd_holder()
	{
		if (fd >= 0)
			close(fd);
	}
	fd_holder(const fd_holder&) = delete;
	fd_holder& operator=(const fd_holder&) = delete;
	fd_holder& operator=(fd_holder&& o) noexcept
	{
		std::swap(fd, o.fd);
		return *this;
	}
	int release()
	{
		int f = fd;
		fd = -1;
		return f;
	}
};
