#pragma once
// A folder of the running test's own for files it writes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace emberfall::test {

/// An empty folder under the system's temporary folder, named by `prefix`, the process and the
/// running test. A parameterised test's name ends in "/N": that is made "-N", so that the folder
/// is one level deep and removing it leaves nothing behind.
inline std::filesystem::path FreshTempFolder(const std::string& prefix) {
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(test.begin(), test.end(), '/', '-');
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + test);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace emberfall::test
