#pragma once
// The installations registry kept in a folder of the test (made here) for as long as the object
// lives; the registry folder before it comes back afterwards. One at a time.
//
//   private_registry prefs{dir / "prefs/"};
#include <filesystem>
#include <string>

#include "engine/registry/install_registry.h"

class private_registry {
public:
	explicit private_registry(const std::string& folder) : saved_(registry_folder_fn)
	{
		std::error_code ec;
		std::filesystem::create_directories(folder, ec);
		s_folder = folder;
		registry_folder_fn = [] { return s_folder; };
	}
	~private_registry() { registry_folder_fn = saved_; }
	private_registry(const private_registry&) = delete;
	private_registry& operator=(const private_registry&) = delete;

	const std::string& folder() const { return s_folder; }

private:
	static inline std::string s_folder;
	registry_folder_fn_t saved_;
};
