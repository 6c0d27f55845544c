// The bounded queue between stages: capacity, order, time-outs and many readers and writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <thread>
#include <vector>

#include "engine/pipeline/UTL_atomic_fifo.h"

namespace {

// Only the addresses of these slots matter: each one is a distinct pointer value to push through
// the queue, and their contents are never read.
int g_items[8];

TEST(pipeline_fifo, capacity_two_refuses_third_write_and_keeps_order)
{
	// With a zero time-out a write on a full queue fails at once instead of waiting, so the third
	// write shows the capacity of two.
	UTL_atomic_fifo<int*> q(2);
	EXPECT_TRUE(q.write(&g_items[0], 0));
	EXPECT_TRUE(q.write(&g_items[1], 0));
	EXPECT_FALSE(q.write(&g_items[2], 0));

	int* got = nullptr;
	ASSERT_TRUE(q.read(got, 0));
	EXPECT_EQ(got, &g_items[0]);
	// Reading one item frees a slot, so this write fits, and the queue again holds two items:
	// items 1 and 2.
	EXPECT_TRUE(q.write(&g_items[2], 0));
	EXPECT_FALSE(q.write(&g_items[3], 0));

	ASSERT_TRUE(q.read(got, 0));
	EXPECT_EQ(got, &g_items[1]);
	ASSERT_TRUE(q.read(got, 0));
	EXPECT_EQ(got, &g_items[2]);
	// A known value in the out-parameter lets the next check show that a read on an empty queue
	// leaves it unchanged.
	got = &g_items[7];
	EXPECT_FALSE(q.read(got, 0));
	EXPECT_EQ(got, &g_items[7]) << "a failed read leaves the item alone";
}

TEST(pipeline_fifo, order_survives_many_wrap_arounds)
{
	// Capacity 3 against 64 items makes the read and write positions wrap around the storage about
	// twenty times.
	UTL_atomic_fifo<int*> q(3);
	int next_in = 0, next_out = 0;
	static int values[64];
	while (next_out < 64) {
		// Each pass fills the queue and then takes one item. The first pass writes values 0 to 2
		// and reads 0; after that each pass writes one more item and reads the next.
		while (next_in < 64 && q.write(&values[next_in], 0))
			++next_in;
		int* got = nullptr;
		ASSERT_TRUE(q.read(got, 0));
		EXPECT_EQ(got, &values[next_out]);
		++next_out;
	}
}

TEST(pipeline_fifo, timed_waits_give_up_on_empty_and_full_queues)
{
	UTL_atomic_fifo<int*> q(1);
	int* got = nullptr;
	// A 20 ms wait on an empty queue, and below on a full one, must give up and return false.
	EXPECT_FALSE(q.read(got, 20));
	ASSERT_TRUE(q.write(&g_items[0], 20));
	EXPECT_FALSE(q.write(&g_items[1], 20));
	// The timed failures gave their units back: the queue still holds exactly one item.
	ASSERT_TRUE(q.read(got, 0));
	EXPECT_EQ(got, &g_items[0]);
	EXPECT_FALSE(q.read(got, 0));
	EXPECT_TRUE(q.write(&g_items[1], 0));
}

TEST(pipeline_fifo, a_waiting_reader_takes_an_item_written_later)
{
	UTL_atomic_fifo<int*> q(4);
	int* got = nullptr;
	// A time-out of -1 waits without limit. The write may land before or after the reader starts
	// waiting, and the item must arrive either way.
	std::thread reader([&] { q.read(got, -1); });
	q.write(&g_items[5], -1);
	reader.join();
	EXPECT_EQ(got, &g_items[5]);
}

// Several writers and readers on a small queue: every item comes out exactly once, and the
// items of any one writer leave in the order that writer put them in.
TEST(pipeline_fifo, several_readers_and_writers_each_item_exactly_once)
{
	// 15000 items through seven slots make writers and readers block on each other many times.
	constexpr int writers = 3, readers = 4, per_writer = 5000;
	struct item {
		int writer, seq;
	};
	std::vector<std::vector<item>> made(writers);
	for (int w = 0; w < writers; ++w)
		for (int i = 0; i < per_writer; ++i)
			made[w].push_back({w, i});

	UTL_atomic_fifo<item*> q(7);
	// The barrier holds every thread until all seven are ready, so reading and writing overlap
	// from the start.
	std::barrier go(writers + readers);
	std::vector<std::vector<item*>> taken(readers);
	std::vector<std::thread> threads;
	for (int w = 0; w < writers; ++w)
		threads.emplace_back([&, w] {
			go.arrive_and_wait();
			for (item& it : made[w])
				q.write(&it, -1);
		});
	for (int r = 0; r < readers; ++r)
		threads.emplace_back([&, r] {
			go.arrive_and_wait();
			for (;;) {
				item* it = nullptr;
				q.read(it, -1);
				// A null pointer is the end marker, and each reader stops after taking one.
				if (!it)
					return;
				taken[r].push_back(it);
			}
		});
	// Writers are joined before any marker is written, so the markers queue behind every real
	// item. With four readers each stopping on one marker, exactly four markers are needed.
	for (int w = 0; w < writers; ++w)
		threads[w].join();
	for (int r = 0; r < readers; ++r)
		q.write(nullptr, -1);
	for (int r = 0; r < readers; ++r)
		threads[writers + r].join();

	// Each item has its own counter at writer * per_writer + seq; for example, writer 2, seq 10 is
	// slot 10010.
	std::vector<int> seen(writers * per_writer, 0);
	for (const auto& list : taken) {
		// Order is checked within each reader's list only; items of one writer spread over several
		// readers may interleave in any way.
		std::vector<int> last(writers, -1);
		for (const item* it : list) {
			++seen[it->writer * per_writer + it->seq];
			EXPECT_GT(it->seq, last[it->writer]) << "one reader saw a writer's items out of order";
			last[it->writer] = it->seq;
		}
	}
	// A count of 0 means an item was lost, and 2 means it was handed out twice.
	EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
}

}  // namespace
