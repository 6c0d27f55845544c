/*
 * Supplies the failure texts shared by the final steps: tests that decide what an error code is
 * blamed on, the advice and technical-detail sentences, and the per-mirror blame lines gathered
 * from the wizard's install step.
 */
#include "app/Installer-f/flows/final_step_texts.h"

#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "core/base/files/zip/zip_err.h"
#include "engine/driver/install_driver.h"
#include "engine/readers/ins_read_result.h"
#include "engine/readers/release_signature.h"
#include "engine/product/sim_info.h"
#include "core/sockets/UTL_http.h"
#include "core/shell/text/translate.h"

bool final_step_blames_signature(err_code_t code) { return release_sig_is_refusal(code); }

std::string final_step_signature_advice()
{
	return UTL_translate_string(
	    "Nothing was installed, because the release on the servers is not signed by the vendor. "
	    "Please contact Brightfold tech support at ");
}

std::string final_step_technical_text(const std::string& error_text)
{
	return UTL_string_sub(UTL_translate_string("(The technical problem was: %1:cryptic error message%.)"), error_text);
}

bool final_step_blames_network(err_code_t code)
{
	// A bad-network HTTP error and a read result that was not a list both count as network faults.
	if (UTL_http_is_error_bad_net(code) || code == err_make(err_dom_read, ins_read_not_a_list))
		return true;
	// From a disc, an archive that is no archive is a damaged disc, not the network.
	return code == zip_err_open && sim_info.source != ins_src_dvd;
}

std::string mirror_blame_text(const std::vector<mirror_blame>& blamed)
{
	std::string text;
	// Joins lines with single newlines and puts none before the first.
	auto line = [&](const std::string& l) { text += (text.empty() ? "" : "\n") + l; };
	for (const mirror_blame& b : blamed) {
		// Each mirror adds up to two lines, one for each nonzero count. With 1 damaged file and 3
		// odd answers, it gives the singular damaged line and the plural odd-answer line.
		if (b.damaged_files > 0)
			line(UTL_string_sub(UTL_translate_plural(b.damaged_files,
			                                         "Mirror %1:server name% sent damaged data for %2:count% file.",
			                                         "Mirror %1:server name% sent damaged data for %2:count% files."),
			                    b.name, std::to_string(b.damaged_files)));
		if (b.odd_answer_files > 0)
			line(UTL_string_sub(UTL_translate_plural(b.odd_answer_files,
			                                         "Mirror %1:server name% answered oddly for %2:count% file.",
			                                         "Mirror %1:server name% answered oddly for %2:count% files."),
			                    b.name, std::to_string(b.odd_answer_files)));
	}
	return text;
}

void final_step_add_mirror_blame(const wizard_collection& wizard, std::string& message)
{
	// Only the first any_run_install step is read. A blank line separates the blame from any
	// existing message, and nothing is added when no mirror was blamed.
	for (wizard_func* step : wizard.steps)
		if (const auto* run = dynamic_cast<const any_run_install*>(step)) {
			const std::string text = mirror_blame_text(run->blamed_mirrors);
			if (!text.empty())
				message += (message.empty() ? "" : "\n\n") + text;
			return;
		}
}
