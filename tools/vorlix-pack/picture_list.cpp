// Folders are read with std::filesystem, without recursion: a show is one
// folder's pictures, and sub-folders are listed on the command line if wanted.
// Only status is asked for here, which never blocks; what a file holds is
// judged when the pictures are prepared, so a bad file gets the same message
// however it was named.
#include "picture_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool HasPictureExtension(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* known : {".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".webp", ".heic", ".heif", ".avif", ".tif",
                            ".tiff", ".gif", ".bmp"}) {
    if (ext == known) return true;
  }
  return false;
}

// A special file cannot be read without the risk of waiting for ever.
bool Refuse(const std::string& message, bool keepGoing, std::vector<std::string>* warnings, std::string* error) {
  if (!keepGoing) {
    *error = message;
    return false;
  }
  warnings->push_back(message + ", skipped");
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool AddFolder(const std::string& folder, bool keepGoing, std::vector<std::string>* pictures,
               std::vector<std::string>* warnings, std::string* error) {
  std::error_code code;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    if (HasPictureExtension(it->path())) names.push_back(it->path().filename());
  }
  if (code) {
    *error = folder + ": " + code.message();
    return false;
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  for (const std::string& name : names) {
    std::string path = JoinPath(folder, name);
    std::error_code typeCode;
    if (fs::is_regular_file(path, typeCode)) {
      pictures->push_back(path);
    } else if (!fs::is_directory(path, typeCode) &&
               !Refuse(path + ": not a regular file", keepGoing, warnings, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t si = i, sj = j;
      while (si < a.size() && a[si] == '0') ++si;
      while (sj < b.size() && b[sj] == '0') ++sj;
      size_t ei = si, ej = sj;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      if (ei - si != ej - sj) return ei - si < ej - sj;
      int order = a.compare(si, ei - si, b, sj, ej - sj);
      if (order != 0) return order < 0;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;
}

bool CollectPictures(const std::vector<std::string>& inputs, bool keepGoing, std::vector<std::string>* pictures,
                     std::vector<std::string>* warnings, std::string* error) {
  for (const std::string& input : inputs) {
    std::error_code code;
    fs::file_status status = fs::status(input, code);
    if (code) {
      *error = input + ": " + code.message();
      return false;
    }
    if (fs::is_directory(status)) {
      if (!AddFolder(input, keepGoing, pictures, warnings, error)) return false;
    } else if (fs::is_regular_file(status)) {
      pictures->push_back(input);
    } else if (!Refuse(input + ": not a regular file", keepGoing, warnings, error)) {
      return false;
    }
  }
  return true;
}
