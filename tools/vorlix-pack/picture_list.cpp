// Folders are read with std::filesystem, without recursion: a show is one
// folder's pictures, and sub-folders are listed on the command line if wanted.
#include "picture_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool HasJpegExtension(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif";
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool AddFolder(const std::string& folder, std::vector<std::string>* pictures, std::string* error) {
  std::error_code code;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    std::error_code typeCode;
    if (it->is_regular_file(typeCode) && HasJpegExtension(it->path())) names.push_back(it->path().filename());
  }
  if (code) {
    *error = folder + ": " + code.message();
    return false;
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  for (const std::string& name : names) pictures->push_back(JoinPath(folder, name));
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

bool LooksLikeJpeg(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char head[3] = {};
  size_t got = fread(head, 1, 3, file);
  fclose(file);
  return got == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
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
      if (!AddFolder(input, pictures, error)) return false;
      continue;
    }
    FILE* probe = fopen(input.c_str(), "rb");
    if (probe == nullptr) {
      *error = input + ": " + strerror(errno);
      return false;
    }
    fclose(probe);
    if (!LooksLikeJpeg(input)) {
      std::string message = input + ": not a JPEG file";
      if (!keepGoing) {
        *error = message;
        return false;
      }
      warnings->push_back(message + ", skipped");
      continue;
    }
    pictures->push_back(input);
  }
  return true;
}
