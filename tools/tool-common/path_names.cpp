/*
 * Splits paths by std::filesystem's rules, on the text alone, without touching the disk.
 */
#include "path_names.h"

#include <filesystem>

std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string WithoutExtension(const std::string& path) {
  return std::filesystem::path(path).replace_extension().string();
}
