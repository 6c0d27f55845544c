// The run-interrupting questions: what is logged, how the answers map (the changed-file check
// box, the abort choice), the defaults with nobody to ask, the plan's question reaching the
// installed answerer, and the very-large-download and install-error questions' texts.
#include "engine/plan/file_conflict_seam.h"
#include "app/Installer-f/flows/questions.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/flows/steps/download_directory.h"
#include "engine/product/sim_info.h"
#include "core/shell/settings/stg.h"
#include "support/log_capture.h"
#include "support/state_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The fixture installs an abort answerer that records each question it is asked and replies with
// `answer`. Because the lambda reads `answer` when it is called, a test can change the reply
// between calls and then inspect every text it was shown.
struct questions : ::testing::Test {
	void SetUp() override
	{
		// The tick box is a global that outlives a test, so it is cleared before each test as well
		// as after it.
		file_modified_apply_to_all = false;
		set_abort_answerer([this](const abort_question& q) {
			asked.push_back(q);
			return answer;
		});
	}
	void TearDown() override
	{
		set_abort_answerer(nullptr);
		set_file_conflict_answerer(nullptr);
		file_modified_apply_to_all = false;
	}
	// These are the globals the tests below overwrite: the settings record, the install source,
	// and the manifest and last-run transfer measurements.
	state_guard<stg_record, ins_data_src, measured_transfer, measured_transfer> saved{
	    stg, sim_info.source, s_manifest_transfer, s_last_run_transfer};
	std::vector<abort_question> asked;
	// This is the reply of the recording answerer. True means abort, since abort_alert is expected
	// to return exactly this value.
	bool answer = false;
	log_capture log;
};

TEST_F(questions, abort_alert_logs_question_and_answer)
{
	// The first pass aborts and the second continues, so both decisions reach the log in that
	// order.
	for (bool abort : {true, false}) {
		answer = abort;
		EXPECT_EQ(
		    abort_alert("TITLE", "The message.", "Stop", "the run.", "Go on", "with it.", question_cancel_install),
		    abort);
	}
	ASSERT_EQ(asked.size(), 2u);
	EXPECT_EQ(asked[0].kind, question_cancel_install);
	EXPECT_EQ(asked[0].title, "TITLE");
	EXPECT_EQ(asked[0].message, "The message.");
	EXPECT_EQ(asked[0].abort_label, "Stop");
	EXPECT_EQ(asked[0].abort_detail, "the run.");
	EXPECT_EQ(asked[0].continue_label, "Go on");
	EXPECT_EQ(asked[0].continue_detail, "with it.");
	const std::string t = log.text();
	// The later searches start at the alert's header line, so a match can only come from text
	// logged with or after the alert.
	const size_t first = t.find("DLG: Displaying alert:");
	ASSERT_NE(first, std::string::npos) << t;
	const size_t abort_at = t.find("\tUser decided to abort.", first);
	const size_t cont_at = t.find("\tUser decided to continue.", first);
	EXPECT_NE(t.find("\tTITLE", first), std::string::npos);
	EXPECT_NE(t.find("\tThe message.", first), std::string::npos);
	ASSERT_NE(abort_at, std::string::npos) << t;
	ASSERT_NE(cont_at, std::string::npos) << t;
	// The abort line comes first because the loop answered true first.
	EXPECT_LT(abort_at, cont_at);
}

TEST_F(questions, defaults_without_answerer)
{
	// With no answerer, only an install error aborts by default. A cancel question, a
	// huge-download question and a call that names no kind all continue.
	set_abort_answerer(nullptr);
	EXPECT_TRUE(abort_alert("t", "m", "a", "ad", "c", "cd", question_install_error));
	EXPECT_FALSE(abort_alert("t", "m", "a", "ad", "c", "cd", question_cancel_install));
	EXPECT_FALSE(abort_alert("t", "m", "a", "ad", "c", "cd", question_huge_download));
	EXPECT_FALSE(abort_alert("t", "m", "a", "ad", "c", "cd"));
}

