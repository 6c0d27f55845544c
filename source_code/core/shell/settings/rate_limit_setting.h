#pragma once
// The download speed limit, every download server together, in kilobytes (1000 bytes) a second;
// 0 is none. Shared by the preferences, the settings popup, the command line and every transfer
// thread (which read it as each transfer starts).

void UTL_set_max_rate_kbs(int kbs);
int UTL_get_max_rate_kbs();

// A limit as typed (option or settings): a whole number from 0 to 10000000; false otherwise.
bool UTL_parse_max_rate(const char* text, int* kbs);
