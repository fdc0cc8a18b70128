#include "commands/common/output_files.h"

#include <system_error>

#include "rules/errors.h"

namespace arena::app {
namespace {

namespace fs = std::filesystem;

// One file: both exist and are the same one, or neither needs to exist and
// both names lead to the same place.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error) && !error;
  const fs::path full_a = fs::weakly_canonical(fs::absolute(a, error), error);
  if (error) return false;
  const fs::path full_b = fs::weakly_canonical(fs::absolute(b, error), error);
  return !error && full_a == full_b;
}

std::string shown(const NamedFile& file) { return file.what + " '" + file.path.string() + "'"; }

}  // namespace

void refuse_outputs_over_inputs(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (const NamedFile& input : inputs) {
      if (same_file(outputs[i].path, input.path)) {
        throw SetupError(shown(outputs[i]) + " is " + shown(input) + ": an output never overwrites an input");
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (same_file(outputs[i].path, outputs[j].path)) {
        throw SetupError(shown(outputs[i]) + " and " + shown(outputs[j]) + " are one file");
      }
    }
  }
}

}  // namespace arena::app