TEST_F(questions, file_modified_answer_mapping)
{
	// In this mapping, command 0 is replace, 1 is keep, 4 is cancel and any other value (7, -1) is
	// keep. The check box turns replace and keep into their all-in-folder forms, but cancel stays
	// cancel.
	struct map_case {
		int command;
		bool all;
		int want;
	};
	const map_case cases[] = {
	    {0, false, file_conflict_replace},        {1, false, file_conflict_keep},
	    {4, false, file_conflict_cancel},         {0, true, file_conflict_replace_all_in_dir},
	    {1, true, file_conflict_keep_all_in_dir}, {4, true, file_conflict_cancel},
	    {7, false, file_conflict_keep},           {-1, true, file_conflict_keep},
	};
	for (const map_case& c : cases)
		EXPECT_EQ(file_modified_answer(c.command, c.all), c.want) << c.command << " " << c.all;
}

TEST_F(questions, plan_question_reaches_the_answerer_with_the_check_box)
{
	std::vector<std::pair<std::string, bool>> seen;
	int button = file_conflict_keep;
	// The answerer calls the same pair of hooks a dialog would: file_modified_asking to log the
	// question, and file_modified_answered to turn the pressed button and the global tick box into
	// the decision.
	set_file_conflict_answerer([&](const std::string& path, bool is_delete) {
		file_modified_asking(path, is_delete);
		seen.push_back({path, is_delete});
		return int(file_modified_answered(button));
	});
	EXPECT_EQ(prompt_for_modified_file_decision("a/b.txt", false), file_conflict_keep);
	file_modified_apply_to_all = true;  // ticked in one dialog, it stays ticked for the next
	// While the box stays ticked, keep becomes keep_all_in_dir and, on the next call, replace
	// becomes replace_all_in_dir. Cancel passes through unchanged.
	EXPECT_EQ(prompt_for_modified_file_decision("a/c.txt", true), file_conflict_keep_all_in_dir);
	button = file_conflict_replace;
	EXPECT_EQ(prompt_for_modified_file_decision("a/d.txt", false), file_conflict_replace_all_in_dir);
	button = file_conflict_cancel;
	EXPECT_EQ(prompt_for_modified_file_decision("a/e.txt", false), file_conflict_cancel);
	ASSERT_EQ(seen.size(), 4u);
	// The path and the delete flag reach the answerer exactly as the plan passed them.
	EXPECT_EQ(seen[1], std::make_pair(std::string("a/c.txt"), true));
	const std::string t = log.text();
	// "(delete)" is logged only for a/c.txt, the one call made with is_delete true.
	EXPECT_NE(t.find("Asking about the changed file a/c.txt (delete)."), std::string::npos) << t;
	EXPECT_NE(t.find("User decided to keep all in this folder."), std::string::npos) << t;
	EXPECT_NE(t.find("User decided to cancel the installation."), std::string::npos) << t;

	set_file_conflict_answerer(nullptr);  // unhooked: the plan keeps changed files
	EXPECT_EQ(prompt_for_modified_file_decision("a/f.txt", false), file_conflict_keep);
	// The count is still 4, which shows the unhooked call never reached the lambda.
	EXPECT_EQ(seen.size(), 4u);
}

// Only a full network install whose download is at least huge_download_kb is asked about. One KB
// below the limit, or another source even at twice it, asks nothing. With `answer` false the
// function returns true (go on) either way.
TEST_F(questions, huge_download_question_threshold)
{
	struct huge_case {
		ins_data_src source;
		double kb;
		bool asked;
	};
	const huge_case cases[] = {
	    {ins_src_net_full, huge_download_kb, true},
	    {ins_src_net_full, huge_download_kb - 1, false},
	    {ins_src_net, huge_download_kb * 2, false},
	    {ins_src_dvd, huge_download_kb * 2, false},
	};
	for (const huge_case& c : cases) {
		// The log of questions is cleared so that each case counts only its own question.
		asked.clear();
		sim_info.source = c.source;
		stg.download_total_kb = c.kb;
		answer = false;
		EXPECT_TRUE(UTIL_question_huge_dls());
		EXPECT_EQ(asked.size(), c.asked ? 1u : 0u) << c.kb;
	}
}

