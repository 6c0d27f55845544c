/*
 * Keeps a global table of texture objects indexed by reference number, guarded by one critical
 * section. Manual references are slots the caller picks; dynamic slots from 387 up are handed out
 * by lowest_free_dynamic and shared by crunched path through names_. Each load takes the lock only
 * to find or make the slot's object, then calls load outside it. unload_texture deletes manual
 * objects, while purge_unused_texes deletes dynamic ones that have no references left. TEX_init
 * must run first, with a current context, to fill the scratch image and load the built-in
 * textures.
 */
#include "core/OGL/tex/tman_class.h"

#include <cstdio>
#include <cstring>

#include "core/base/files/str_helpers.h"
#include "core/shell/shell/alert.h"
#include "core/shell/shell/app_clock.h"
#include "core/base/log/log.h"

tman_class tman;

namespace {
std::atomic<bool> s_destroyed{false};
// Two by two pixels of four bytes each, filled by TEX_init before the blank texture reads it.
unsigned char s_scratch[2 * 2 * 4];

// References whose loads never reach the progress callback; 4 is tex_ref_blank.
bool exempt_from_progress(int ref) { return ref == 4 || ref == 304 || ref == 329 || (ref >= 332 && ref <= 347); }
}  // namespace

unsigned char* TEX_scratch_pixels() { return s_scratch; }

tman_class::tman_class() { UTL_critical_section_create(&lock_); }

tman_class::~tman_class()
{
	// At exit the GL context may be gone; the objects die with the process. They stay reachable
	// from static storage until then (a leak checker sees them as kept, not lost).
	s_destroyed.store(true);
	// Never deleted, so the swapped-in objects stay reachable while table_ is left empty and no GL
	// call runs at exit.
	static std::vector<TEX_obj*>* const kept_until_exit = new std::vector<TEX_obj*>();
	kept_until_exit->swap(table_);
}

bool tman_class::destroyed() { return s_destroyed.load(); }

float tman_class::scale_rat() const
{
	static const float rats[5] = {0.03125f, 0.0625f, 0.125f, 0.25f, 0.5f};
	// Example: index 2 gives 0.125; the default -1, or any index past 4, gives 1.0.
	return (res_index_ >= 0 && res_index_ < 5) ? rats[res_index_] : 1.0f;
}

void tman_class::grow(int ref)
{
	// Example: ref 10 with 5 slots resizes to 11, and the new slots are null.
	if (ref >= static_cast<int>(table_.size()))
		table_.resize(ref + 1, nullptr);
}

int tman_class::lowest_free_dynamic()
{
	for (int i = tex_ref_first_dynamic; i < static_cast<int>(table_.size()); ++i)
		if (!table_[i])
			return i;
	// When every dynamic slot is full, the next index is the table size, or 387 if the table is
	// shorter; grow then makes that slot exist.
	const int r = std::max<int>(tex_ref_first_dynamic, static_cast<int>(table_.size()));
	grow(r);
	return r;
}

TEX_obj* tman_class::manual_obj(int ref, const std::string& name, tex_filter_type options, tex_fail_mode fail_mode,
                                tex_load_time load_time)
{
	grow(ref);
	TEX_obj*& obj = table_[ref];
	// A reused object keeps the fail mode and load time it was created with; only its name and
	// options change.
	if (obj) {
		obj->name_ = name;
		obj->options_ = options;
	} else {
		obj = new TEX_obj(ref, name, options, fail_mode, load_time);
		obj->is_blank_ = ref == tex_ref_blank;
	}
	return obj;
}

TEX_obj* tman_class::slot(int ref) const
{
	return (ref >= 0 && ref < static_cast<int>(table_.size())) ? table_[ref] : nullptr;
}

void tman_class::forget(TEX_obj* obj)
{
	const int r = obj->ref_;
	// Identity checks keep a slot or name entry that already points at another object intact.
	if (r >= 0 && r < static_cast<int>(table_.size()) && table_[r] == obj)
		table_[r] = nullptr;
	auto it = names_.find(obj->name_);
	if (it != names_.end() && it->second == r)
		names_.erase(it);
}

int tman_class::count_objects()
{
	UTL_cs_guard g(&lock_);
	int n = 0;
	for (TEX_obj* o : table_)
		n += o != nullptr;
	return n;
}

