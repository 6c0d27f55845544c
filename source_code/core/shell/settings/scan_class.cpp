/*
 * Reads and writes key-value preference text. In read mode the constructor loads every line of the
 * file into a map, and each *_io call looks up its key after first checking for a "--pref:"
 * command-line override. In write mode each call appends a "key value" line to a buffer, and the
 * destructor writes the whole buffer in one go. Names pushed with push_prefix are joined with '/'
 * in front of keys, which is how array_io names its elements "key/0", "key/1" and so on.
 */
#include "core/shell/settings/scan_class.h"

#include "core/base/files/ouf_open.h"
#include "core/base/files/xmap_class.h"
#include "core/shell/settings/UTL_cmdline.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string format_number(const char* format, double v)
{
	char buf[512];  // %f of the largest double fits in 320 bytes
	std::snprintf(buf, sizeof buf, format, v);
	return buf;
}

void read_values(const std::string& path, std::map<std::string, std::string>& values)
{
	xmap_class map(path);
	// When check_file fails, values stays empty, so every lookup reports the key as absent.
	static const int versions[] = {scan_pref_version, 0};
	if (!map.check_file(xmap_kind_text, versions, nullptr, nullptr))
		return;
	while (!map.at_end()) {
		size_t line_start = map.tell();
		std::string word;
		map.TXT_str_scan_space(&word);
		// Blank lines and marker lines carry no value and are skipped.
		if (word.empty() || word == "UNSAFE" || word == "AUTO_UPDATE") {
			map.skip_line();
		} else {
			// Exactly one blank separates key and value; any further blanks belong to the value.
			if (xmap_class::is_blank(map.peek()))
				map.BIN_chr_scan();
			std::string value;
			map.TXT_str_scan_to_eoln(&value);
			// A repeated key keeps the value of its last line.
			values[word] = value;
		}
		if (map.tell() == line_start)  // a NUL that skip_line cannot pass
			map.seek(line_start + 1);
	}
}

}  // namespace

scan_class::scan_class(const std::string& path, int mode, bool unsafe) : mode_(mode)
{
	if (mode_ == mode_write) {
		// Kept whole and written at the end, so the file on disk is the old one or the new one.
		path_ = path;
		writing_ = true;
		if (unsafe)
			out_ << "UNSAFE\n";
	} else if (mode_ == mode_read) {
		read_values(path, values_);
	}
}

scan_class::~scan_class()
{
	// The buffered text reaches ouf_write only here, when the object is destroyed.
	if (writing_)
		ouf_write(path_, ouf_kind_text, scan_pref_version, "no-copyright-string", out_.str());
}

int scan_class::fetch_or_get(const std::string& value_text, std::string& result_text, const std::string& key)
{
	if (mode_ == mode_write) {
		if (writing_)
			out_ << prefix_ << key << ' ' << value_text << '\n';
		return 0;
	}
	// Any other mode returns 1 and leaves the result untouched; the *_io methods check the mode
	// first and so never rely on this.
	if (mode_ != mode_read)
		return 1;
	// The override is asked for by the bare key, while the file is searched with the pushed prefix
	// in front.
	std::string override_key = "--pref:" + key;
	if (cmdline.has_option(override_key.c_str())) {
		result_text = cmdline.get_option(override_key.c_str());
		return 1;
	}
	std::map<std::string, std::string>::const_iterator it = values_.find(prefix_ + key);
	if (it == values_.end())
		return 0;
	result_text = it->second;
	return 1;
}

int scan_class::int_io(int* v, const std::string& key)
{
	std::string text;
	if (mode_ == mode_write) {
		fetch_or_get(std::to_string(*v), text, key);
		return 0;
	}
	if (mode_ != mode_read || !fetch_or_get("", text, key))
		return 0;
	*v = std::atoi(text.c_str());
	return 1;
}

int scan_class::dob_io(double* v, const std::string& key)
{
	std::string text;
	if (mode_ == mode_write) {
		// In snprintf, %lf and %f print a double the same way, with six decimals: 1.5 is written
		// as "1.500000".
		fetch_or_get(format_number("%lf", *v), text, key);
		return 0;
	}
	if (mode_ != mode_read || !fetch_or_get("", text, key))
		return 0;
	*v = std::atof(text.c_str());
	return 1;
}

int scan_class::flt_io(float* v, const std::string& key)
{
	std::string text;
	if (mode_ == mode_write) {
		fetch_or_get(format_number("%f", *v), text, key);
		return 0;
	}
	if (mode_ != mode_read || !fetch_or_get("", text, key))
		return 0;
	*v = static_cast<float>(std::atof(text.c_str()));
	return 1;
}

int scan_class::enum_io(int* v, const enum_pair_t* table, int count, const std::string& key)
{
	std::string text;
	if (mode_ == mode_write) {
		for (int i = 0; i < count; ++i)
			if (table[i].value == *v) {
				fetch_or_get(table[i].name, text, key);
				break;
			}
		return 0;
	}
	if (mode_ != mode_read || !fetch_or_get("", text, key))
		return 0;
	for (int i = 0; i < count; ++i)
		if (text == table[i].name) {
			*v = table[i].value;
			return 1;
		}
	// Text that is not in the table leaves *v unchanged and returns 0.
	return 0;
}

int scan_class::array_io(float* v, int count, const std::string& key)
{
	int any = 0;
	push_prefix(key);
	// Each element is keyed by its index under the pushed prefix: key "w" gives "w/0", "w/1", and
	// so on. The result is 1 if any element was found.
	for (int i = 0; i < count; ++i)
		any |= flt_io(&v[i], std::to_string(i));
	pop_prefix();
	return any;
}

int scan_class::array_io(int* v, int count, const std::string& key)
{
	int any = 0;
	push_prefix(key);
	for (int i = 0; i < count; ++i)
		any |= int_io(&v[i], std::to_string(i));
	pop_prefix();
	return any;
}

int scan_class::vector_io(std::vector<float>& v, const std::string& key)
{
	// An empty vector reads and writes nothing.
	return array_io(v.data(), static_cast<int>(v.size()), key);
}

void scan_class::push_prefix(const std::string& name)
{
	prefix_stack_.push_back(prefix_);
	prefix_ += name + "/";
}

void scan_class::push_prefix(int index) { push_prefix(std::to_string(index)); }

void scan_class::pop_prefix()
{
	// A pop with nothing pushed is ignored and leaves the prefix as it is.
	if (prefix_stack_.empty())
		return;
	prefix_ = prefix_stack_.back();
	prefix_stack_.pop_back();
}
