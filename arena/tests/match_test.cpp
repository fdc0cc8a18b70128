// Bots, whole matches of bots, the match log and the command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "commands/match/match_options.h"
#include "hosting/service_table.h"
#include "rules/bots.h"
#include "rules/match.h"
#include "rules/match_log.h"
#include "rules/rng.h"

namespace arena {
namespace {

// Seat i gets the seed derive_seed(seed, 1 + i), so each bot has its own stream and a whole match
// repeats from one seed.
std::vector<std::unique_ptr<Seat>> bots(const std::vector<std::string>& names, std::uint64_t seed) {
  std::vector<std::unique_ptr<Seat>> seats;
  for (std::size_t i = 0; i < names.size(); ++i) seats.push_back(make_bot(names[i], derive_seed(seed, 1 + i)));
  return seats;
}

// A 9 by 9 board with no blocks, for tests that place bombs, blocks and players themselves.
GameConfig open_board() {
  GameConfig c;
  c.height = 9;
  c.width = 9;
  c.block_percent = 0;
  return c;
}

TEST(ArenaBots, UnknownNamesMakeNoBot) {
  EXPECT_EQ(make_bot("clever", 1), nullptr);
  // Every name that bot_names lists must make a bot; any other name gives nullptr.
  for (std::string_view name : bot_names()) EXPECT_NE(make_bot(name, 1), nullptr) << name;
}

TEST(ArenaBots, GreedyLeavesABlastBeforeItGoesOff) {
  GameConfig c = open_board();
  c.players = 2;
  Match match(c, bots({"greedy", "idle"}, 1));
  match.game().place_bomb(1, 2, 1, 1, 6);  // sweeps (1, 1) at the end of this round
  match.start();
  // After one round, with the bomb going off at its end, the greedy seat must still be alive.
  match.play_round();
  EXPECT_TRUE(match.game().player(0).alive);
}

TEST(ArenaBots, GreedyBombsABlockNextToItAndGetsAway) {
  GameConfig c = open_board();
  c.players = 2;
  Match match(c, bots({"greedy", "idle"}, 1));
  // A block with a move bonus under it sits next to where seat 0 is placed. Four rounds must be
  // enough to bomb it, destroy it and live.
  match.game().set_terrain(1, 3, Terrain::kBlock, Terrain::kBonusMove);
  match.game().place_player(0, 1, 2);
  match.start();
  for (int i = 0; i < 4; ++i) match.play_round();
  const PlayerState& s = match.game().player(0);
  EXPECT_TRUE(s.alive);
  EXPECT_GE(s.bombs_dropped, 1);
  EXPECT_EQ(s.blocks_destroyed, 1);
}

TEST(ArenaBots, GreedyOutlastsIdleAndRandomOverManySeeds) {
  int greedy_alive = 0;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    GameConfig c;
    c.seed = seed;
    Match match(c, bots({"greedy", "random", "idle"}, seed));
    const Standings s = match.run();
    // alive adds 1 for each seed in which the greedy seat lived; at least 15 of 20 are required.
    greedy_alive += s.seats[0].alive;
  }
  EXPECT_GE(greedy_alive, 15);
}

TEST(ArenaMatch, BotMatchesReplayExactlyFromTheSeed) {
  auto play = [](std::uint64_t seed) {
    GameConfig c;
    c.seed = seed;
    Match match(c, bots({"random", "greedy", "random", "greedy"}, seed));
    std::ostringstream log;
    JsonLinesLog observer(log);
    match.add_observer(observer);
    // Clock timing is switched off so that nothing measured can make two logs of the same seed
    // differ.
    match.set_timing(false);
    match.run();
    return log.str();
  };
  EXPECT_EQ(play(7), play(7));
  EXPECT_NE(play(7), play(8));
}

TEST(ArenaMatch, StandingsCountWhatHappened) {
  GameConfig c;
  Match match(c, bots({"greedy", "random", "greedy", "random"}, 3));
  const Standings s = match.run();
  ASSERT_EQ(s.seats.size(), 4u);
  EXPECT_TRUE(match.game().over());
  int dead = 0;
  for (const SeatStanding& x : s.seats) {
    // A living seat played a turn every round, and a dead one played rounds_survived + 1 turns.
    // Every turn played was timed, and a mean can never exceed its maximum.
    EXPECT_EQ(x.turns_played, x.alive ? s.rounds : x.rounds_survived + 1);
    EXPECT_EQ(x.timed_turns, x.turns_played);
    EXPECT_LE(x.mean_turn_ms, x.max_turn_ms);
    if (!x.alive) {
      ++dead;
      EXPECT_GE(x.killer, 0);
      const std::string fate = fate_text(s, x);
      // A killer equal to the seat's own index means the seat killed itself.
      EXPECT_TRUE(fate.find(x.killer == x.index ? "suicide" : "killed by") != std::string::npos) << fate;
    }
  }
  EXPECT_GE(dead, 1);
  const std::string table = format_standings(s);
  // A negative winner index means a draw.
  EXPECT_TRUE(table.find(s.winner >= 0 ? "Winner: seat" : "Draw after") != std::string::npos) << table;
}

TEST(ArenaMatch, TheLogHasAHeaderARecordPerRoundAndAFinalRecord) {
  GameConfig c;
  Match match(c, bots({"greedy", "random"}, 5));
  std::ostringstream out;
  JsonLinesLog log(out);
  match.add_observer(log);
  const Standings s = match.run();

  std::istringstream in(out.str());
  std::vector<nlohmann::json> records;
  // Each line must be one JSON value; a line that is not makes parse throw, which fails the test.
  for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
  // A header and a final record surround rounds + 1 round records, numbered 0 to rounds, which
  // makes rounds + 3 lines.
  ASSERT_EQ(records.size(), static_cast<std::size_t>(s.rounds) + 3);
  EXPECT_EQ(records.front()["type"], "header");
  // The default board is 13 by 15, so every round record holds 13 rows of 15 cells.
  EXPECT_EQ(records.front()["height"], 13);
  EXPECT_EQ(records.front()["seats"][1]["label"], "random");
  EXPECT_EQ(records.back()["type"], "final");
  EXPECT_EQ(records.back()["rounds"], s.rounds);
  int drops = 0;
  for (std::size_t r = 1; r + 1 < records.size(); ++r) {
    const nlohmann::json& round = records[r];
    EXPECT_EQ(round["type"], "round");
    EXPECT_EQ(round["round"], static_cast<int>(r) - 1);
    ASSERT_EQ(round["cells"].size(), 13u);
    EXPECT_EQ(round["cells"][0].size(), 15u);
    EXPECT_EQ(round["players"].size(), 2u);
    for (const auto& e : round["events"]) drops += e["type"] == "drop";
  }
  // Every drop event in the log must match a bomb counted in the standings.
  EXPECT_EQ(drops, s.seats[0].bombs_dropped + s.seats[1].bombs_dropped);
}

// The slots the library never calls, and calls with nobody served, answer 0.
TEST(ArenaServiceTable, UnusedSlotsAndIdleCallsAnswerZero) {
  ia_service* table = service_table();
  // The slots listed here are skipped. Every other slot, called with (3, 4) through the
  // two-argument signature, must answer 0.
  const int used[] = {0, 1, 2, 3, 4, 11, 12, 13, 14, 15, 16, 17, 24, 25, 27, 28, 29, 30, 31, 33};
  Game game(GameConfig{});
  PlayerPort port(game, 2);
  // While serving is in scope, calls are answered for seat 2 of a default game, which is why the
  // id slot answers 2.
  ServingScope serving(port);
  for (int slot = 0; slot < IA_SERVICE_TABLE_SIZE; ++slot) {
    ASSERT_NE(table[slot], nullptr);
    if (std::find(std::begin(used), std::end(used), slot) != std::end(used)) continue;
    EXPECT_EQ(reinterpret_cast<ia_service2>(table[slot])(3, 4), 0) << slot;
  }
  EXPECT_EQ(reinterpret_cast<ia_service0>(table[IA_SLOT_MON_ID])(), 2);
  EXPECT_EQ(reinterpret_cast<ia_service2>(table[IA_SLOT_CONTENU_CASE])(0, 0), 101);
}

TEST(ArenaServiceTable, NobodyServedAnswersZero) {
  // With no ServingScope alive there is no port, and the player-count slot answers 0.
  EXPECT_EQ(serving_port(), nullptr);
  EXPECT_EQ(reinterpret_cast<ia_service0>(service_table()[IA_SLOT_NOMBRE_JOUEURS])(), 0);
}

// ---- the command line ---------------------------------------------------------

app::ParseOutcome parse(std::vector<const char*> args, app::Options& options) {
  // argv[0] is the program name, so it is put in front, as a real command line would have it.
  args.insert(args.begin(), "arena");
  return app::parse_options(static_cast<int>(args.size()), args.data(), options);
}

TEST(ArenaOptions, NoOptionsIsTheDefaultMatch) {
  app::Options o;
  // With no arguments, the defaults are two library seats followed by greedy and random.
  const auto r = parse({}, o);
  ASSERT_EQ(r.status, app::ParseOutcome::Status::kRun) << r.message;
  ASSERT_EQ(o.seats.size(), 4u);
  EXPECT_EQ(o.seats[0].kind, app::SeatChoice::Kind::kDefaultLibrary);
  EXPECT_EQ(o.seats[1].kind, app::SeatChoice::Kind::kDefaultLibrary);
  EXPECT_EQ(o.seats[2].bot, "greedy");
  EXPECT_EQ(o.seats[3].bot, "random");
  EXPECT_EQ(o.game.height, 13);
  EXPECT_EQ(o.game.width, 15);
  EXPECT_EQ(o.game.round_limit, 200);
  EXPECT_EQ(o.game.players, 4);
  EXPECT_FALSE(o.quiet);
}

TEST(ArenaOptions, ValuesAreTaken) {
  app::Options o;
  // -s takes a comma-separated seat list in which "ai:" introduces a library path. The player
  // count follows the list, which is two here.
  const auto r = parse(
      {"-s",    "ai:/x/lib.so,idle", "--height", "11",     "--width", "21", "-r", "50",      "--seed", "9", "-m", "5",
       "--log", "m.jsonl",           "--replay", "m.html", "-t",      "tr", "-q", "--delay", "0"},
      o);
  ASSERT_EQ(r.status, app::ParseOutcome::Status::kRun) << r.message;
  ASSERT_EQ(o.seats.size(), 2u);
  EXPECT_EQ(o.seats[0].library, std::filesystem::path("/x/lib.so"));
  EXPECT_EQ(o.seats[1].bot, "idle");
  EXPECT_EQ(o.game.height, 11);
  EXPECT_EQ(o.game.width, 21);
  EXPECT_EQ(o.game.round_limit, 50);
  EXPECT_EQ(o.game.seed, 9u);
  EXPECT_EQ(o.game.moves_per_turn, 5);
  EXPECT_EQ(o.game.players, 2);
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.delay_ms, 0);
  EXPECT_EQ(*o.log_file, std::filesystem::path("m.jsonl"));
  EXPECT_EQ(*o.replay_file, std::filesystem::path("m.html"));
  EXPECT_EQ(*o.trace_dir, std::filesystem::path("tr"));
}

