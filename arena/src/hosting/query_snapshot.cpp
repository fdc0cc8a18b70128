/*
 * QuerySnapshot records every answer a player's queries can give so they can be replayed without
 * the game. capture asks a PlayerPort in a fixed order: the scalar answers first, then the answers
 * for an off-board cell and an invalid player (both asked with -1), then each cell's answers row
 * by row, then each player's. append_words flattens those five parts in the same order. from_words
 * checks the word count against the height, width and player count that the words themselves
 * carry, then copies the parts back. answer() reads by index and falls back to the off-board or
 * invalid-player answers outside those extents.
 */
#include "hosting/query_snapshot.h"

#include <algorithm>

namespace arena {
namespace {

// A cell and a player index that are never valid: the port's answers there
// are its answers for every off-board cell and every invalid index.
constexpr std::int32_t kFarOff = -1;

}  // namespace

void QuerySnapshot::capture(const PlayerPort& port) {
  using services::call;
  using services::for_each_query;
  // The scalars go first because height, width and player count, read from them, size everything
  // that follows.
  for_each_query<0>([&](auto slot, std::size_t i) { scalars_[i] = call<decltype(slot)::value>(port); });
  for_each_query<2>(
      [&](auto slot, std::size_t i) { off_board_[i] = call<decltype(slot)::value>(port, kFarOff, kFarOff); });
  for_each_query<1>([&](auto slot, std::size_t i) { no_player_[i] = call<decltype(slot)::value>(port, kFarOff); });

  const std::int32_t rows = height();
  const std::int32_t columns = width();
  // For example, 3 rows by 4 columns with 2 cell answers each gives 24 words.
  cells_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * kCellAnswers);
  auto cell = cells_.begin();
  // x walks the rows (height) and y the columns, matching the index x * width + y that answer()
  // uses.
  for (std::int32_t x = 0; x < rows; ++x) {
    for (std::int32_t y = 0; y < columns; ++y) {
      // Each cell's answers sit together, in query-list order.
      for_each_query<2>([&](auto slot, std::size_t) { *cell++ = call<decltype(slot)::value>(port, x, y); });
    }
  }
  const std::int32_t count = players();
  players_.resize(static_cast<std::size_t>(count) * kPlayerAnswers);
  auto answer = players_.begin();
  for (std::int32_t p = 0; p < count; ++p) {
    for_each_query<1>([&](auto slot, std::size_t) { *answer++ = call<decltype(slot)::value>(port, p); });
  }
}

void QuerySnapshot::append_words(std::vector<std::int32_t>& out) const {
  out.insert(out.end(), scalars_.begin(), scalars_.end());
  out.insert(out.end(), off_board_.begin(), off_board_.end());
  out.insert(out.end(), no_player_.begin(), no_player_.end());
  out.insert(out.end(), cells_.begin(), cells_.end());
  out.insert(out.end(), players_.begin(), players_.end());
}

bool QuerySnapshot::from_words(std::span<const std::int32_t> words) {
  // The smallest valid message: the fixed parts, an empty board and no players.
  constexpr std::size_t kFixed = kScalars + kCellAnswers + kPlayerAnswers;
  // Every check comes before any copy, so a false return leaves the snapshot unchanged.
  if (words.size() < kFixed) return false;
  const std::int64_t rows = words[kHeight];
  const std::int64_t columns = words[kWidth];
  const std::int64_t count = words[kPlayers];
  // The product is taken in 64 bits, so two 32-bit extents cannot wrap before they are compared
  // with kMaxCells. Negative extents are refused.
  if (rows < 0 || columns < 0 || count < 0 || count > kMaxPlayers || rows * columns > kMaxCells) return false;
  const auto cell_words = static_cast<std::size_t>(rows * columns) * kCellAnswers;
  const auto player_words = static_cast<std::size_t>(count) * kPlayerAnswers;
  // The size must match exactly, so extra or missing words both fail. For example, a 2 by 2 board
  // with 1 player needs kFixed + 4 * kCellAnswers + kPlayerAnswers words.
  if (words.size() != kFixed + cell_words + player_words) return false;

  auto at = words.begin();
  // take copies n words to the start of `into` and advances the read position. copy_n writes into
  // existing elements, which is why the vectors are resized first.
  const auto take = [&at](auto& into, std::size_t n) {
    std::copy_n(at, n, into.begin());
    at += static_cast<std::ptrdiff_t>(n);
  };
  take(scalars_, kScalars);
  take(off_board_, kCellAnswers);
  take(no_player_, kPlayerAnswers);
  cells_.resize(cell_words);
  take(cells_, cell_words);
  players_.resize(player_words);
  take(players_, player_words);
  return true;
}

}  // namespace arena
