// The private test folder; see the header.
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "vorlix-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so `pattern` holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  if (kept_) return;
  std::error_code code;
  // The error_code overload reports a failed removal without throwing from the destructor.
  fs::remove_all(path_, code);
}
