// A seat played by a copy of a player library, loaded in this process.
//
// Each seat loads its own copy of the file (under a name of its own in the
// temporary folder), so two seats of one library keep separate globals; the
// copy is removed when the seat goes. Everything the library prints during
// init_ia and tour goes to the seat's trace file.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "hosting/platform.h"
#include "ia/host_api.h"
#include "rules/seat.h"

namespace arena {

// The library's 18 exported names, checked at load.
std::span<const char* const> exported_names();

// A fresh name in the temporary folder for a seat's private copy of
// `library`: arena-<pid>-<n>-<file name>.
std::filesystem::path private_copy_name(const std::filesystem::path& library);

// "ai:<file name>", the name escaped for printing (see rules/printable.h).
std::string library_label(const std::filesystem::path& library);

// A private, loaded copy of a library file. An empty `copy` loads the file
// itself: a process that holds one library seat only needs no copy.
class LibraryInstance {
 public:
  // Throws SetupError: the file is missing, does not load (with the loader's
  // reason), or lacks one of the exported names (named in the message).
  LibraryInstance(const std::filesystem::path& file, const std::filesystem::path& copy);
  ~LibraryInstance();
  LibraryInstance(const LibraryInstance&) = delete;
  LibraryInstance& operator=(const LibraryInstance&) = delete;

  void* symbol(const char* name) const { return loaded_->symbol(name); }
  // The library's ID global: the player index this instance believes it is.
  std::int32_t exported_id() const { return *id_; }
  const std::filesystem::path& copy_path() const { return copy_; }

  ia_init_ptr_fonctions_fn init_ptr_fonctions = nullptr;
  ia_init_ia_fn init_ia = nullptr;
  ia_tour_fn tour = nullptr;

 private:
  std::filesystem::path copy_;
  std::unique_ptr<platform::DynamicLibrary> loaded_;
  const std::int32_t* id_ = nullptr;
};

class LibrarySeat final : public Seat {
 public:
  // With a generator seed, start() calls srand(seed) right after init_ia.
  LibrarySeat(const std::filesystem::path& library, const std::filesystem::path& trace_file,
              std::optional<unsigned int> generator_seed = std::nullopt);

  std::string label() const override;
  std::string kind() const override { return "library"; }
  void start(PlayerPort& port) override;
  void play_turn(PlayerPort& port) override;
  bool always_timed() const override { return true; }
  // The processor time of this seat's calls, on the threads that made them
  // (in process, time between calls cannot be told from the arena's own).
  std::optional<std::chrono::nanoseconds> cpu_time() const override { return cpu_; }

  const LibraryInstance& instance() const { return *instance_; }
  const std::filesystem::path& library() const { return library_; }
  const std::filesystem::path& trace_file() const { return trace_file_; }

 private:
  std::filesystem::path library_;
  std::filesystem::path trace_file_;
  std::optional<unsigned int> generator_seed_;
  std::unique_ptr<LibraryInstance> instance_;
  void add_cpu(std::optional<std::chrono::nanoseconds> before);

  std::unique_ptr<platform::OutputFile> trace_;
  std::optional<std::chrono::nanoseconds> cpu_;
};

}  // namespace arena
