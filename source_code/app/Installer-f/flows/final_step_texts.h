#pragma once
// Texts that every wizard's final step shows the same way after a failure.
#include <string>
#include <vector>
#include "core/base/errors/err_code.h"

struct mirror_blame;
class wizard_collection;

// "(The technical problem was: ...)" with the wizard's error text, translated.
std::string final_step_technical_text(const std::string& error_text);

// Whether the final step advises checking the internet connection: the network failures of the
// HTTP layer, and a server answer that was not what was asked for at all (a network login page
// answers every address with a page of its own) while installing from the network.
bool final_step_blames_network(err_code_t code);

// A release refused for its signature (or an older signed server list): the final step says so
// in place of the network or try-later advice. The advice ends before the support address.
bool final_step_blames_signature(err_code_t code);
std::string final_step_signature_advice();

// One line per mirror a run blamed: "Mirror X sent damaged data for N files." and "Mirror X
// answered oddly for N files."; "" when none was blamed.
std::string mirror_blame_text(const std::vector<mirror_blame>& blamed);
// Appends to a final step's message, as a paragraph of its own, what the wizard's last install
// run blamed on its mirrors, so the pilot can tell a bad mirror from a bad line.
void final_step_add_mirror_blame(const wizard_collection& wizard, std::string& message);
