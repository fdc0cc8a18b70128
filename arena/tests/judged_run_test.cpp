// What judged runs are made of: seats and player names, match records and
// their file (read back after a cut), resuming checks, the statistics of the
// table, and the comparison's groups in order.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "commands/common/game_options.h"
#include "commands/common/output_files.h"
#include "commands/common/players.h"
#include "commands/compare/comparison.h"
#include "commands/tournament/match_record.h"
#include "commands/tournament/results_file.h"
#include "commands/tournament/tournament_statistics.h"
#include "commands/tournament/tournament_table.h"
#include "rules/errors.h"
#include "test_files.h"

namespace arena::app {
namespace {

namespace fs = std::filesystem;

// Each row gives a seat text and, for rows that must parse, the kind, name and library path
// expected; ok says whether parse_seat must return an empty error string.
TEST(ArenaSeats, SeatTexts) {
  struct Case {
    const char* text;
    SeatChoice::Kind kind;
    const char* name;
    const char* path;
    bool ok;
  };
  // The valid rows show the accepted forms: a bare "ai" for the default library, "ai:" followed by
  // a path, and "ai:name=path" where the name may hold dots, underscores, hyphens and plus signs.
  // The failing rows cover an empty path, an empty name or path around "=", and an unknown bot
  // name.
  const Case cases[] = {
      {"ai", SeatChoice::Kind::kDefaultLibrary, "", "", true},
      {"ai:v1/libia.so", SeatChoice::Kind::kLibrary, "", "v1/libia.so", true},
      {"ai:new=build/libia.so", SeatChoice::Kind::kLibrary, "new", "build/libia.so", true},
      {"ai:dir/a=b.so", SeatChoice::Kind::kLibrary, "", "dir/a=b.so", true},  // a path, not a name
      {"ai:v2.1_x-y+z=lib.so", SeatChoice::Kind::kLibrary, "v2.1_x-y+z", "lib.so", true},
      {"greedy", SeatChoice::Kind::kBot, "", "", true},
      {"ai:", SeatChoice::Kind::kBot, "", "", false},
      {"ai:=lib.so", SeatChoice::Kind::kBot, "", "", false},
      {"ai:name=", SeatChoice::Kind::kBot, "", "", false},
      {"clever", SeatChoice::Kind::kBot, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SeatChoice seat;
    const std::string error = parse_seat(c.text, seat);
    EXPECT_EQ(error.empty(), c.ok) << error;
    // For failing rows the kind, name and path columns are placeholders and are not checked.
    if (!c.ok) continue;
    EXPECT_EQ(seat.kind, c.kind);
    EXPECT_EQ(seat.name, c.name);
    // Compared as fs::path, so the check goes by path components rather than by raw string.
    EXPECT_EQ(seat.library, fs::path(c.path));
  }
}

// The second field is left empty and the name defaults to empty, so make_roster chooses the
// player's name itself.
SeatChoice library_seat(const fs::path& path, const std::string& name = "") {
  return SeatChoice{SeatChoice::Kind::kLibrary, {}, path, name};
}

// Binary mode writes the bytes as given, with no newline translation, so byte counts such as
// kept_bytes match the text written.
void write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// Gives one name per seat choice, in order, looked up through player_of_choice, so seats that
// share a player repeat its name.
std::vector<std::string> names(const PlayerRoster& roster) {
  std::vector<std::string> out;
  for (std::size_t p : roster.player_of_choice) out.push_back(roster.players[p].name);
  return out;
}

// Two folders hold libraries with the same file name but different contents, and other.so has the
// same contents as v1/libia.so. The roster must therefore tell players apart by file, not by file
// name or by contents.
TEST(ArenaPlayers, TwoFilesAreNeverOnePlayer) {
  const fs::path dir = test_files::fresh_folder("players");
  fs::create_directories(dir / "v1");
  fs::create_directories(dir / "v2");
  write(dir / "v1" / "libia.so", "one");
  write(dir / "v2" / "libia.so", "two");
  write(dir / "other.so", "one");
  const SeatChoice greedy{SeatChoice::Kind::kBot, "greedy", {}, {}};

  const PlayerRoster versions =
      make_roster({library_seat(dir / "v1/libia.so"), library_seat(dir / "v2/libia.so"), greedy}, {});
  // With two files called libia.so, each default name keeps its parent folder; the bot keeps its
  // own name.
  EXPECT_EQ(names(versions), (std::vector<std::string>{"ai:v1/libia.so", "ai:v2/libia.so", "greedy"}));
  // The SHA-256 of "one" and "two".
  EXPECT_EQ(versions.players[0].sha256, "7692c3ad3540bb803c020b3aee66cd8887123234ea0c6e7143c0add73ff431ed");
  EXPECT_EQ(versions.players[1].sha256, "3fc4ccfe745870e2c0d99f71f30ff0656c8dedd41cc1d7d3d376b0dbe685e2f3");

  const PlayerRoster same =
      make_roster({library_seat(dir / "v1/libia.so"), library_seat(dir / "v1/../v1/libia.so")}, {});
  EXPECT_EQ(same.players.size(), 1u) << "one file through two paths";
  // With only one file in play, both seats get the short name without the folder.
  EXPECT_EQ(names(same), (std::vector<std::string>{"ai:libia.so", "ai:libia.so"}));

  const PlayerRoster named = make_roster({library_seat(dir / "v1/libia.so", "old"),
                                          library_seat(dir / "v1/libia.so", "new"), library_seat(dir / "other.so")},
                                         {});
  EXPECT_EQ(names(named), (std::vector<std::string>{"old", "new", "ai:other.so"}))
      << "two names for one file are two players; equal contents in two files too";

  // An explicit name given to two different files is refused, and so is a name equal to a bot's
  // name.
  EXPECT_THROW(make_roster({library_seat(dir / "v1/libia.so", "x"), library_seat(dir / "v2/libia.so", "x")}, {}),
               SetupError);
  EXPECT_THROW(make_roster({library_seat(dir / "v1/libia.so", "greedy"), greedy}, {}), SetupError);
  // A try block is used rather than EXPECT_THROW so the error message can be checked; ADD_FAILURE
  // runs only if make_roster returns normally.
  try {
    make_roster({library_seat(dir / "missing.so")}, {});
    ADD_FAILURE() << "a missing library is refused";
  } catch (const SetupError& e) {
    EXPECT_NE(std::string(e.what()).find("no such file"), std::string::npos) << e.what();
  }
  fs::remove_all(dir);
}

TEST(ArenaOutputFiles, AnOutputNeverOverwritesAnInput) {
  const fs::path dir = test_files::fresh_folder("outputs");
  write(dir / "lib.so", "library");
  fs::create_directories(dir / "sub");
  const std::vector<NamedFile> inputs = {{"the library", dir / "lib.so"}};
  // The output reaches lib.so through sub/.., so the check compares resolved paths rather than the
  // text of the paths.
  EXPECT_THROW(refuse_outputs_over_inputs(inputs, {{"--log", dir / "sub" / ".." / "lib.so"}}), SetupError);
  EXPECT_THROW(refuse_outputs_over_inputs({}, {{"--csv", dir / "t"}, {"--json", dir / "sub/../t"}}), SetupError)
      << "two outputs on one file, neither there yet";
  EXPECT_NO_THROW(refuse_outputs_over_inputs(inputs, {{"--log", dir / "log.jsonl"}, {"--replay", dir / "log.html"}}));
#ifndef _WIN32
  // Built only where _WIN32 is undefined; the symlink is a second name for lib.so.
  fs::create_symlink(dir / "lib.so", dir / "link.so");
  EXPECT_THROW(refuse_outputs_over_inputs(inputs, {{"--log", dir / "link.so"}}), SetupError)
      << "by identity, not by name";
#endif
  fs::remove_all(dir);
}

// death_round 0 means the seat survived all 50 rounds; otherwise it survived death_round − 1
// rounds, so dying in round 10 gives 9. killer −2 marks a forfeit with a fixed crash reason, and
// any other killer on a dead seat gives a blast. A killer equal to the seat's own index is how
// later tests make a suicide.
SeatStanding seat(int index, const std::string& label, int death_round, int killer = -1) {
  SeatStanding s;
  s.index = index;
  s.label = label;
  s.alive = death_round == 0;
  s.death_round = death_round;
  s.rounds_survived = death_round == 0 ? 50 : death_round - 1;
  s.death_cause = death_round == 0 ? DeathCause::kNone : killer == -2 ? DeathCause::kForfeit : DeathCause::kBlast;
  s.killer = killer;
  if (killer == -2) s.forfeit_reason = "crashed (signal 11)";
  return s;
}

// Every match built here ran the full 50 of 50 rounds; winner −1 is used where no seat wins.
Standings standings(int winner, std::vector<SeatStanding> seats) {
  Standings s;
  s.rounds = 50;
  s.round_limit = 50;
  s.winner = winner;
  s.seats = std::move(seats);
  return s;
}

TEST(ArenaMatchRecords, FatesRanksKillsAndBackFromJson) {
  // Seat 1 killed by seat 0 in round 10, seat 2 forfeits in round 4, seat 3
  // blows itself up in round 10: seat 0 wins.
  const Standings s = standings(0, {seat(0, "x", 0), seat(1, "y", 10, 0), seat(2, "z", 4, -2), seat(3, "w", 10, 3)});
  // Seat 0 survives and ranks first. Seats 1 and 3 both die in round 10 and share rank 2. Seat 2
  // dies earliest, in round 4, and gets rank 4 because the shared place uses up rank 3.
  const MatchRecord record = make_match_record(7, 99, 3, 1, s, {"A", "B", "C", "D"});
  ASSERT_EQ(record.seats.size(), 4u);
  const char* fates[] = {"winner", "killed", "forfeit", "suicide"};
  const int ranks[] = {1, 2, 4, 2};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(record.seats[i].fate, fates[i]);
    EXPECT_EQ(record.seats[i].rank, ranks[i]);
  }
  EXPECT_EQ(record.seats[0].kills, 1);
  EXPECT_EQ(record.seats[1].killer, 0);
  EXPECT_EQ(record.seats[3].kills, 0) << "a suicide is no kill";
  EXPECT_EQ(record.seats[3].suicides, 1);
  EXPECT_TRUE(record.seats[2].forfeit);
  EXPECT_EQ(record.seats[2].forfeit_reason, "crashed (signal 11)");

  // Dumping and parsing again gives a plain JSON value to compare with the line that is written
  // directly.
  const nlohmann::json json = nlohmann::json::parse(match_record_json(record).dump());
  EXPECT_EQ(nlohmann::json::parse(match_record_line(record)), json) << "the line written directly is the same JSON";
  MatchRecord odd = record;
  // The reason now holds a quote, a backslash, a newline and a control character, and the mean is
  // 0.1 + 0.2, which is not exactly 0.3 as a double. The direct writer must therefore escape the
  // text and print doubles with enough digits to read back equal.
  odd.seats[2].forfeit_reason = "said \"no\"\\\n\x01";
  odd.seats[0].turn_ms_mean = 0.1 + 0.2;
  EXPECT_EQ(nlohmann::json::parse(match_record_line(odd)), nlohmann::json::parse(match_record_json(odd).dump()))
      << "quotes, backslashes, control characters and doubles read back the same";
  // Reading the JSON back and writing it again must give the same JSON as the first record.
  const MatchRecord back = match_record_from_json(json);
  EXPECT_EQ(match_record_json(back), match_record_json(record));
  EXPECT_EQ(json.at("order"), (nlohmann::json{"A", "B", "C", "D"}));
  EXPECT_THROW(match_record_from_json(nlohmann::json{{"type", "match"}}), std::exception);
}

TEST(ArenaResultsFile, ReadBackUpToTheLastWholeRecordAndCheckedBeforeResuming) {
  const fs::path dir = test_files::fresh_folder("results");
  const fs::path file = dir / "results.jsonl";
  // Player B carries a library path and a hash, so a later change of that hash can be caught by
  // check_resumable.
  const std::vector<Player> players = {{"A", false, {}, {}}, {"B", true, "b.so", "abc"}};
  const nlohmann::ordered_json header = results_header("tournament", {{"seed", 1}, {"matches", 4}}, players);
  std::vector<MatchRecord> records;
  {
    ResultsWriter writer(file, header);
    // Records are written out of index order; reading back keeps file order, so the third record
    // read is index 3.
    for (int i : {1, 0, 3}) {
      records.push_back(make_match_record(i, 1 + static_cast<std::uint64_t>(i), i, 0,
                                          standings(0, {seat(0, "A", 0), seat(1, "B", 5, 0)}), {"A", "B"}));
      writer.write(match_record_json(records.back()));
    }
  }
  // This is the size while the file holds only whole records, before the partial line is appended.
  const auto whole_size = fs::file_size(file);
  {
    std::ofstream cut(file, std::ios::binary | std::ios::app);
    cut << R"({"type":"match","index":2,"se)";  // a stop while writing
  }
  // read_results drops the unfinished last line and reports in kept_bytes where the last whole
  // record ends, which here equals whole_size.
  EarlierResults earlier = read_results(file);
  ASSERT_EQ(earlier.records.size(), 3u);
  EXPECT_EQ(earlier.records[2].index, 3);
  EXPECT_EQ(earlier.kept_bytes, whole_size);
  // Resuming needs a matching header: a different seed, a different command or a changed library
  // hash each throw.
  EXPECT_NO_THROW(check_resumable(earlier, header));
  EXPECT_THROW(check_resumable(earlier, results_header("tournament", {{"seed", 2}, {"matches", 4}}, players)),
               SetupError);
  EXPECT_THROW(check_resumable(earlier, results_header("compare", {{"seed", 1}, {"matches", 4}}, players)), SetupError);
  std::vector<Player> changed = players;
  changed[1].sha256 = "abd";
  EXPECT_THROW(check_resumable(earlier, results_header("tournament", {{"seed", 1}, {"matches", 4}}, changed)),
               SetupError)
      << "the library changed since";
  {
    // This writer starts at kept_bytes, so the new record takes the place of the cut line.
    ResultsWriter writer(file, earlier.kept_bytes);
    writer.write(match_record_json(
        make_match_record(2, 3, 2, 0, standings(-1, {seat(0, "A", 0), seat(1, "B", 0)}), {"A", "B"})));
  }
  EXPECT_EQ(read_results(file).records.size(), 4u) << "the cut line is gone, the new record follows";

