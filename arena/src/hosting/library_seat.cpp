/*
 * Loads a player library into this process and plays its calls there. LibraryInstance checks that
 * the file exists, copies it to a private path when one is given, loads it, checks every exported
 * name and binds the three entry points and the ID global; on any failure it removes the copy
 * before throwing. LibrarySeat owns one instance and its trace file. start and play_turn run each
 * library call inside a ServingScope and a trace capture, then add that call's thread processor
 * time to the seat's total.
 */
#include "hosting/library_seat.h"

#include <array>
#include <atomic>
#include <system_error>

#include "hosting/service_table.h"
#include "rules/errors.h"
#include "rules/printable.h"
#include "rules/saturating.h"

namespace arena {
namespace {

constexpr std::array<const char*, IA_EXPORTED_NAME_COUNT> kExportedNames = {IA_EXPORTED_NAMES};

template <class Fn>
Fn function_at(void* address) {
  return reinterpret_cast<Fn>(address);
}

}  // namespace

std::span<const char* const> exported_names() { return kExportedNames; }

std::filesystem::path private_copy_name(const std::filesystem::path& library) {
  // The counter is atomic, so seats made on different threads still get distinct numbers; the
  // process id keeps two arenas apart, e.g. the third copy of bot.so in process 4242 becomes
  // arena-4242-2-bot.so.
  static std::atomic<unsigned> counter{0};
  const unsigned n = counter.fetch_add(1);
  std::error_code ignored;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ignored);
  // If the temporary folder cannot be found, the copy goes in the working folder.
  if (ignored) dir = std::filesystem::current_path();
  return dir / ("arena-" + std::to_string(platform::process_id()) + "-" + std::to_string(n) + "-" +
                library.filename().string());
}

LibraryInstance::LibraryInstance(const std::filesystem::path& file, const std::filesystem::path& copy) : copy_(copy) {
  // Built by appends: g++ 12 at -O3 misreads "'" + string as an overlapping copy (-Wrestrict).
  std::string shown = "'";
  shown += file.string();
  shown += "'";
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    throw SetupError("cannot load library " + shown + ": no such file");
  }
  if (!copy_.empty()) {
    // A file already at the copy's name is replaced.
    std::filesystem::copy_file(file, copy_, std::filesystem::copy_options::overwrite_existing, error);
    if (error) throw SetupError("cannot copy library " + shown + " to '" + copy_.string() + "': " + error.message());
  }
  try {
    // A bare file name would send the loader down its search path.
    loaded_ =
        std::make_unique<platform::DynamicLibrary>(copy_.empty() ? std::filesystem::absolute(file, error) : copy_);
  } catch (const SetupError& e) {
    // A failed load leaves no copy behind.
    if (!copy_.empty()) std::filesystem::remove(copy_, error);
    throw SetupError("cannot load library " + shown + ": " + e.what());
  }
  for (const char* name : kExportedNames) {
    if (loaded_->symbol(name) == nullptr) {
      // Unloads first, so the copy is no longer in use when it is removed.
      loaded_.reset();
      if (!copy_.empty()) std::filesystem::remove(copy_, error);
      throw SetupError("library " + shown + " lacks the exported name '" + name + "'");
    }
  }
  // Every name was found above, so none of these bindings is null.
  init_ptr_fonctions = function_at<ia_init_ptr_fonctions_fn>(loaded_->symbol("init_ptr_fonctions"));
  init_ia = function_at<ia_init_ia_fn>(loaded_->symbol("init_ia"));
  tour = function_at<ia_tour_fn>(loaded_->symbol("tour"));
  // ID is data, not a function: it is read through id_ by exported_id().
  id_ = static_cast<const std::int32_t*>(loaded_->symbol("ID"));
}

LibraryInstance::~LibraryInstance() {
  // The same order as on a failed load: unload, then remove the copy.
  loaded_.reset();
  std::error_code ignored;
  if (!copy_.empty()) std::filesystem::remove(copy_, ignored);
}

LibrarySeat::LibrarySeat(const std::filesystem::path& library, const std::filesystem::path& trace_file,
                         std::optional<unsigned int> generator_seed)
    : library_(library), trace_file_(trace_file), generator_seed_(generator_seed) {
  // Each seat gets a name of its own, so two seats of one library load separate files.
  instance_ = std::make_unique<LibraryInstance>(library, private_copy_name(library));
  trace_ = std::make_unique<platform::OutputFile>(trace_file);
}

std::string LibrarySeat::label() const { return library_label(library_); }

std::string library_label(const std::filesystem::path& library) {
  // The u8string bytes are taken as they are, and printable escapes whatever cannot be shown.
  const std::u8string name = library.filename().u8string();
  return "ai:" + printable(std::string(name.begin(), name.end()));
}

void LibrarySeat::start(PlayerPort& port) {
  // Serving and capture last for this call only, and both end when it returns or throws.
  ServingScope serving(port);
  platform::OutputFile::Capture capture(*trace_);
  // Read before init_ptr_fonctions, so the time covers both calls and the reseeding.
  const auto before = platform::thread_cpu_time();
  instance_->init_ptr_fonctions(service_table());
  instance_->init_ia();
  // In this process every library seat shares the runtime's generator (one
  // per thread on Windows): the last seat started sets its state.
  if (generator_seed_) platform::seed_library_generator(*generator_seed_);
  add_cpu(before);
}

void LibrarySeat::play_turn(PlayerPort& port) {
  ServingScope serving(port);
  platform::OutputFile::Capture capture(*trace_);
  const auto before = platform::thread_cpu_time();
  instance_->tour();
  add_cpu(before);
}

// If either reading is missing, nothing is added; cpu_ stays empty until a call has both readings.
void LibrarySeat::add_cpu(std::optional<std::chrono::nanoseconds> before) {
  const auto after = platform::thread_cpu_time();
  if (!before || !after) return;
  const long long used = elapsed_between(before->count(), after->count());
  // The total saturates instead of overflowing, e.g. 3 ms so far plus a 2 ms call gives 5 ms.
  cpu_ = std::chrono::nanoseconds(saturating_add(cpu_.value_or(std::chrono::nanoseconds(0)).count(), used));
}

}  // namespace arena
