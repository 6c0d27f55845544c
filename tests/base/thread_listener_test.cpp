/*
 * Checks how a postcard sends its message and param to each registered listener, and how postcard
 * and listener keep their lists of each other in step. Each test listener logs its id when called
 * and can then act on the listener set in the middle of a send: it can unregister itself, delete
 * itself, or delete a neighbour. The parameterised test gives the listeners ids in address order,
 * so the expected call lists follow pointer order. The remaining tests cover destruction from
 * either side, adding a listener twice, copying a postcard and the dead state.
 */
#include "core/base/thread/UTL_listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct call_log {
	std::vector<int> ids;  // listener ids in call order
};

// What a listener does while it receives the message.
enum action_t {
	act_none,
	act_unregister_self,
	act_delete_self,
	act_delete_next,
	act_delete_prev,
	act_unregister_self_delete_next
};

struct test_listener : UTL_listener {
	int id;
	call_log* log;
	action_t action = act_none;
	UTL_postcard* card = nullptr;
	// Shared table indexed by id. The destructor nulls its own entry, so a later kill or the final
	// cleanup loop deletes a null pointer, which C++ treats as a no-op.
	std::vector<test_listener*>* slots = nullptr;  // by id; null once deleted
	long last_message = 0, last_param = 0;

	test_listener(int i, call_log* l) : id(i), log(l) {}
	~test_listener() override
	{
		if (slots)
			(*slots)[id] = nullptr;
	}
	// Deletes through the table rather than a saved pointer, so killing a listener that is already
	// gone does nothing.
	void kill(int other) { delete (*slots)[other]; }
	// The id is logged before the action runs, so a listener that deletes itself still shows up in
	// the call order.
	void ReceiveMessage(long message, long param) override
	{
		log->ids.push_back(id);
		last_message = message;
		last_param = param;
		switch (action) {
		case act_none: break;
		case act_unregister_self: card->RemoveListener(this); break;
		// After this line no member is read, because the object is gone. The switch only breaks
		// out.
		case act_delete_self: delete this; break;
		case act_delete_next: kill(id + 1); break;
		case act_delete_prev: kill(id - 1); break;
		case act_unregister_self_delete_next:
			card->RemoveListener(this);
			kill(id + 1);
			break;
		}
	}
};

struct send_case {
	const char* name;
	// Only listener 1 acts. With four listeners this puts one listener before it and two after it.
	action_t action_of_second;  // listener 1 of 0..3 (ids in ascending address order)
	std::vector<int> expect_calls;
	std::vector<int> expect_left;
};

class postcard_send : public ::testing::TestWithParam<send_case> {};

TEST_P(postcard_send, reaches_every_live_listener_in_address_order)
{
	const send_case& c = GetParam();
	call_log log;
	// Allocate, then number by address so id order is pointer order.
	std::vector<test_listener*> slots;
	for (int i = 0; i < 4; ++i)
		slots.push_back(new test_listener(0, &log));
	// Sorting the freshly allocated pointers makes slot i the i-th lowest address, and ids are
	// assigned from that order.
	std::sort(slots.begin(), slots.end(), std::less<test_listener*>());
	// No initial listener is passed. All four are added below and carry message 7 and param -3.
	UTL_postcard card(nullptr, 7, -3);
	for (int i = 0; i < 4; ++i) {
		slots[i]->id = i;
		slots[i]->slots = &slots;
		slots[i]->card = &card;
		card.AddListener(slots[i]);
	}
	// The other three keep act_none and only log.
	slots[1]->action = c.action_of_second;

	card.send();
	EXPECT_EQ(log.ids, c.expect_calls);

	std::vector<int> left;
	for (UTL_listener* l : card.listeners())
		left.push_back(static_cast<test_listener*>(l)->id);
	EXPECT_EQ(left, c.expect_left);

	// A second send reaches exactly the listeners left.
	log.ids.clear();
	// The second send checks that the set left after the first send is exactly what is delivered
	// to.
	card.send();
	EXPECT_EQ(log.ids, c.expect_left);

	// Listeners still registered are deleted while the card is alive. Their destructors take them
	// off the card, as the two-broadcaster test shows.
	for (int i = 0; i < 4; ++i)
		delete slots[i];  // null for the ones deleted during the send
}

