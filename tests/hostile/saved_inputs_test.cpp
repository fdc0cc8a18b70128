// The fuzzer's seed corpus and its regressions, each played once through
// the hostile session, which aborts with a message on the first promise the
// library breaks. Under the sanitize preset ASan and UBSan watch too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostile_session.h"

namespace ia_test {
namespace {

std::vector<std::string> saved_inputs() {
  std::vector<std::string> files;
  for (const char* dir : {IA_FUZZ_CORPUS_DIR, IA_FUZZ_REGRESSIONS_DIR}) {
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(dir, missing)) {
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  const std::filesystem::path file = info.param;
  std::string name = file.parent_path().filename().string() + "_" + file.filename().string();
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  }
  return name;
}

class SavedInput : public ::testing::TestWithParam<std::string> {};

TEST_P(SavedInput, PlaysWithoutABrokenPromise) {
  std::ifstream in(GetParam(), std::ios::binary);
  ASSERT_TRUE(in) << GetParam();
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ia_fuzz::run_hostile_session(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SavedInput, ::testing::ValuesIn(saved_inputs()), test_name);

TEST(SavedInputs, CorpusAndRegressionsAreThere) {
  const std::vector<std::string> files = saved_inputs();
  EXPECT_GE(std::count_if(files.begin(), files.end(),
                          [](const std::string& f) { return f.find("regressions") != std::string::npos; }),
            1);
  EXPECT_GE(files.size(), 30u);
}

}  // namespace
}  // namespace ia_test
