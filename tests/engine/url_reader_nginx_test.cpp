// Readers against a real static server (the nginx of scripts/nginx_mirrors.sh): whole files,
// names with blanks, a missing file, and one kept-alive connection per reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "support/process_runner.h"
#include "support/scratch_dir.h"
#include "url_reader_rig.h"

namespace {

// Path of the script under the source tree named by SKY_SOURCE_DIR; the fixture and the refusal
// test reach nginx only through it.
const std::string k_script = std::string(SKY_SOURCE_DIR) + "/scripts/nginx_mirrors.sh";

// Exit status 0 means nginx is either on the PATH or installed at /usr/sbin/nginx.
bool have_nginx() { return run_shell("command -v nginx >/dev/null 2>&1 || test -x /usr/sbin/nginx") == 0; }

// The script's output, and its exit status.
int run_script(const std::string& args, std::string& output)
{
	output.clear();
	// Redirecting stderr to stdout puts the script's error text in output, so a failed expectation
	// prints it next to the port list.
	return run_shell(shell_quote(k_script) + " " + args + " 2>&1", &output);
}

// nginx on `count` ports serving root, stopped on destruction.
class nginx_mirrors {
public:
	// run_dir_ is declared before run_, so it is constructed first and its path is ready when run_
	// is built from it.
	nginx_mirrors(const std::string& root, int count) : run_(run_dir_.path() + "run")
	{
		std::string out;
		const std::string args =
		    "start " + shell_quote(run_) + " " + shell_quote(root) + " --count " + std::to_string(count);
		started_ = run_script(args, out) == 0;
		EXPECT_TRUE(started_) << out;
		// The start command prints one port per mirror. Reading integers until the stream fails
		// collects them, so any other text ends the list early and the count check below reports
		// it.
		std::istringstream lines(out);
		for (int port; lines >> port;)
			ports_.push_back(port);
		EXPECT_EQ(ports_.size(), static_cast<size_t>(count)) << out;
	}
	~nginx_mirrors() { stop(); }

	void stop()
	{
		// The test stops nginx before reading the log, and the destructor then calls stop again.
		// The flag makes that second call do nothing, and a start that failed is never stopped.
		if (!started_)
			return;
		std::string out;
		EXPECT_EQ(run_script("stop " + shell_quote(run_), out), 0) << out;
		started_ = false;
	}
	const std::vector<int>& ports() const { return ports_; }
	std::string access_log() const { return scratch_dir::read_file(run_ + "/access.log"); }
	bool pid_file_exists() const { return std::ifstream(run_ + "/nginx.pid").good(); }

private:
	scratch_dir run_dir_;
	std::string run_;
	bool started_ = false;
	std::vector<int> ports_;
};

class url_reader_nginx : public url_reader_test {
protected:
	void SetUp() override
	{
		// Skipping before the base SetUp means the fixture does no setup at all when nginx is
		// missing.
		if (!have_nginx())
			GTEST_SKIP() << "nginx is not installed";
		url_reader_test::SetUp();
	}
};

}  // namespace

TEST_F(url_reader_nginx, two_readers_two_ports_one_connection_each)
{
	scratch_dir release;
	std::vector<std::string> names;
	for (int i = 0; i < 30; ++i) {
		std::string name = "sky/f" + std::to_string(i % 3) + "/part " + std::to_string(i) + ".zip";
		release.mkdirs("sky/f" + std::to_string(i % 3));
		release.write(name, pattern(3000 + 4111 * i, i));
		names.push_back(name);
	}
	nginx_mirrors web(release.path(), 2);
	ASSERT_EQ(web.ports().size(), 2u);

	UTL_atomic_fifo<ins_req_file*> in(400);
	UTL_atomic_fifo<ins_encoded_file*> out(400);
	// Both readers draw from the same queue, so which port serves which file is not fixed. Only
	// the totals per outcome are checked.
	std::vector<std::unique_ptr<ins_url_reader>> readers;
	for (int port : web.ports())
		readers.push_back(
		    std::make_unique<ins_url_reader>(&in, &out, "http://127.0.0.1:" + std::to_string(port) + "/"));
	for (size_t i = 0; i < names.size(); ++i)
		in.write(new ins_req_file{{static_cast<int>(i)}, names[i]}, -1);
	// Slot 99 lies outside the 0 to 29 used by real files, which is how its record is told apart
	// below.
	in.write(new ins_req_file{{99}, "sky/missing.zip"}, -1);
	int ok = 0, missing = 0;
	// The loop bound is inclusive: 31 records, the 30 files plus the missing one.
	for (size_t k = 0; k <= names.size(); ++k) {
		ins_encoded_file* f = nullptr;
		out.read(f, -1);
		encoded_ptr got(f);
		if (got->slots == std::vector<int>{99}) {
			++missing;
			EXPECT_EQ(got->err.code, 0x20000194u);
			EXPECT_TRUE(got->data.empty());
		} else {
			++ok;
			EXPECT_EQ(got->err.code, 0u) << error_str(got->err.code);
			EXPECT_TRUE(data_of(*got) == release.read(names.at(got->slots.at(0))));
		}
	}
	EXPECT_EQ(ok, 30);
	EXPECT_EQ(missing, 1);
	for (auto& r : readers)
		r->send_end_markers();
	readers.clear();
	// The log is read only after nginx has stopped, so it holds every request.
	web.stop();
	EXPECT_FALSE(web.pid_file_exists());

	// Lines: port connection connection_requests "uri" status bytes.
	std::map<int, std::set<long>> connections;
	std::istringstream log_lines(web.access_log());
	int lines = 0;
	for (std::string line; std::getline(log_lines, line); ++lines) {
		std::istringstream f(line);
		int port = 0;
		long conn = 0;
		f >> port >> conn;
		connections[port].insert(conn);
		// The file names contain a blank, so each real file's URI taken from between the first two
		// quotes must carry it as %20.
		size_t open = line.find('"'), close = line.find('"', open + 1);
		std::string uri = line.substr(open + 1, close - open - 1);
		if (uri != "/sky/missing.zip") {
			EXPECT_NE(uri.find("/part%20"), std::string::npos) << line;
		}
	}
	// 31 lines means one request per file plus the 404, with no retries.
	EXPECT_EQ(lines, 31);
	// A single connection number per port shows that each reader kept its connection alive across
	// all its downloads.
	for (auto& [port, conns] : connections)
		EXPECT_EQ(conns.size(), 1u) << "port " << port;
}

TEST_F(url_reader_nginx, script_refuses_bad_use)
{
	scratch_dir d;
	const std::string bad[] = {"", "start", "start '" + d.path() + "run' /nonexistent/root 1234",
	                           "start '" + d.path() + "run' '" + d.path() + "' notaport", "frobnicate x"};
	for (const std::string& args : bad) {
		SCOPED_TRACE(args);
		std::string out;
		EXPECT_NE(run_script(args, out), 0) << out;
	}
	std::string out;
	EXPECT_EQ(run_script("stop '" + d.path() + "'", out), 0) << "stopping what is not running is fine: " << out;
}
