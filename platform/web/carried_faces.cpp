// The web page carries no faces built into its code: vorlix-pack puts the
// ones the show's captions use into the page, and the page writes them into
// the program's file system before it starts (web/page.js). Here the
// built-in table is empty and the carried faces are added from there.
//   /faces/list.txt   one face a line: FAMILY<TAB>BOLD<TAB>ITALIC<TAB>FILE
//   /faces/FILE       the gzip-compressed font file
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "gdi/embedded_fonts.h"

namespace vorlix {

const EmbeddedFace kEmbeddedFaces[1] = {};
const size_t kEmbeddedFaceCount = 0;

namespace {

bool ReadAll(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

// Before anything runs, as the table of a build with faces built in would be there.
struct LoadCarriedFaces {
  LoadCarriedFaces() {
    std::ifstream list("/faces/list.txt");
    std::string line;
    while (std::getline(list, line)) {
      std::istringstream fields(line);
      std::string family, bold, italic, file;
      if (!std::getline(fields, family, '\t') || !std::getline(fields, bold, '\t') ||
          !std::getline(fields, italic, '\t') || !std::getline(fields, file))
        continue;
      std::vector<uint8_t> packed;
      if (file.find('/') != std::string::npos || !ReadAll("/faces/" + file, packed)) continue;
      AddCarriedFace(family, bold == "1", italic == "1", file, std::move(packed));
    }
  }
};

}  // namespace

}  // namespace vorlix

// A static constructor runs before main, after the page has filled the file system.
static vorlix::LoadCarriedFaces g_loadCarriedFaces;
