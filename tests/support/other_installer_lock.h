#pragma once
// The installation lock held by another process: a forked child takes it for a folder and keeps
// it until told to release it or until it is killed. Every wait is bounded, and the child ends
// with its holder (or when the test program dies: its pipe closes).
//
//   other_installer_lock other(dest);
//   ASSERT_EQ(other.taken(), 0u);
//   ... this process is refused ...
//   other.release();  // or other.kill()
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/driver/install_lock.h"
#include "support/wait_until.h"

class other_installer_lock {
public:
	explicit other_installer_lock(const std::string& dest)
	{
		// The child starts as a copy of this process: one that held a lock would share it.
		EXPECT_FALSE(install_lock_held()) << "release this process's lock before starting another holder";
		int answer[2], order[2];
		if (pipe(answer) != 0 || pipe(order) != 0) {
			ADD_FAILURE() << "pipe failed";
			return;
		}
		std::fflush(nullptr);
		pid_ = fork();
		if (pid_ == 0) {
			close(answer[0]);
			close(order[1]);
			const err_code_t got = install_lock_take(dest);
			if (::write(answer[1], &got, sizeof got) != static_cast<ssize_t>(sizeof got))
				_exit(2);
			char c = 0;
			const bool told = ::read(order[0], &c, 1) == 1;  // end of file: the test program is gone
			if (told)
				install_lock_release();
			_exit(0);
		}
		close(answer[1]);
		close(order[0]);
		order_ = order[1];
		if (pid_ < 0) {
			ADD_FAILURE() << "fork failed";
			close(answer[0]);
			return;
		}
		pollfd p = {answer[0], POLLIN, 0};
		if (poll(&p, 1, static_cast<int>(wait_bound_default.count())) == 1 &&
		    ::read(answer[0], &taken_, sizeof taken_) == static_cast<ssize_t>(sizeof taken_))
			answered_ = true;
		else
			ADD_FAILURE() << "the other process did not answer";
		close(answer[0]);
	}
	~other_installer_lock() { kill(); }
	other_installer_lock(const other_installer_lock&) = delete;
	other_installer_lock& operator=(const other_installer_lock&) = delete;

	// What install_lock_take answered in the other process.
	err_code_t taken() const { return answered_ ? taken_ : ~0u; }

	// The other process releases the lock as a run that ends would, and exits.
	void release()
	{
		if (pid_ <= 0)
			return;
		const char c = 'r';
		EXPECT_EQ(::write(order_, &c, 1), 1);
		reap();
	}

	// The other process dies without releasing anything.
	void kill()
	{
		if (pid_ <= 0)
			return;
		::kill(pid_, SIGKILL);
		reap();
	}

private:
	void reap()
	{
		int status = 0;
		const pid_t me = pid_;
		if (!wait_until([&] { return waitpid(me, &status, WNOHANG) == me; })) {
			ADD_FAILURE() << "the other process hangs";
			::kill(me, SIGKILL);
			waitpid(me, &status, 0);
		}
		pid_ = -1;
		close(order_);
		order_ = -1;
	}

	pid_t pid_ = -1;
	int order_ = -1;
	err_code_t taken_ = 0;
	bool answered_ = false;
};
