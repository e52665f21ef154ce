#pragma once
// A fresh folder per test inside the test run's data home.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/io/files.h"

namespace lum_test {

inline std::filesystem::path scratch_dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir =
      lum::user_data_dir() / "scratch" / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace lum_test