void tman_class::note_progress(int ref, tex_load_time load_time, const std::string& path)
{
	const double now = app_clock_now();
	const double prev = last_call_;
	// Updated on every call, reported or not, so the gap is always measured from the previous
	// load.
	last_call_ = now;
	// The first call, with prev still -1, never reports; later calls report only at load time 2
	// after more than a second of silence.
	if (load_time == 2 && prev >= 0 && now - prev > 1.0 && path.rfind("scratch_array", 0) != 0 &&
	    !exempt_from_progress(ref) && progress_)
		progress_(path);
}

bool tman_class::check_args(int ref, tex_load_time load_time, const std::string& path)
{
	char v[64];
	// Accepted load times are 0 to 2; anything else raises a fatal alert.
	if (load_time >= 3 || load_time < 0) {
		snprintf(v, sizeof(v), "%1.0f", static_cast<double>(load_time));
		RADAVI_alert("Trying to create an invalid texture load_time!", path, "value:", v, alert_mode_fatal_loc);
		return false;
	}
	if (ref >= tex_ref_limit_manual || ref < 0) {
		snprintf(v, sizeof(v), "%1.0f", static_cast<double>(ref));
		RADAVI_alert("Trying to bind too low or high a manual_ref!", path, "value:", v, alert_mode_fatal_loc);
		return false;
	}
	return true;
}

int tman_class::load_texture(tex_fail_mode fail_mode, int ref, tex_filter_type options, tex_load_time load_time,
                             const std::string& path)
{
	if (path.empty())
		return 0;
	note_progress(ref, load_time, path);
	if (!check_args(ref, load_time, path))
		return 0;
	// A scratch_array path never opens a file; it loads the sixteen scratch bytes as a 2 x 2
	// image.
	if (path.rfind("scratch_array", 0) == 0)
		return load_texture_mem_idx(ref, options, s_scratch, 2, 2, path);
	return load_texture_idx(fail_mode, ref, options, load_time, path);
}

int tman_class::load_texture_idx(tex_fail_mode fail_mode, int ref, tex_filter_type options, tex_load_time load_time,
                                 const std::string& path)
{
	if (ref < 0)
		return 0;
	TEX_obj* obj;
	{
		UTL_cs_guard g(&lock_);
		obj = manual_obj(ref, path, options, fail_mode, load_time);
		obj->fail_mode_ = fail_mode;
		obj->is_mem_ = false;
		obj->mem_.clear();
	}
	return obj->load() ? ref : 0;
}

TEX_obj* tman_class::load_texture_obj(tex_fail_mode fail_mode, tex_filter_type options, tex_load_time load_time,
                                      const std::string& path_in)
{
	if (path_in.empty())
		return nullptr;
	std::string path = path_in;
	crunch_path(path);
	TEX_obj* obj;
	{
		UTL_cs_guard g(&lock_);
		auto it = names_.find(path);
		// A second request for the same path retains the existing object and skips loading; a
		// stale name entry falls through and is overwritten.
		if (it != names_.end() && table_[it->second]) {
			obj = table_[it->second];
			obj->retain();
			return obj;
		}
		const int ref = lowest_free_dynamic();
		names_[path] = ref;
		obj = new TEX_obj(ref, path, options, fail_mode, load_time);
		table_[ref] = obj;
	}
	// The object is returned even if load fails, already retained by its construction.
	obj->load();
	return obj;
}

int tman_class::load_texture_mem_idx(int ref, tex_filter_type options, const void* pixels, int width, int height,
                                     const std::string& name)
{
	if (ref < 0)
		return 0;
	TEX_obj* obj;
	{
		UTL_cs_guard g(&lock_);
		obj = manual_obj(ref, name, options, 0, 0);
		obj->set_mem(pixels, width, height);
	}
	if (!obj->load())
		return 0;
	// Caches the GL name so blank_gl_name needs no lookup.
	if (ref == tex_ref_blank)
		blank_name_ = obj->gl_name();
	return ref;
}

TEX_obj* tman_class::load_texture_mem_obj(tex_filter_type options, const void* pixels, int width, int height,
                                          const std::string& name)
{
	TEX_obj* obj;
	{
		UTL_cs_guard g(&lock_);
		const int ref = lowest_free_dynamic();
		// Memory objects get no names_ entry, so they are never shared by name.
		obj = new TEX_obj(ref, name, options, 0, 0);
		obj->set_mem(pixels, width, height);
		table_[ref] = obj;
	}
	obj->load();
	return obj;
}

