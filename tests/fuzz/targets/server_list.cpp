// The server-list reader over any bytes.
#include "fuzz/fuzz_support.h"

#include "engine/readers/server_list_reader.h"

int fuzz_server_list(const uint8_t* data, size_t size)
{
	fuzz_begin();
	const std::string path = fuzz_write("server_list_10.txt", data, size);
	UTL_server_info_list list;
	list.beta_name = "left over";
	int r = -1;
	fuzz_until_fatal([&] { r = UTL_read_server_list(path, list); });
	if (r == ins_read_ok) {
		fuzz_check(list.version == 1100);
	} else {
		// A failed read leaves nothing of an earlier list behind.
		fuzz_check(list.version == 0 && list.servers.empty() && list.beta_name.empty());
	}
	return 0;
}
