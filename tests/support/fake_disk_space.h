#pragma once
// The steps' disk-space reader answers what the test says for as long as the object lives; the
// reader before it comes back afterwards. One at a time.
//
//   fake_disk_space disk{100000000000ull};
//   disk.set(4096);   // from the next reading on
#include <cstdint>
#include <string>

#include "app/Installer-f/flows/steps/disk_space.h"

class fake_disk_space {
public:
	// total: twice the free bytes unless given.
	explicit fake_disk_space(uint64_t free_bytes = 0, uint64_t total_bytes = 0) : saved_(disk_space_reader)
	{
		set(free_bytes, total_bytes);
		disk_space_reader = [](const std::string&, uint64_t* total_out, uint64_t* free_out) -> err_code_t {
			*total_out = s_total;
			*free_out = s_free;
			return 0;
		};
	}
	~fake_disk_space() { disk_space_reader = saved_; }
	fake_disk_space(const fake_disk_space&) = delete;
	fake_disk_space& operator=(const fake_disk_space&) = delete;

	void set(uint64_t free_bytes, uint64_t total_bytes = 0)
	{
		s_free = free_bytes;
		s_total = total_bytes ? total_bytes : free_bytes * 2;
	}

private:
	static inline uint64_t s_free = 0, s_total = 0;
	disk_space_reader_fn saved_;
};
