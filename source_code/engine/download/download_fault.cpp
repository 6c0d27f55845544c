/*
 * Sorts a failed download into an ins_fault through ordered checks. Exact codes come first, then
 * the HTTP and curl classifiers, then the error domain, then installer error values, and finally
 * the stage. The order decides overlaps: a 404 becomes not_here before the http domain can make it
 * answer. ins_fault_unreachable keeps only the curl errors that mean no contact was made.
 */
#include "engine/download/download_fault.h"

#include <curl/curl.h>

#include "core/sockets/UTL_http.h"

ins_fault ins_fault_of(const ins_err& e)
{
	const err_code_t c = e.code;
	if (c == 0)
		return ins_fault::none;
	if (c == err_cancelled)
		return ins_fault::cancelled;
	if (c == err_make(err_dom_ins, ins_err_passed_over) || c == err_make(err_dom_ins, ins_err_handed_off))
		return ins_fault::passed_over;
	if (UTL_http_is_error_not_here(c))
		return ins_fault::not_here;
	// A 503 or a reset connection is caught here as line, before its domain would make it answer.
	if (UTL_http_is_error_bad_net(c) || UTL_http_is_error_try_later(c))
		return ins_fault::line;
	switch (err_domain(c)) {
	case err_dom_curl:
	case err_dom_http: return ins_fault::answer;
	case err_dom_errno:
	case err_dom_classic: return ins_fault::disk;
	case err_dom_zip:
	case err_dom_7z: return ins_fault::content;
	default: break;
	}
	// Codes outside the domains above are matched by their value against installer error numbers.
	switch (err_value(c)) {
	case ins_err_net_bad_state:
	case ins_err_answer_header:
	case ins_err_answer_encoded:
	case ins_err_answer_too_long: return ins_fault::answer;
	case ins_err_net_alloc:
	case ins_err_write_incoming: return ins_fault::disk;
	default: break;
	}
	// Anything else a stage found wrong in what arrived (a bad archive, a wrong checksum, a
	// refused entry name) is the content's.
	return e.stage == ins_stage_disk ? ins_fault::disk : ins_fault::content;
}

bool ins_fault_unreachable(err_code_t code)
{
	if (err_domain(code) != err_dom_curl)
		return false;
	switch (err_value(code)) {
	case CURLE_COULDNT_RESOLVE_PROXY:
	case CURLE_COULDNT_RESOLVE_HOST:
	case CURLE_COULDNT_CONNECT:
	// Partial bodies and send or receive errors are left out, because those mean the mirror was
	// reached.
	case CURLE_OPERATION_TIMEDOUT: return true;
	default: return false;
	}
}
