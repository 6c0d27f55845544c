#pragma once
// Code that only the main thread may run says so with SKY_ASSERT_MAIN_THREAD() at its top
// (widgets, wizards, the plan, the registry: state without locks). Debug and sanitizer builds
// check it and abort with the place when another thread gets there; a release build compiles
// it to nothing. The main thread is the one that called main_thread_record() at start (the
// program's main and every test program's main do); before that nothing is checked.
#include <thread>

void main_thread_record();
// True on the recorded main thread, and on any thread while none is recorded.
bool main_thread_is_current();
[[noreturn]] void main_thread_violation(const char* function, const char* file, int line);

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SKY_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKY_SANITIZED_BUILD 1
#endif

#if !defined(NDEBUG) || defined(SKY_SANITIZED_BUILD) || defined(SKY_MAIN_THREAD_CHECKS)
#define SKY_ASSERT_MAIN_THREAD()                                          \
	do {                                                                  \
		if (!main_thread_is_current())                                    \
			main_thread_violation(__func__, __FILE__, __LINE__);          \
	} while (0)
#else
#define SKY_ASSERT_MAIN_THREAD() \
	do {                         \
	} while (0)
#endif
