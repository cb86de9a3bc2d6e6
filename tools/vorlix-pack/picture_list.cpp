// Folders are read with std::filesystem. Recursion follows links to folders
// but enters each folder (by device and inode) once, so a link back up the
// tree cannot make it endless. Only status is asked for here, which never
// blocks; what a file holds is judged when the pictures are prepared, so a
// bad file gets the same message however it was named.
#include "picture_list.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool HasPictureExtension(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  // What the converter's loaders read, less documents (PDF) that happen to
  // sit beside photos.
  for (const char* known : {".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".webp", ".heic", ".heif", ".avif", ".tif",
                            ".tiff", ".gif", ".bmp", ".jxl", ".jp2", ".j2k", ".jpf", ".jpx", ".svg", ".ppm", ".pgm",
                            ".pbm", ".pnm", ".tga"}) {
    if (ext == known) return true;
  }
  return false;
}

// A special file cannot be read without the risk of waiting for ever.
bool Refuse(const std::string& message, bool keepGoing, PictureCollection* collection, std::string* error) {
  if (!keepGoing) {
    *error = message;
    return false;
  }
  collection->warnings.push_back(message + ", skipped");
  return true;
}

// "folder/name"; the folder as "folder/" when `name` is empty.
std::string JoinPath(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).string();
}

struct FolderWalk {
  bool keepGoing;
  bool recursive;
  PictureCollection* collection;
  std::set<std::pair<dev_t, ino_t>> entered;
  std::vector<PictureFile> found;  // of the folder given, in any order
};

// Adds the entries of `root`/`inside` to the walk; false with `error`.
bool AddFolder(FolderWalk* walk, const std::string& root, const std::string& inside, std::string* error) {
  const std::string folder = JoinPath(root, inside);
  struct stat info;
  if (stat(folder.c_str(), &info) == 0 && !walk->entered.insert({info.st_dev, info.st_ino}).second) return true;
  std::error_code code;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    names.push_back(it->path().filename());
  }
  if (code) {
    *error = folder + ": " + code.message();
    return false;
  }
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name), shown = JoinPath(inside, name);
    std::error_code typeCode;
    fs::file_status status = fs::status(path, typeCode);
    if (fs::is_directory(status)) {
      if (!walk->recursive) walk->collection->subFolders.push_back(path);
      else if (!AddFolder(walk, root, shown, error)) return false;
    } else if (!HasPictureExtension(name)) {
      if (fs::is_regular_file(status)) walk->collection->notPictures.push_back(path);
    } else if (fs::is_regular_file(status)) {
      walk->found.push_back({path, shown});
    } else if (!Refuse(path + ": not a regular file", walk->keepGoing, walk->collection, error)) {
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

bool CollectPictures(const std::vector<std::string>& inputs, bool keepGoing, bool recursive,
                     PictureCollection* collection, std::string* error) {
  for (const std::string& input : inputs) {
    std::error_code code;
    fs::file_status status = fs::status(input, code);
    if (code) {
      *error = input + ": " + code.message();
      return false;
    }
    if (fs::is_directory(status)) {
      FolderWalk walk{keepGoing, recursive, collection, {}, {}};
      if (!AddFolder(&walk, input, "", error)) return false;
      std::sort(walk.found.begin(), walk.found.end(),
                [](const PictureFile& a, const PictureFile& b) { return NaturalLess(a.shown, b.shown); });
      collection->pictures.insert(collection->pictures.end(), walk.found.begin(), walk.found.end());
    } else if (fs::is_regular_file(status)) {
      collection->pictures.push_back({input, fs::path(input).filename().string()});
    } else if (!Refuse(input + ": not a regular file", keepGoing, collection, error)) {
      return false;
    }
  }
  return true;
}