  // Here the broken line sits in the middle, so it is an error rather than a cut; only an
  // unfinished last line is forgiven.
  write(file, "{\"type\":\"header\",\"format\":1}\nnot json\n{\"type\":\"match\"}\n");
  EXPECT_THROW(read_results(file), SetupError) << "a broken line before the last";
  write(file, "{\"type\":\"match\"}\n");
  EXPECT_THROW(read_results(file), SetupError) << "no header";
  EXPECT_THROW(read_results(dir / "missing.jsonl"), SetupError);
  fs::remove_all(dir);
}

// Each dying seat is credited to itself as killer (seat 0 by 0, seat 1 by 1), so outcomes rest
// only on death rounds, and a death of 0 means the seat survived. The order lists first and then
// second, so records with rotation 1 put the players in swapped seats.
MatchRecord two_seat_record(int index, int group, int rotation, const std::string& first, int first_death,
                            const std::string& second, int second_death) {
  return make_match_record(index, 1, group, rotation,
                           standings(-1, {seat(0, first, first_death, first_death ? 0 : -1),
                                          seat(1, second, second_death, second_death ? 1 : -1)}),
                           {first, second});
}

// From A's side, per game: in game 0 B dies in round 5; in game 1 B dies in round 9; in game 2
// both die in round 7, a draw; in game 3 B dies in round 3 before A in round 8. That gives 3 wins,
// 1 draw and 0 losses over 4 samples.
TEST(ArenaStatistics, PairsOverGamesOrGroupsAndRatings) {
  // A outlives B in three games, one draw; in rotation pairs (groups 0, 1).
  const std::vector<MatchRecord> records = {
      two_seat_record(0, 0, 0, "A", 0, "B", 5), two_seat_record(1, 0, 1, "B", 9, "A", 0),
      two_seat_record(2, 1, 0, "A", 7, "B", 7), two_seat_record(3, 1, 1, "B", 3, "A", 8)};
  const TournamentStatistics games = compute_statistics(records, {"A", "B"}, false);
  ASSERT_EQ(games.pairs.size(), 1u);
  EXPECT_EQ(games.pairs[0].counts, (judging::PairCounts{3, 1, 0}));
  ASSERT_TRUE(games.pairs[0].elo);
  EXPECT_EQ(games.pairs[0].elo->samples, 4);
  EXPECT_TRUE(games.ratings.empty()) << "no free-for-all rating for two players";

  // With true, each group is one sample. Group 0 (games 0 and 1) scores 1 for A, and group 1 (a
  // draw and a win) scores 0.75, so the mean is 0.875 over 2 samples.
  const TournamentStatistics groups = compute_statistics(records, {"A", "B"}, true);
  ASSERT_TRUE(groups.pairs[0].elo);
  EXPECT_EQ(groups.pairs[0].groups, 2);
  EXPECT_EQ(groups.pairs[0].elo->samples, 2);
  EXPECT_DOUBLE_EQ(groups.pairs[0].elo->score, 0.875);  // groups of 1 and 0.75
  EXPECT_NE(format_statistics(groups).find("A vs B"), std::string::npos);

  // Three players: rated; a player in two seats: not.
  const MatchRecord three = make_match_record(
      0, 1, 0, 0, standings(0, {seat(0, "A", 0), seat(1, "B", 5, 0), seat(2, "C", 3, 2)}), {"A", "B", "C"});
  const TournamentStatistics rated = compute_statistics({three}, {"A", "B", "C"}, false);
  ASSERT_EQ(rated.ratings.size(), 3u);
  EXPECT_GT(rated.ratings[0].rating.mu, rated.ratings[1].rating.mu);
  EXPECT_GT(rated.ratings[1].rating.mu, rated.ratings[2].rating.mu);
  // A holds two seats, so no free-for-all rating is produced and ratings_note is set instead.
  const MatchRecord twice = make_match_record(
      0, 1, 0, 0, standings(0, {seat(0, "A", 0), seat(1, "A", 5, 0), seat(2, "B", 3, 2), seat(3, "C", 2, 3)}),
      {"A", "A", "B", "C"});
  const TournamentStatistics unrated = compute_statistics({twice}, {"A", "B", "C"}, false);
  EXPECT_TRUE(unrated.ratings.empty());
  EXPECT_FALSE(unrated.ratings_note.empty());
}

TEST(ArenaComparison, GroupsCountWholeAndInOrder) {
  judging::SprtParameters sprt;
  // Each group in these records has two records, rotations 0 and 1. A group counts only once both
  // of its records have arrived and every earlier group is whole.
  Comparison comparison("A", "B", 2, sprt);
  // Group 1 ends before group 0: nothing counts until group 0 is whole.
  EXPECT_FALSE(comparison.add(two_seat_record(2, 1, 0, "A", 4, "B", 0)));
  EXPECT_FALSE(comparison.add(two_seat_record(3, 1, 1, "B", 0, "A", 6)));
  EXPECT_EQ(comparison.groups(), 0);
  EXPECT_FALSE(comparison.add(two_seat_record(0, 0, 0, "A", 0, "B", 0)));
  EXPECT_EQ(comparison.groups(), 0);
  // Completing group 0 releases both groups at once.
  EXPECT_FALSE(comparison.add(two_seat_record(1, 0, 1, "B", 0, "A", 3)));
  EXPECT_EQ(comparison.groups(), 2);
  EXPECT_EQ(comparison.matches(), 4);
  // From B's side, games 2, 3 and 1 are wins because A dies while B survives, and game 0 is a draw
  // in which both survive.
  EXPECT_EQ(comparison.counts(), (judging::PairCounts{3, 1, 0})) << "B's games against A";
  EXPECT_EQ(comparison.verdict(), "no verdict after 4 matches");

  // B outlives A in every game but one draw per group: H1 soon.
  Comparison stronger("A", "B", 2, sprt);
  int index = 0;
  // The loop stops as soon as the test decides, with 200 groups as a cap.
  for (int group = 0; group < 200 && !stronger.decided(); ++group) {
    stronger.add(two_seat_record(index++, group, 0, "A", 5, "B", group % 3 == 0 ? 5 : 0));
    stronger.add(two_seat_record(index++, group, 1, "B", 0, "A", 4));
  }
  EXPECT_TRUE(stronger.decided());
  // rfind with position 0 checks that the verdict starts with the given text.
  EXPECT_EQ(stronger.verdict().rfind("H1 accepted after ", 0), 0u) << stronger.verdict();

  // Without a test: the 95 % interval.
  Comparison fixed("A", "B", 2, std::nullopt);
  index = 0;
  for (int group = 0; group < 30; ++group) {
    fixed.add(two_seat_record(index++, group, 0, "A", 5, "B", group % 3 == 0 ? 5 : 0));
    fixed.add(two_seat_record(index++, group, 1, "B", 0, "A", 4));
  }
  EXPECT_EQ(fixed.verdict(), "B (B) is stronger than A (A) after 60 matches (95 %)");
}

}  // namespace
}  // namespace arena::app
