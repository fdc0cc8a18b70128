// The work queue's pieces that need no MPI: its messages and one process's
// players.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

#include "commands/distributed/launcher.h"
#include "commands/distributed/local_players.h"
#include "commands/distributed/standings_codec.h"
#include "commands/distributed/work_messages.h"

namespace arena::distributed {
namespace {

using namespace std::chrono_literals;

// Each value goes through encode and back and must match field by field. The reports cover the
// default, an empty record, a record with a NUL and a newline, an empty failure string as distinct
// from no failure, the largest int32 index with a 70000-byte record, and a negative wanted count.
TEST(WorkMessages, ReportsAndAssignmentsSurviveTheirBytes) {
  // Built with its length so the NUL stays inside; built from the C string alone it would end
  // after "a".
  const std::string binary("a\0b\nc", 5);
  const WorkerReport reports[] = {
      {},
      {3, false, {{0, ""}, {7, "{\"index\":7}"}, {41, binary}}, std::nullopt},
      {0, true, {}, std::string("cannot load library 'x'")},
      {-1, true, {{2147483647, std::string(70000, 'r')}}, std::string()},
  };
  for (const WorkerReport& sent : reports) {
    const WorkerReport got = decode_report(encode(sent));
    EXPECT_EQ(got.wanted, sent.wanted);
    EXPECT_EQ(got.done, sent.done);
    EXPECT_EQ(got.failure, sent.failure);
    ASSERT_EQ(got.records.size(), sent.records.size());
    for (std::size_t i = 0; i < sent.records.size(); ++i) {
      EXPECT_EQ(got.records[i].index, sent.records[i].index);
      EXPECT_EQ(got.records[i].record, sent.records[i].record);
    }
  }
  // Assignments with and without the stop flag, and indices in any order, including 0 and a
  // negative one.
  for (const Assignment& sent : {Assignment{}, Assignment{true, {}}, Assignment{false, {5, 0, 999999, -3}}}) {
    const Assignment got = decode_assignment(encode(sent));
    EXPECT_EQ(got.stop, sent.stop);
    EXPECT_EQ(got.indices, sent.indices);
  }
}

TEST(WorkMessages, BytesThatAreNoWholeMessageAreRefused) {
  const std::vector<char> report = encode(WorkerReport{2, false, {{4, "record"}}, std::string("why")});
  // Every proper prefix, from no bytes up to one short of the whole report, must throw; so must
  // the report with one extra byte. The decoder thus takes exactly one whole message.
  for (std::size_t cut = 0; cut < report.size(); ++cut) {
    EXPECT_THROW(decode_report(std::vector<char>(report.begin(), report.begin() + static_cast<long>(cut))),
                 std::runtime_error)
        << cut;
  }
  std::vector<char> longer = report;
  longer.push_back('x');
  EXPECT_THROW(decode_report(longer), std::runtime_error);
  // A count far past the bytes must not allocate for it.
  std::vector<char> huge_count = encode(Assignment{false, {1}});
  // The test treats bytes 4 to 7 as the index count; with four 0xff bytes it far exceeds the one
  // index that follows.
  huge_count[4] = huge_count[5] = huge_count[6] = huge_count[7] = '\xff';
  EXPECT_THROW(decode_assignment(huge_count), std::runtime_error);
  std::vector<char> unknown_flag = encode(Assignment{});
  // The first byte is taken as the stop flag; 4 must be refused as no known value.
  unknown_flag[0] = 4;
  EXPECT_THROW(decode_assignment(unknown_flag), std::runtime_error);
}

// Polls until count items are collected or 30 seconds pass. When items go missing, the caller gets
// a short vector instead of hanging.
std::vector<FinishedItem> wait_for(LocalPlayers& players, std::size_t count) {
  std::vector<FinishedItem> all;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (all.size() < count && std::chrono::steady_clock::now() < deadline) {
    players.wait(10ms);
    for (FinishedItem& f : players.take_finished()) all.push_back(std::move(f));
  }
  return all;
}

TEST(LocalPlayers, PlaysEveryIndexOnceOnItsThreads) {
  std::atomic<int> concurrent{0};
  std::atomic<int> most{0};
  // Each play counts how many plays run at once, and the sleep keeps them overlapping, so the test
  // can check that three threads never run more than three.
  LocalPlayers players(3, [&](int index) {
    const int now = ++concurrent;
    // Load and store are separate steps, so most can miss a peak but can never go above a real
    // one, which is all EXPECT_LE needs.
    most = std::max(most.load(), now);
    std::this_thread::sleep_for(2ms);
    --concurrent;
    return "r" + std::to_string(index);
  });
  std::vector<int> indices(40);
  // Indices 0, 3, ..., 117, so a record tagged with the wrong index would not match its own.
  for (int i = 0; i < 40; ++i) indices[static_cast<std::size_t>(i)] = i * 3;
  players.add(indices);
  const std::vector<FinishedItem> done = wait_for(players, indices.size());
  ASSERT_EQ(done.size(), indices.size());
  std::set<int> seen;
  for (const FinishedItem& f : done) {
    EXPECT_EQ(f.record, "r" + std::to_string(f.index));
    // insert answers false when an index came back a second time.
    EXPECT_TRUE(seen.insert(f.index).second) << f.index;
  }
  EXPECT_EQ(players.in_flight(), 0);
  EXPECT_LE(most.load(), 3);
  EXPECT_FALSE(players.take_failure());
}

TEST(LocalPlayers, AFailureIsKeptAndDropsTheQueue) {
  std::atomic<bool> release{false};
  // One thread that holds its first item until release, so all four items are queued before any
  // finishes; item 1 throws.
  LocalPlayers players(1, [&](int index) -> std::string {
    while (!release) std::this_thread::sleep_for(1ms);
    if (index == 1) throw std::runtime_error("seat 2 does not load");
    return "fine";
  });
  players.add({0, 1, 2, 3});
  release = true;
  std::optional<std::string> failure;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!failure && std::chrono::steady_clock::now() < deadline) {
    players.wait(10ms);
    failure = players.take_failure();
  }
  EXPECT_EQ(failure, "seat 2 does not load");
  // After the failure, items 2 and 3 are dropped from the queue. Only item 0 finishes, and nothing
  // stays in flight.
  players.wait(10ms);
  EXPECT_EQ(players.in_flight(), 0);
  const std::vector<FinishedItem> done = players.take_finished();
  ASSERT_EQ(done.size(), 1U);
  EXPECT_EQ(done[0].index, 0);
}

TEST(LocalPlayers, DroppedItemsAreNotPlayed) {
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  std::atomic<int> played{0};
  LocalPlayers players(1, [&](int) {
    started = true;
    while (!release) std::this_thread::sleep_for(1ms);
    ++played;
    return std::string();
  });
  players.add({0, 1, 2});
  while (!started) std::this_thread::sleep_for(1ms);
  // The one thread holds item 0; 1 and 2 are still queued.
  const std::vector<int> dropped = players.drop_queued();
  release = true;
  EXPECT_EQ(wait_for(players, 1).size(), 1U);
  // drop_queued hands back the indices it took off the queue, here in the order they were added.
  EXPECT_EQ(dropped, (std::vector<int>{1, 2}));
  // Only the item already held by the thread ran.
  EXPECT_EQ(played.load(), 1);
  EXPECT_EQ(players.in_flight(), 0);
}

TEST(StandingsCodec, EveryFieldComesBackExactly) {
  Standings standings;
  standings.rounds = 46;
  standings.round_limit = 200;
  standings.winner = -1;
  SeatStanding killed;
  killed.index = 0;
  killed.label = "ai:libia.so";
  killed.kind = "library";
  killed.alive = false;
  killed.rounds_survived = 45;
  killed.turns_played = 46;
  killed.bombs_dropped = 13;
  killed.blocks_destroyed = 7;
  killed.bonuses_taken = 1;
  killed.death_cause = DeathCause::kBlast;
  killed.killer = 1;
  killed.death_round = 46;
  killed.timed_turns = 46;
  // 0.1 + 0.2 and 1e-300 need every digit to come back exactly, and the label's quote and newline
  // need escaping, so a lossy codec would fail here.
  killed.mean_turn_ms = 0.1 + 0.2;  // not a short decimal
  killed.max_turn_ms = 1e-300;
  SeatStanding forfeited;
  forfeited.index = 1;
  forfeited.label = "ai:\"odd\" name\n";
  forfeited.kind = "library";
  forfeited.death_cause = DeathCause::kForfeit;
  forfeited.forfeit_reason = "crashed (signal 11)";
  standings.seats = {killed, forfeited};

  const Standings back = decode_standings(encode_standings(standings));
  // Encoding the decoded value must give the same text, which covers every field at once; the
  // checks below spot particular ones.
  EXPECT_EQ(encode_standings(back), encode_standings(standings));
  ASSERT_EQ(back.seats.size(), 2U);
  EXPECT_EQ(back.rounds, 46);
  EXPECT_EQ(back.winner, -1);
  EXPECT_EQ(back.seats[0].death_cause, DeathCause::kBlast);
  EXPECT_EQ(back.seats[0].mean_turn_ms, killed.mean_turn_ms);
  EXPECT_EQ(back.seats[0].max_turn_ms, killed.max_turn_ms);
  EXPECT_EQ(back.seats[1].label, forfeited.label);
  EXPECT_EQ(back.seats[1].forfeit_reason, "crashed (signal 11)");
  EXPECT_EQ(back.seats[1].death_cause, DeathCause::kForfeit);

  // Empty text, an empty object, a bare array and a seat with only its index must all throw
  // instead of yielding defaults.
  for (const char* bad : {"", "{}", "[1]", R"({"rounds":1,"round_limit":2,"winner":0,"seats":[{"index":0}]})"}) {
    EXPECT_THROW(decode_standings(bad), std::runtime_error) << bad;
  }
}

#ifndef _WIN32
// Clears all four variables, then sets each alone to "0". The answer must be nothing when none is
// set, and exactly the set name otherwise.
TEST(Launcher, EachLaunchersVariableIsRecognised) {
  const char* names[] = {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"};
  for (const char* name : names) unsetenv(name);
  EXPECT_EQ(mpi_launcher_variable(), std::nullopt);
  for (const char* name : names) {
    setenv(name, "0", 1);
    EXPECT_EQ(mpi_launcher_variable(), std::string(name));
    unsetenv(name);
  }
}
#endif

}  // namespace
}  // namespace arena::distributed
