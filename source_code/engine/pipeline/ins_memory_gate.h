#pragma once
// What the downloads under way may hold in memory, taken by a download reader before it starts
// a transfer and given back by the writer once the files are written. The pipeline's threads
// keep it full by themselves, so how fast a release goes does not depend on how often the
// driver is called. One download may always go, whatever it costs.
#include <condition_variable>
#include <mutex>

class ins_memory_gate {
public:
	void set_budget_kb(double kb)
	{
		std::lock_guard<std::mutex> l(m_);
		budget_kb_ = kb;
	}
	// Waits for room; after close() returns at once.
	void acquire(double kb)
	{
		std::unique_lock<std::mutex> l(m_);
		cv_.wait(l, [&] { return closed_ || in_use_kb_ <= 0 || in_use_kb_ + kb <= budget_kb_; });
		in_use_kb_ += kb;
	}
	void release(double kb)
	{
		{
			std::lock_guard<std::mutex> l(m_);
			in_use_kb_ = in_use_kb_ - kb > 1e-6 ? in_use_kb_ - kb : 0;
		}
		cv_.notify_all();
	}
	// A cancel: nobody waits any more.
	void close()
	{
		{
			std::lock_guard<std::mutex> l(m_);
			closed_ = true;
		}
		cv_.notify_all();
	}

private:
	std::mutex m_;
	std::condition_variable cv_;
	double budget_kb_ = 0;
	double in_use_kb_ = 0;
	bool closed_ = false;
};