TEX_obj* tman_class::get_known_obj(int ref)
{
	UTL_cs_guard g(&lock_);
	return slot(ref);
}

// The member pointer selects which dimension is read under the lock.
float tman_class::slot_size(int ref, int (TEX_obj::*dim)() const)
{
	UTL_cs_guard g(&lock_);
	const TEX_obj* o = slot(ref);
	return o ? float((o->*dim)()) : 0.0f;
}

float tman_class::tex_dx_tot(int ref) { return slot_size(ref, &TEX_obj::width); }
float tman_class::tex_dy_tot(int ref) { return slot_size(ref, &TEX_obj::height); }
float tman_class::tex_dz_tot(int ref) { return slot_size(ref, &TEX_obj::depth); }

bool tman_class::tex_loaded(int ref)
{
	UTL_cs_guard g(&lock_);
	const TEX_obj* o = slot(ref);
	return o && o->loaded();
}

void tman_class::bind_ref(int ref, int unit)
{
	TEX_obj* obj = get_known_obj(ref);
	if (!obj) {
		char v[64];
		snprintf(v, sizeof(v), "ref=%6.0f", static_cast<double>(ref));
		RADAVI_alert("Null texture - how?", v, "", "", alert_mode_fatal_loc);
		return;
	}
	obj->bind(unit);
}

void tman_class::unload_texture(int ref)
{
	// Dynamic objects are never deleted here, because holders still point at them.
	if (ref >= tex_ref_first_dynamic) {
		TEX_obj* o = get_known_obj(ref);
		char v[64];
		snprintf(v, sizeof(v), "%f", static_cast<double>(ref));
		RADAVI_alert("Error: dynamic textures should be released, not unloaded.", o ? o->name() : std::string(), v, "",
		             alert_mode_fatal_loc);
		return;  // its holders still point at it
	}
	TEX_obj* obj = nullptr;
	{
		UTL_cs_guard g(&lock_);
		obj = slot(ref);
		if (!obj)
			return;
		// References are cleared and the slot forgotten under the lock; the delete happens after
		// it is released.
		obj->nuke_all_refs();
		forget(obj);
	}
	// Clears cached pointers so blank_obj, white_obj and black_obj never return a deleted object.
	if (obj == blank_ || obj == white_ || obj == black_) {
		if (obj == blank_)
			blank_ = nullptr;
		if (obj == white_)
			white_ = nullptr;
		if (obj == black_)
			black_ = nullptr;
	}
	delete obj;
}

void tman_class::purge_unused_texes()
{
	TEX_obj::delete_some_texes();
	std::vector<TEX_obj*> dead;
	{
		UTL_cs_guard g(&lock_);
		// Objects are collected under the lock and deleted after it, so destructors run without it
		// held.
		for (int i = tex_ref_first_dynamic; i < static_cast<int>(table_.size()); ++i) {
			TEX_obj* o = table_[i];
			if (o && !o->has_refs()) {
				forget(o);
				dead.push_back(o);
			}
		}
	}
	for (TEX_obj* o : dead)
		delete o;
}

void TEX_init()
{
	TEX_obj::set_main_thread();
	// Must precede the blank load, which copies these bytes.
	memset(s_scratch, 0x82, sizeof(s_scratch));
	tman.load_texture(0, tex_ref_blank, tex_opt_blank, 2, "scratch_array-blank_gray");
	tman.load_texture(3, tex_ref_black, tex_opt_builtin, 2, "RESOURCE:black.png");
	tman.load_texture(3, tex_ref_black_opaque, tex_opt_builtin, 2, "RESOURCE:black_opaque.png");
	tman.load_texture(3, tex_ref_white, tex_opt_builtin, 2, "RESOURCE:white.png");
	// Read back after the loads, since the slots exist only once load_texture has run.
	tman.blank_ = tman.get_known_obj(tex_ref_blank);
	tman.white_ = tman.get_known_obj(tex_ref_white);
	tman.black_ = tman.get_known_obj(tex_ref_black);
	// Lines are drawn across this texture so their edges fade over one texel.
	static const unsigned char ramp[4 * 4] = {255, 255, 255, 0,   255, 255, 255, 255,
	                                          255, 255, 255, 255, 255, 255, 255, 0};
	// Four texels of four bytes each; only the outer two have 0 in their last byte.
	tman.load_texture_mem_idx(tex_ref_lines, 0x806402, ramp, 4, 1, "lines");
}
