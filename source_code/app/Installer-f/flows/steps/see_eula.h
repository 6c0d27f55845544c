#pragma once
// The licence agreement: Continue only once the agreement box is ticked. Leaving it forward gives
// the usage-data answer: nothing is sent before that.
#include "app/Installer-f/wizard/wizard_func.h"

// Who takes the usage-data answer: analytics (a folder above the flows) puts in its own, which
// also starts the session; until then the answer is only kept in the settings.
typedef void (*usage_consent_fn)(int send);
void set_usage_consent_taker(usage_consent_fn fn);

class see_eula : public wizard_func {
public:
	explicit see_eula(wizard_collection* owner);

	wizard_func* go(wizard_screen& screen) override;
	gui_widget_controller* build_screen_body() override;
	// Continue hands the usage-data box to analytics as the person's consent.
	bool check_can_close(ins_btn_type cause) override;
	bool holds_choices() const override { return agreed || usage_data; }
	wizard_offer offer() override
	{
		return {.kind = wiz_offers_licence, .agreed = &agreed, .usage_data = &usage_data};
	}

	int agreed = 0;      // bound to the body's check box; kept across visits
	int usage_data = 0;  // the usage-data box: unticked until the person ticks it; kept across visits
};
