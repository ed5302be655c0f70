/*
 * Ties a uniquely named directory to the lifetime of one object.
 */
#pragma once
// A private folder for one test's files, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder {
public:
  explicit TempFolder(const std::string &parent = "/tmp") {
    std::string pattern = parent + "/loadkeeper-test-XXXXXX";
    // mkdtemp fills in the X characters in place, so it needs a writable buffer.
    const char *made = mkdtemp(pattern.data());
    path = made != nullptr ? made : "";
  }
  ~TempFolder() {
    // With an error code, a failed removal is not thrown from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  // A copy would delete the folder while the other object still uses it.
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  std::string file(const std::string &name) const { return path + "/" + name; }
  std::string path;
};