// Every bad line must end with exit code 2 and a one-line message naming what was wrong. The cases
// include a height of 4 or a width of 64 out of range, blocks above 100, and five seats.
TEST(ArenaOptions, BadCommandLinesExitWithStatusTwoAndOneLine) {
  struct Case {
    std::vector<const char*> args;
    const char* mentions;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"stray"}, "stray"},
      {{"--height", "4"}, "height"},
      {{"--width", "64"}, "width"},
      {{"--height", "ten"}, "height"},
      {{"-r", "0"}, "rounds"},
      {{"-m", "0"}, "moves"},
      {{"--blocks", "101"}, "blocks"},
      {{"-s", "wizard"}, "wizard"},
      {{"-s", "ai:"}, "ai:"},
      {{"-s", "idle,idle,idle,idle,idle"}, "at most 4"},
      {{"--delay", "-5"}, "delay"},
  };
  for (const Case& k : cases) {
    app::Options o;
    const auto r = parse(k.args, o);
    EXPECT_EQ(r.status, app::ParseOutcome::Status::kExit) << k.mentions;
    EXPECT_EQ(r.exit_code, 2) << k.mentions;
    EXPECT_NE(r.message.find(k.mentions), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
  }
}

TEST(ArenaOptions, HelpDocumentsEveryOption) {
  app::Options o;
  const auto r = parse({"--help"}, o);
  EXPECT_EQ(r.status, app::ParseOutcome::Status::kExit);
  EXPECT_EQ(r.exit_code, 0);
  // --help exits with 0, and its text must name every long option.
  for (const char* option : {"--seat", "--library", "--height", "--width", "--rounds", "--seed", "--moves", "--traces",
                             "--log", "--replay", "--quiet", "--blocks", "--bonuses", "--delay"}) {
    EXPECT_NE(r.message.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace arena
