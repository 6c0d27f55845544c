#pragma once
// Program-wide state a test changes, put back as it was when the guard goes: any variables
// (state_guard) and environment variables (env_guard). A test then leaves nothing behind for
// the next one, whatever way it ends.
//
//   state_guard<stg_record, std::string> saved{stg, temp_path};
//   env_guard env;
//   env.set("XDG_CONFIG_HOME", dir / "xdg");
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>

template <class... T>
class state_guard {
public:
	explicit state_guard(T&... vars) : vars_(vars...), saved_(vars...) {}
	~state_guard() { vars_ = saved_; }
	state_guard(const state_guard&) = delete;
	state_guard& operator=(const state_guard&) = delete;

private:
	std::tuple<T&...> vars_;
	std::tuple<T...> saved_;
};

class env_guard {
public:
	env_guard() = default;
	~env_guard()
	{
		for (const auto& [name, value] : saved_) {
			if (value)
				setenv(name.c_str(), value->c_str(), 1);
			else
				unsetenv(name.c_str());
		}
	}
	env_guard(const env_guard&) = delete;
	env_guard& operator=(const env_guard&) = delete;

	void set(const std::string& name, const std::string& value)
	{
		save(name);
		setenv(name.c_str(), value.c_str(), 1);
	}
	void unset(const std::string& name)
	{
		save(name);
		unsetenv(name.c_str());
	}
	// Readers ask logind to hold off idle sleep: this keeps them off the real system bus.
	void keep_off_system_bus() { set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/skyvane-test-bus"); }
	// Tests talk to loopback only, whatever the environment says about proxies.
	void unset_proxies()
	{
		for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
		                      "no_proxy", "NO_PROXY"})
			unset(v);
	}

private:
	// Only the value before the first change counts.
	void save(const std::string& name)
	{
		if (saved_.count(name))
			return;
		const char* old = getenv(name.c_str());
		saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
	}

	std::map<std::string, std::optional<std::string>> saved_;
};