TEST_F(questions, huge_download_question_texts_and_answers)
{
	sim_info.source = ins_src_net_full;
	stg.download_total_kb = huge_download_kb;
	// 40,000,000 KB is shown as "40.0 GB", which means the text divides by 1,000,000, not by
	// 1024².
	stg.install_total_kb = 40000000;
	// The last-run measurement is emptied so that a value left from elsewhere cannot change the
	// hours the message is expected to show.
	s_last_run_transfer = {};
	s_manifest_transfer = {1e6, 1.0};  // 1 MB/s: 31,457 s, 8 hours
	answer = true;                // "Change Scenery"
	// Answering abort ("Change Scenery") makes the function return false, which stops the install.
	EXPECT_FALSE(UTIL_question_huge_dls());
	answer = false;  // "Continue Install"
	EXPECT_TRUE(UTIL_question_huge_dls());
	ASSERT_EQ(asked.size(), 2u);
	const abort_question& q = asked[0];
	EXPECT_EQ(q.kind, question_huge_download);
	EXPECT_EQ(q.title, "LONG INSTALLATION TIME EXPECTED");
	EXPECT_EQ(q.message,
	          "You have selected a very large amount of scenery to install.\n\nThis will take approximately 8 hours "
	          "to complete, and it will consume 40.0 GB on your hard drive.");
	EXPECT_EQ(q.abort_label, "Change Scenery");
	EXPECT_EQ(q.abort_detail, "To select less scenery for a faster installation.");
	EXPECT_EQ(q.continue_label, "Continue Install");
	EXPECT_EQ(q.continue_detail, "To keep your current scenery selection (and corresponding long installation time).");
}

// Without a measured rate worth trusting the question says no number of hours.
TEST_F(questions, huge_download_question_without_a_trusted_rate_gives_no_time)
{
	sim_info.source = ins_src_net_full;
	stg.download_total_kb = huge_download_kb;
	stg.install_total_kb = 40000000;
	s_last_run_transfer = {};
	s_manifest_transfer = {50e3, 0.01};  // a small manifest over loopback
	answer = false;
	// Even without an estimate the question is still asked, and continuing still returns true.
	EXPECT_TRUE(UTIL_question_huge_dls());
	ASSERT_EQ(asked.size(), 1u);
	EXPECT_EQ(asked[0].message,
	          "You have selected a very large amount of scenery to install.\n\nThis will take a long time to "
	          "complete, and it will consume 40.0 GB on your hard drive.");
}

TEST_F(questions, install_error_question_text)
{
	for (bool stop : {true, false}) {
		// UTIL_cancel_install returns the answer as given: true cancels the update.
		answer = stop;
		EXPECT_EQ(UTIL_cancel_install("An error occurred during update:", "You can continue.", "Cancel", "the update.",
		                              "Continue", "the update."),
		          stop);
	}
	ASSERT_EQ(asked.size(), 2u);
	EXPECT_EQ(asked[0].kind, question_install_error);
	// The title is fixed whatever texts are passed. The message is the first text, a blank line,
	// the driver's error text followed by a period, a blank line, and then the second text.
	EXPECT_EQ(asked[0].title, "CANCEL INSTALLATION IN PROGRESS?");
	// No install has failed here, so the driver's text is empty.
	EXPECT_EQ(asked[0].message, "An error occurred during update:\n\n.\n\nYou can continue.");
	EXPECT_EQ(asked[0].abort_label, "Cancel");
	EXPECT_EQ(asked[0].continue_label, "Continue");
}

}  // namespace