// Traces: in deletes_the_next, listener 1 deletes 2 before 2 is reached, so the calls are 0,1,3.
// In deletes_the_one_before, 0 was already called, so all four are called but 0 is gone
// afterwards.
INSTANTIATE_TEST_SUITE_P(
    cases, postcard_send,
    ::testing::Values(
        send_case{"nobody_changes", act_none, {0, 1, 2, 3}, {0, 1, 2, 3}},
        send_case{"unregisters_itself", act_unregister_self, {0, 1, 2, 3}, {0, 2, 3}},
        send_case{"deletes_itself", act_delete_self, {0, 1, 2, 3}, {0, 2, 3}},
        send_case{"deletes_the_next", act_delete_next, {0, 1, 3}, {0, 1, 3}},
        send_case{"deletes_the_one_before", act_delete_prev, {0, 1, 2, 3}, {1, 2, 3}},
        send_case{"unregisters_itself_and_deletes_the_next", act_unregister_self_delete_next, {0, 1, 3}, {0, 3}}),
    [](const ::testing::TestParamInfo<send_case>& i) { return std::string(i.param.name); });

TEST(postcard, carries_message_and_param)
{
	call_log log;
	test_listener l(0, &log);
	// The constructor's first argument is registered as a listener. send delivers the stored 42
	// and 99.
	UTL_postcard card(&l, 42, 99);
	card.send();
	EXPECT_EQ(l.last_message, 42);
	EXPECT_EQ(l.last_param, 99);
}

TEST(listener, destroyed_while_registered_with_two_broadcasters_leaves_both)
{
	call_log log;
	auto gone = std::make_unique<test_listener>(1, &log);
	test_listener stays(2, &log);
	UTL_postcard a(gone.get(), 1, 0), b(gone.get(), 2, 0);
	a.AddListener(&stays);
	b.AddListener(&stays);
	EXPECT_EQ(gone->broadcasters().size(), 2u);

	// Destroying the listener removes it from both postcards. Each one then reaches only the
	// listener with id 2.
	gone.reset();
	EXPECT_EQ(a.listeners().size(), 1u);
	EXPECT_EQ(b.listeners().size(), 1u);
	a.send();
	b.send();
	EXPECT_EQ(log.ids, (std::vector<int>{2, 2}));
}

TEST(listener, destroyed_broadcaster_leaves_its_listeners)
{
	call_log log;
	test_listener l(0, &log);
	{
		// Each postcard appears in the listener's broadcaster list until its scope ends.
		UTL_postcard a(&l, 1, 0), b(&l, 2, 0);
		EXPECT_EQ(l.broadcasters().size(), 2u);
	}
	EXPECT_TRUE(l.broadcasters().empty());
}

TEST(postcard, is_dead_once_nobody_listens)
{
	call_log log;
	// A postcard built with a null listener has nobody to reach and is dead from the start.
	EXPECT_TRUE(UTL_postcard(nullptr, 1, 2).dead());

	auto l = std::make_unique<test_listener>(0, &log);
	UTL_postcard card(l.get(), 1, 2);
	EXPECT_FALSE(card.dead());
	// Destroying the only listener makes the card dead, and a later send calls nobody.
	l.reset();
	EXPECT_TRUE(card.dead());
	card.send();
	EXPECT_TRUE(log.ids.empty());
}

TEST(postcard, adding_twice_registers_once)
{
	call_log log;
	test_listener l(0, &log);
	UTL_postcard card(&l, 1, 2);
	// l is already registered by the constructor, so adding it again leaves one link on each side.
	card.AddListener(&l);
	EXPECT_EQ(card.listeners().size(), 1u);
	EXPECT_EQ(l.broadcasters().size(), 1u);
	card.send();
	EXPECT_EQ(log.ids, std::vector<int>{0});
}

TEST(postcard, copy_registers_the_same_listeners_on_its_own)
{
	call_log log;
	test_listener l1(1, &log), l2(2, &log);
	auto original = std::make_unique<UTL_postcard>(&l1, 5, 6);
	original->AddListener(&l2);
	// The copy takes message and param and registers itself with l1 and l2 separately, so l1
	// counts two broadcasters.
	UTL_postcard copy(*original);
	EXPECT_EQ(copy.message, 5);
	EXPECT_EQ(copy.param, 6);
	EXPECT_EQ(l1.broadcasters().size(), 2u);

	// Destroying the original drops only its own link. The copy still reaches both listeners with
	// message 5.
	original.reset();
	EXPECT_EQ(l1.broadcasters().size(), 1u);
	copy.send();
	EXPECT_EQ(log.ids.size(), 2u);
	EXPECT_EQ(l2.last_message, 5);
}

}  // namespace
