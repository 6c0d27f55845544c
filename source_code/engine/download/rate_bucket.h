#pragma once
// The download speed limit of every reader together. Each reader takes what it received from one
// shared bucket that fills at the limit; a reader that runs it into debt waits out its debt in its
// write callback, which holds its socket back. Capping each transfer separately let every
// transfer's start come at full speed (691 KB/s over a minute at a limit of 500).
#include <cstdint>
#include <mutex>

class rate_bucket {
public:
	// bytes just received at now_us, under a limit of kbs kilobytes (1000 bytes) a second, 0 for
	// none: the microseconds the receiver should wait before it reads on.
	int64_t take(uint64_t bytes, int kbs, int64_t now_us);

private:
	std::mutex lock_;
	double level_ = 0;  // bytes that may come at once; below 0, bytes owed
	int64_t last_us_ = 0;
	int kbs_ = 0;  // the limit of the last take
};

// The one bucket of the process's downloads.
rate_bucket& download_rate_bucket();

// What the library hands the write callback at most under a limit: a twentieth of a second of
// it, so the wait after each piece is short (kilobytes a second in, bytes out; 0: its default).
long rate_bucket_piece_bytes(int kbs);
