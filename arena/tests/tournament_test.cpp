// The tournament: standings pooled into the results table, matches on
// several threads, the CSV and JSON outputs, and the progress bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/tournament/progress_bar.h"
#include "commands/tournament/tournament_formats.h"
#include "commands/tournament/tournament_runner.h"
#include "commands/tournament/tournament_seats.h"
#include "commands/tournament/tournament_table.h"
#include "rules/bots.h"
#include "rules/errors.h"
#include "rules/match.h"
#include "rules/rng.h"

namespace arena::app {
namespace {

// Fields not set here keep SeatStanding's defaults; the helpers below build on this one and then
// change only what a death changes.
SeatStanding alive(int index, const std::string& label, int rounds) {
  SeatStanding s;
  s.index = index;
  s.label = label;
  s.rounds_survived = rounds;
  return s;
}

// A seat blasted in death_round survived the rounds before it, so blasted(1, "greedy", 0, 30) has
// rounds_survived 29; a killer equal to the seat's own index is counted as a suicide, as the
// second case below shows.
SeatStanding blasted(int index, const std::string& label, int killer, int death_round) {
  SeatStanding s = alive(index, label, death_round - 1);
  s.alive = false;
  s.death_cause = DeathCause::kBlast;
  s.killer = killer;
  s.death_round = death_round;
  return s;
}

// Built on blasted with killer -1 so that no seat gets a kill for it, then the cause is
// overwritten to kForfeit.
SeatStanding forfeited(int index, const std::string& label, int death_round) {
  SeatStanding s = blasted(index, label, -1, death_round);
  s.death_cause = DeathCause::kForfeit;
  return s;
}

// round_limit is fixed at 200, so a case with rounds 200 and winner -1 stands for a match that
// reached the limit; winner -1 means no seat won.
Standings match(int rounds, int winner, std::vector<SeatStanding> seats) {
  Standings s;
  s.rounds = rounds;
  s.round_limit = 200;
  s.winner = winner;
  s.seats = std::move(seats);
  return s;
}

// One expected row of the table, in the order the table lists its kinds.
struct Row {
  std::string label;
  long long matches, wins, draws, losses, suicides, kills, forfeits;
};

void expect_rows(const TournamentTable& table, const std::vector<Row>& expected) {
  // Asserted first so that the indexing below stays in range; the rows are compared in order, so
  // the order of kinds matters too.
  ASSERT_EQ(table.kinds().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const KindResults& k = table.kinds()[i];
    const Row& e = expected[i];
    SCOPED_TRACE(e.label);
    EXPECT_EQ(k.label, e.label);
    EXPECT_EQ(k.matches, e.matches);
    EXPECT_EQ(k.wins, e.wins);
    EXPECT_EQ(k.draws, e.draws);
    EXPECT_EQ(k.losses, e.losses);
    EXPECT_EQ(k.suicides, e.suicides);
    EXPECT_EQ(k.kills, e.kills);
    EXPECT_EQ(k.forfeits, e.forfeits);
  }
}

TEST(ArenaTournamentTable, OneMatchPerCase) {
  struct Case {
    const char* name;
    Standings standings;
    std::vector<Row> rows;
  };
  // The expected rows follow the order in which the seats' labels first appear. In the pooled case
  // both "ai" seats share one row: matches counts the match once, while each seat adds its own win
  // or loss, so ai shows 1 win and 1 loss. greedy's killer is its own seat 2, which makes it a
  // suicide.
  const Case cases[] = {
      {"a kill wins",
       match(30, 0, {alive(0, "ai", 30), blasted(1, "greedy", 0, 30)}),
       {{"ai", 1, 1, 0, 0, 0, 1, 0}, {"greedy", 1, 0, 0, 1, 0, 0, 0}}},
      {"a suicide is no kill",
       match(12, 1, {blasted(0, "ai", 0, 12), alive(1, "idle", 12)}),
       {{"ai", 1, 0, 0, 1, 1, 0, 0}, {"idle", 1, 1, 0, 0, 0, 0, 0}}},
      {"the killer's row comes after its victim's",
       match(9, 1, {blasted(0, "random", 1, 9), alive(1, "greedy", 9)}),
       {{"random", 1, 0, 0, 1, 0, 0, 0}, {"greedy", 1, 1, 0, 0, 0, 1, 0}}},
      {"both alive at the round limit draw",
       match(200, -1, {alive(0, "ai", 200), alive(1, "idle", 200)}),
       {{"ai", 1, 0, 1, 0, 0, 0, 0}, {"idle", 1, 0, 1, 0, 0, 0, 0}}},
      {"dying together in the last round draws, each kill counted",
       match(40, -1, {blasted(0, "ai", 1, 40), blasted(1, "greedy", 0, 40)}),
       {{"ai", 1, 0, 1, 0, 0, 1, 0}, {"greedy", 1, 0, 1, 0, 0, 1, 0}}},
      {"dead before a drawn end loses",
       match(200, -1, {blasted(0, "random", 2, 50), alive(1, "idle", 200), alive(2, "greedy", 200)}),
       {{"random", 1, 0, 0, 1, 0, 0, 0}, {"idle", 1, 0, 1, 0, 0, 0, 0}, {"greedy", 1, 0, 1, 0, 0, 1, 0}}},
      {"seats of one player are pooled (one match, two seats), a kill of a same-player seat included",
       match(25, 0, {alive(0, "ai", 25), blasted(1, "ai", 0, 25), blasted(2, "greedy", 2, 20)}),
       {{"ai", 1, 1, 0, 1, 0, 1, 0}, {"greedy", 1, 0, 0, 1, 1, 0, 0}}},
      {"a forfeit loses and kills nobody",
       match(3, 1, {forfeited(0, "ai:x.so", 3), alive(1, "idle", 3)}),
       {{"ai:x.so", 1, 0, 0, 1, 0, 0, 1}, {"idle", 1, 1, 0, 0, 0, 0, 0}}},
  };
  // Each case gets a fresh table so that counts do not carry over from one case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TournamentTable table;
    table.add(c.standings);
    EXPECT_EQ(table.matches(), 1);
    expect_rows(table, c.rows);
  }
}

// Rounds survived average over matches: (100 + 20) / 2 = 60. Turn times are weighted by timed
// turns: (100 * 1.0 + 300 * 3.0) / 400 = 2.5. The max is the larger of 4.0 and 2.5.
TEST(ArenaTournamentTable, MeansOverMatchesAndTurns) {
  TournamentTable table;
  SeatStanding a = alive(0, "ai", 100);
  a.timed_turns = 100;
  a.mean_turn_ms = 1.0;
  a.max_turn_ms = 4.0;
  SeatStanding b = blasted(0, "ai", 1, 21);  // survived 20 rounds
  b.timed_turns = 300;
  b.mean_turn_ms = 3.0;
  b.max_turn_ms = 2.5;
  table.add(match(100, 0, {a, alive(1, "idle", 100)}));
  table.add(match(21, 1, {b, alive(1, "idle", 21)}));
  const KindResults& ai = table.kinds()[0];
  EXPECT_DOUBLE_EQ(ai.mean_rounds_survived(), 60.0);
  EXPECT_DOUBLE_EQ(ai.mean_turn_ms(), 2.5) << "weighted by the turns of each match";
  EXPECT_DOUBLE_EQ(ai.turn_ms_max, 4.0);
  const KindResults& idle = table.kinds()[1];
  // idle has no timed turns, so its mean is 0 rather than a division by zero, and format_table
  // shows a dash in place of a time.
  EXPECT_EQ(idle.timed_turns, 0);
  EXPECT_DOUBLE_EQ(idle.mean_turn_ms(), 0.0);
  EXPECT_NE(format_table(table).find('-'), std::string::npos) << "no time shown without timed turns";
}

// The table without its times, which vary from run to run.
std::string outcomes(const TournamentTable& table) {
  std::ostringstream out;
  for (const KindResults& k : table.kinds()) {
    out << k.label << ' ' << k.matches << ' ' << k.seats << ' ' << k.wins << ' ' << k.draws << ' ' << k.losses << ' '
        << k.rounds_survived << ' ' << k.suicides << ' ' << k.kills << ' ' << k.forfeits << '\n';
  }
  return out.str();
}

// Each name becomes a bot seat; the remaining SeatChoice fields stay empty.
std::vector<SeatChoice> bot_seats(const std::vector<std::string>& names) {
  std::vector<SeatChoice> choices;
  choices.reserve(names.size());
  for (const std::string& n : names) choices.push_back(SeatChoice{SeatChoice::Kind::kBot, n, {}, {}});
  return choices;
}

TournamentTable bot_tournament(const std::vector<std::string>& names, int matches, int jobs,
                               std::vector<Standings>* results = nullptr) {
  // No library path, default settings and an empty trace folder suit seats that are all bots.
  const TournamentSeats seats(bot_seats(names), std::nullopt, {}, {}, false);
  TournamentPlan plan;
  plan.game.height = 11;
  plan.game.width = 11;
  plan.game.seed = 77;
  plan.matches = matches;
  plan.jobs = jobs;
  TournamentHooks hooks;
  hooks.make_seats = [&](int index, std::uint64_t seed) { return seats.make(index, seed); };
  std::vector<int> progress;
  // Every progress report is recorded, and the last one must equal the match count.
  hooks.progress = [&](int done) { progress.push_back(done); };
  std::vector<Standings> played = play_tournament(plan, hooks);
  EXPECT_FALSE(progress.empty());
  if (!progress.empty()) {
    EXPECT_EQ(progress.back(), matches) << "the last report counts every match";
  }
  // The table is filled in the order play_tournament returns the standings, after all matches have
  // finished.
  TournamentTable table;
  for (const Standings& s : played) table.add(s);
  // The standings are moved out only when the caller asks for them, after the table has read them.
  if (results != nullptr) *results = std::move(played);
  return table;
}

TEST(ArenaTournament, BotTablesDoNotDependOnTheThreads) {
  const std::vector<std::string> seats = {"greedy", "random", "greedy", "idle"};
  // The outcomes can match across job counts only if each match's play depends on its index and
  // seed, not on which thread ran it or when.
  const std::string one_job = outcomes(bot_tournament(seats, 24, 1));
  const std::string two_jobs = outcomes(bot_tournament(seats, 24, 2));
  EXPECT_EQ(one_job, two_jobs);
  // rfind at position 0 tests for a prefix, so this also checks that greedy is the first row: it
  // fills seats 0 and 2, giving 24 matches and 48 seats.
  EXPECT_EQ(one_job.rfind("greedy 24 48 ", 0), 0u) << "two seats in each of 24 matches: " << one_job;
}

// The replay copies only the board size and the seed, so the tournament must leave every other
// GameConfig field at its default.
TEST(ArenaTournament, EachMatchReplaysAsASingleMatchWithItsSeed) {
  const std::vector<std::string> names = {"greedy", "random", "random"};
  std::vector<Standings> played;
  bot_tournament(names, 6, 2, &played);
  for (int i : {0, 5}) {
    SCOPED_TRACE("match " + std::to_string(i));
    GameConfig config;
    config.height = 11;
    config.width = 11;
    // match_seed(77, i) and derive_seed(seed, 1 + k) for seat k are meant to rebuild the seeds the
    // tournament gave match i; the first and last matches are checked.
    config.seed = match_seed(77, i);
    std::vector<std::unique_ptr<Seat>> seats;
    for (std::size_t k = 0; k < names.size(); ++k) seats.push_back(make_bot(names[k], derive_seed(config.seed, 1 + k)));
    const Standings alone = Match(config, std::move(seats)).run();
    const Standings& in_tournament = played[static_cast<std::size_t>(i)];
    EXPECT_EQ(alone.rounds, in_tournament.rounds);
    EXPECT_EQ(alone.winner, in_tournament.winner);
    for (std::size_t k = 0; k < names.size(); ++k) {
      EXPECT_EQ(alone.seats[k].rounds_survived, in_tournament.seats[k].rounds_survived);
      EXPECT_EQ(alone.seats[k].bombs_dropped, in_tournament.seats[k].bombs_dropped);
      EXPECT_EQ(alone.seats[k].killer, in_tournament.seats[k].killer);
    }
  }
}

TEST(ArenaTournament, AFailingMatchStopsTheTournamentWithItsError) {
  const TournamentSeats seats(bot_seats({"random", "random"}), std::nullopt, {}, {}, false);
  TournamentPlan plan;
  plan.matches = 50;
  plan.jobs = 2;
  TournamentHooks hooks;
  // Only match 3 fails to build its seats, while the other 49 can still run on the two threads.
  hooks.make_seats = [&](int index, std::uint64_t seed) {
    if (index == 3) throw SetupError("match 3 cannot start");
    return seats.make(index, seed);
  };
  // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the SetupError
  // type come out of play_tournament.
  EXPECT_THROW(
      {
        try {
          play_tournament(plan, hooks);
        } catch (const SetupError& e) {
          EXPECT_STREQ(e.what(), "match 3 cannot start");
          throw;
        }
      },
      SetupError);
}

// Splits one CSV line, quoted fields included.
std::vector<std::string> csv_fields(const std::string& line) {
  // Starts with one empty field, so an empty line yields one empty field. A quote toggles quoting,
  // a doubled quote inside quotes adds one quote, and a comma splits only outside quotes:
  // "a,""b""",c gives a,"b" and c.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

TEST(ArenaTournamentFormats, CsvAndJsonHoldTheTable) {
  // The label holds a comma and quotes, which forces the CSV writer to quote and escape it.
  SeatStanding odd = alive(0, "ai:odd, \"quoted\".so", 80);
  odd.timed_turns = 80;
  odd.mean_turn_ms = 0.125;
  odd.max_turn_ms = 0.75;
  TournamentTable table;
  table.add(match(80, 0, {odd, blasted(1, "greedy", 0, 80)}));
  table.add(match(200, -1, {alive(0, "ai:odd, \"quoted\".so", 200), alive(1, "greedy", 200)}));

  const nlohmann::json json = nlohmann::json::parse(table_json(table));
  EXPECT_EQ(json.at("matches"), 2);
  const nlohmann::json& kinds = json.at("kinds");

  std::istringstream csv(table_csv(table));
  std::string line;
  ASSERT_TRUE(std::getline(csv, line));
  const std::vector<std::string> header = csv_fields(line);
  ASSERT_EQ(kinds.size(), table.kinds().size());
  for (const KindResults& k : table.kinds()) {
    SCOPED_TRACE(k.label);
    ASSERT_TRUE(std::getline(csv, line));
    const std::vector<std::string> fields = csv_fields(line);
    ASSERT_EQ(fields.size(), header.size());
    // The JSON row is found by the position of k within kinds(), which relies on kinds() handing
    // out contiguous storage through data().
    const nlohmann::json& row = kinds[static_cast<std::size_t>(&k - table.kinds().data())];
    ASSERT_EQ(row.size(), header.size()) << "the same columns in both";
    EXPECT_EQ(fields[0], k.label);
    EXPECT_EQ(row.at("player"), k.label);
    // Columns are looked up by name in the header, so their order may differ between CSV and JSON;
    // only their count must agree.
    const std::pair<const char*, double> numbers[] = {{"matches", static_cast<double>(k.matches)},
                                                      {"seats", static_cast<double>(k.seats)},
                                                      {"wins", static_cast<double>(k.wins)},
                                                      {"draws", static_cast<double>(k.draws)},
                                                      {"losses", static_cast<double>(k.losses)},
                                                      {"mean_rounds_survived", k.mean_rounds_survived()},
                                                      {"suicides", static_cast<double>(k.suicides)},
                                                      {"kills", static_cast<double>(k.kills)},
                                                      {"forfeits", static_cast<double>(k.forfeits)},
                                                      {"timed_turns", static_cast<double>(k.timed_turns)},
                                                      {"mean_turn_ms", k.mean_turn_ms()},
                                                      {"max_turn_ms", k.turn_ms_max}};
    for (const auto& [column, value] : numbers) {
      SCOPED_TRACE(column);
      // find returns end() for a missing column, which gives header.size() and fails the assertion
      // below.
      const auto at = static_cast<std::size_t>(std::find(header.begin(), header.end(), column) - header.begin());
      ASSERT_LT(at, header.size());
      EXPECT_NEAR(std::stod(fields[at]), value, 1e-6);
      EXPECT_NEAR(row.at(column).get<double>(), value, 1e-9);
    }
  }
  EXPECT_FALSE(std::getline(csv, line)) << "one line per kind";
}

TEST(ArenaProgressBar, SilentWhenNotATerminal) {
  // A tmpfile is not a terminal, so the bar must write nothing at all.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_FALSE(is_terminal(file));
  {
    ProgressBar bar(file, 5);
    for (int done = 0; done <= 5; ++done) bar.update(done);
    bar.finish();
  }
  // A position of 0 means no byte was written by update, finish or the destructor.
  EXPECT_EQ(std::ftell(file), 0L);
  std::fclose(file);
}

TEST(ArenaProgressBar, Lines) {
  struct Case {
    long long done, total;
    double seconds;
    std::size_t filled;
    const char* shows;
  };
  // The '#' counts (15 for half done, 30 for all done) show a bar 30 wide. The ETA is the
  // remaining matches over the rate: 5 left at 0.5/s gives 0:10, and 7200 left at 1/s gives
  // 2:00:00. Nothing done shows no rate and --:--, and all done shows the elapsed 80 s as 1:20.
  const Case cases[] = {
      {0, 10, 0.0, 0, "] 0/10  ETA --:--"},
      {5, 10, 10.0, 15, "] 5/10  0.5 matches/s  ETA 0:10"},
      {200, 400, 2.0, 15, "] 200/400  100.0 matches/s  ETA 0:02"},
      {1, 7201, 1.0, 0, "ETA 2:00:00"},
      {10, 10, 80.0, 30, "] 10/10  0.1 matches/s  done in 1:20"},
  };
  for (const Case& c : cases) {
    const std::string line = progress_line(c.done, c.total, c.seconds);
    SCOPED_TRACE(line);
    EXPECT_EQ(static_cast<std::size_t>(std::count(line.begin(), line.end(), '#')), c.filled);
    EXPECT_NE(line.find(c.shows), std::string::npos);
  }
}

}  // namespace
}  // namespace arena::app
