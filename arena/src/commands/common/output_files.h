// Outputs that would overwrite an input, or each other, are refused before
// anything is written: `arena replay x.jsonl -o x.jsonl`, `--log` over the
// library file, `--csv` and `--json` on one file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace arena::app {

struct NamedFile {
  std::string what;  // as the error names it: "--log", "the library"
  std::filesystem::path path;
};

// Files are compared by identity (the same file through another name, a
// link, or another path to it), not by their names' text. Throws SetupError
// naming both.
void refuse_outputs_over_inputs(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

}  // namespace arena::app
