// Stands between the installer and real mirrors the way real networks and odd mirrors do, for
// bench/faults_bench.sh: a flaky line in front of a mirror, or a mirror that answers every
// request oddly. Prints its port, then runs until SIGTERM or SIGINT; SIGUSR1 prints the bytes
// sent to clients, the faults so far and the bytes of bodies among them ("bytes N faults F body B"),
// as does the end. SIGUSR2 takes a flaky line down (connections refused, those under way reset)
// and, sent again, brings it back; the report then adds "back T first T first_body T": when it
// came back and sent its first byte and first body byte again (seconds since the epoch, 0 none).
//
//   bench_mirror_faults proxy UPSTREAM_PORT RESET% CUT% STALL% [SEED [STALL_MS [MAX_FAULTS [RATE_KB]]]]
//                       [latency=MIN_MS-MAX_MS] [stalls=N]
//   bench_mirror_faults odd file_redirect|redirect_loop|not_http|huge_header|gzip|huge_length
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "support/flaky_proxy.h"
#include "support/odd_mirror.h"

namespace {

odd_answer odd_answer_for(const std::string& mode, const std::string& path)
{
	if (mode == "file_redirect")
		return {odd_mirror::redirect("file:///etc/passwd")};
	if (mode == "redirect_loop")
		return {odd_mirror::redirect(path)};
	if (mode == "not_http")
		return {"SSH-2.0-banner of another service\r\n\r\n"};
	if (mode == "huge_header")
		return {"HTTP/1.1 200 OK\r\nX-Pad: " + std::string(1 << 20, 'a') + "\r\n\r\n"};
	if (mode == "gzip")
		return {odd_mirror::ok(std::string(5000, 'z'), "Content-Encoding: gzip\r\n")};
	return {"HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n" + std::string(5000, 'z')};
}

int usage()
{
	std::fprintf(stderr, "usage: bench_mirror_faults proxy UPSTREAM_PORT RESET%% CUT%% STALL%% [SEED [STALL_MS [MAX_FAULTS [RATE_KB]]]]\n"
	                     "                           [latency=MIN_MS-MAX_MS] [stalls=N]\n"
	                     "       bench_mirror_faults odd file_redirect|redirect_loop|not_http|huge_header|gzip|"
	                     "huge_length\n");
	return 2;
}

}  // namespace

int main(int argc, char** argv)
{
	sigset_t wanted;
	sigemptyset(&wanted);
	sigaddset(&wanted, SIGTERM);
	sigaddset(&wanted, SIGINT);
	sigaddset(&wanted, SIGUSR1);
	sigaddset(&wanted, SIGUSR2);
	pthread_sigmask(SIG_BLOCK, &wanted, nullptr);  // every thread made below inherits it
	std::signal(SIGPIPE, SIG_IGN);

	std::unique_ptr<flaky_proxy> proxy;
	std::unique_ptr<odd_mirror> odd;
	flaky_line line;
	// Named options may come anywhere after the mode; the rest are positional.
	int kept = 1;
	for (int i = 1; i < argc; ++i) {
		const char* a = argv[i];
		if (std::strncmp(a, "latency=", 8) == 0) {
			if (std::sscanf(a + 8, "%d-%d", &line.latency_min_ms, &line.latency_max_ms) != 2 ||
			    line.latency_min_ms < 0 || line.latency_max_ms < line.latency_min_ms)
				return usage();
		} else if (std::strncmp(a, "stalls=", 7) == 0) {
			line.max_stalls = std::atoi(a + 7);
		} else {
			argv[kept++] = argv[i];
		}
	}
	argc = kept;
	if (argc >= 6 && std::strcmp(argv[1], "proxy") == 0) {
		line.reset_percent = std::atoi(argv[3]);
		line.cut_percent = std::atoi(argv[4]);
		line.stall_percent = std::atoi(argv[5]);
		line.seed = argc > 6 ? static_cast<unsigned>(std::atoi(argv[6])) : 1;
		line.stall_ms = argc > 7 ? std::atoi(argv[7]) : -1;
		line.max_faults = argc > 8 ? std::atoi(argv[8]) : -1;
		line.rate_kb = argc > 9 ? std::atoi(argv[9]) : 0;
		proxy = std::make_unique<flaky_proxy>(std::atoi(argv[2]), line);
		std::printf("%d\n", proxy->port());
	} else if (argc == 3 && std::strcmp(argv[1], "odd") == 0) {
		const std::string mode = argv[2];
		odd = std::make_unique<odd_mirror>([mode](const std::string& path) { return odd_answer_for(mode, path); });
		std::printf("%d\n", odd->port());
	} else {
		return usage();
	}
	std::fflush(stdout);
	auto report = [&] {
		if (proxy) {
			std::printf("bytes %zu faults %d body %zu\n", proxy->bytes_to_clients(), proxy->faults(),
			            proxy->body_bytes_to_clients());
			if (proxy->back_at() > 0)
				std::printf("back %.3f first %.3f first_body %.3f\n", proxy->back_at(), proxy->first_byte_after_back(),
				            proxy->first_body_byte_after_back());
		} else {
			std::printf("connections %d\n", odd->connections());
		}
		std::fflush(stdout);
	};
	bool down = false;
	for (;;) {
		int sig = 0;
		sigwait(&wanted, &sig);
		if (sig == SIGUSR2) {
			down = !down;
			if (proxy)
				proxy->go_down(down);
			std::printf("%s %.3f\n", down ? "down" : "up", flaky_proxy::now_s());
			std::fflush(stdout);
			continue;
		}
		report();
		if (sig != SIGUSR1)
			break;
	}
	return 0;
}
