/*
 * Computes a signature of the arena's behaviour. It plays every BenchSet's matches between
 * built-in bots with seeds 1 to matches, untimed, and writes each match's JSON-lines log into one
 * stream. That stream's buffer hashes the bytes with FNV-1a 64 instead of keeping them. The hash
 * after the last set is the signature, and bench_signature_text prints it as 16 hex digits.
 * bench_main accepts no options beyond help and hands its result to run_command.
 */
#include "commands/bench/bench_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <ostream>
#include <streambuf>

#include "commands/common/command_runner.h"
#include "commands/common/seat_factory.h"
#include "rules/match.h"
#include "rules/match_log.h"

namespace arena::app {
namespace {

// Boards of every shape the options allow, crowded and empty, every bot.
struct BenchSet {
  const char* seats;
  int height;
  int width;
  int moves_per_turn;
  int block_percent;
  int bonus_percent;
  int matches;  // seeds 1 to matches
};

// The fields run in BenchSet order: seats, height, width, moves, blocks, bonuses, matches. For
// example, the third row plays two random bots on a 21 x 9 board, seeds 1 to 12. All rows together
// play 4 x 12 + 3 = 51 matches.
constexpr BenchSet kSets[] = {
    {"greedy,random,idle,greedy", 13, 15, 3, 60, 30, 12},
    {"greedy,greedy,greedy,greedy", 13, 15, 3, 60, 30, 12},
    {"random,random", 21, 9, 5, 40, 80, 12},
    {"greedy,random,greedy", 5, 5, 1, 100, 100, 12},
    {"greedy,idle,random,random", 31, 63, 4, 20, 100, 3},
};

// Hashes what is written to it, FNV-1a 64.
class HashingBuffer final : public std::streambuf {
 public:
  std::uint64_t hash() const { return hash_; }

 protected:
  // No put area is ever set, so every single character comes through here. EOF is not hashed, and
  // not_eof reports success to the stream.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) add(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  // Hashes every byte of a block write and reports all of them as written, so the stream never
  // sees a short write.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    for (std::streamsize i = 0; i < count; ++i) add(text[i]);
    return count;
  }

 private:
  // The byte is widened as unsigned char, so a char above 127 hashes the same whether char is
  // signed or not. The XOR comes before the multiply, the FNV-1a order.
  void add(char c) {
    hash_ ^= static_cast<unsigned char>(c);
    hash_ *= 0x100000001B3ULL;
  }
  // The hash state starts from this fixed value; every byte written updates it in place.
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

// Splits the list at each comma and parses each piece as a seat, so "random,random" gives two
// choices and a list with no comma gives one.
std::vector<SeatChoice> bench_seats(const std::string& list) {
  std::vector<SeatChoice> choices;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = list.find(',', at);
    SeatChoice choice;
    parse_seat(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at), choice);
    choices.push_back(choice);
    if (comma == std::string::npos) return choices;
    at = comma + 1;
  }
}

}  // namespace

std::uint64_t bench_signature() {
  HashingBuffer hashing;
  std::ostream out(&hashing);
  for (const BenchSet& set : kSets) {
    // The factory gets no library and default settings; only built-in bot names appear in kSets.
    const SeatFactory factory(bench_seats(set.seats), std::nullopt, {});
    GameConfig config;
    config.height = set.height;
    config.width = set.width;
    config.players = static_cast<int>(factory.choices().size());
    config.moves_per_turn = set.moves_per_turn;
    config.block_percent = set.block_percent;
    config.bonus_percent = set.bonus_percent;
    for (int i = 0; i < set.matches; ++i) {
      // Seeds start at 1: i = 0 plays seed 1, and i = 11 plays seed 12.
      config.seed = static_cast<std::uint64_t>(i) + 1;
      Match match(config, factory.make(config.seed, {}));
      // Untimed, so the log holds nothing that varies from run to run.
      match.set_timing(false);
      // A new log per match writes into the one shared stream, so the logs are hashed back to back
      // in the order played.
      JsonLinesLog log(out);
      match.add_observer(log);
      match.run();
    }
  }
  // Flushing pushes anything the ostream still holds into the hashing buffer before the hash is
  // read.
  out.flush();
  return hashing.hash();
}

std::string bench_signature_text(std::uint64_t signature) {
  char text[17];
  // 16 hex digits plus the terminating NUL fill the 17 bytes; %016llx pads with zeros, so 0x1f
  // prints as "000000000000001f".
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(signature));
  return text;
}

int bench_main(int argc, char** argv) {
  CLI::App app{
      "Plays a fixed set of seeded matches between the built-in bots and prints one signature (FNV-1a 64) of "
      "their match logs: the same build gives the same signature, and a change of behaviour changes it."};
  app.name("arena bench");
  // parsed stays kRun unless help was asked for or the parse failed, and run_command then plays
  // only in the kRun case.
  ParseOutcome parsed;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    parsed = {ParseOutcome::Status::kExit, 0, app.help()};
  } catch (const CLI::ParseError& e) {
    parsed = {ParseOutcome::Status::kExit, 2, e.what()};
  }
  return run_command(parsed, [] {
    print(stdout, bench_signature_text(bench_signature()) + "\n");
    return 0;
  });
}

}  // namespace arena::app
