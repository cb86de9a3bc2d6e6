// What the player needs when it is loaded: its dynamic section may name only
// the C library's own libraries, for the player and for a show packed from
// it, and the newest glibc symbol version it asks for is reported and held
// to the floor the README states.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "show_fixture.h"

namespace {

// glibc's own libraries: what every Linux desktop has.
const std::set<std::string> kCLibrary = {"libc.so.6",       "libm.so.6",      "libdl.so.2",    "libpthread.so.0",
                                         "librt.so.1",      "libresolv.so.2", "libutil.so.1",  "libanl.so.1",
                                         "ld-linux-x86-64.so.2", "ld-linux-aarch64.so.1"};
// The oldest glibc the player starts on (the README says the same).
constexpr int kGlibcFloor[2] = {2, 31};

// The words in brackets on the lines of `text` that contain `marker`.
std::vector<std::string> Bracketed(const std::string& text, const std::string& marker) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(marker) == std::string::npos) continue;
    size_t open = line.find('['), close = line.find(']', open);
    if (open != std::string::npos && close != std::string::npos) out.push_back(line.substr(open + 1, close - open - 1));
  }
  return out;
}

// Every "GLIBC_X.Y" the version-needs section names, as {X, Y}.
std::vector<std::vector<int>> GlibcVersions(const std::string& versionInfo) {
  std::vector<std::vector<int>> out;
  const std::string tag = "Name: GLIBC_";
  for (size_t at = versionInfo.find(tag); at != std::string::npos; at = versionInfo.find(tag, at + 1)) {
    std::istringstream number(versionInfo.substr(at + tag.size(), 16));
    int major = 0, minor = 0;
    char dot = 0;
    if (number >> major >> dot >> minor && dot == '.') out.push_back({major, minor});
  }
  return out;
}

class LoadTime : public ::testing::Test, public ShowFixture {};

// Each player, with the machine it is built for as readelf names it.
struct Player {
  const char* path;
  const char* machine;
};
const Player kPlayers[] = {
    {VORLIX_PLAYER, "Advanced Micro Devices X86-64"},
#ifdef VORLIX_ARM64_PLAYER
    {VORLIX_ARM64_PLAYER, "AArch64"},
#endif
};

TEST_F(LoadTime, PlayerAndPackedShowNeedOnlyTheCLibrary) {
  std::vector<std::string> files;
  for (const Player& player : kPlayers) {
    const RunResult header = RunCommand(std::string("readelf -h ") + Quote(player.path));
    ASSERT_EQ(header.exitCode, 0) << header.err;
    EXPECT_NE(header.out.find(player.machine), std::string::npos) << player.path << " is not built for " << player.machine;
    ShowSpec spec;
    spec.pictures = NumberedPictures(1);
    spec.player = player.path;
    files.push_back(player.path);
    files.push_back(Make(spec, "show-" + std::to_string(files.size())));
  }
  for (const std::string& file : files) {
    const RunResult dynamic = RunCommand("readelf -d " + Quote(file));
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err;
    const std::vector<std::string> needed = Bracketed(dynamic.out, "(NEEDED)");
    EXPECT_FALSE(needed.empty()) << "a static program was not what was asked for: " << file;
    for (const std::string& library : needed) EXPECT_TRUE(kCLibrary.count(library)) << file << " needs " << library;

    const RunResult versions = RunCommand("readelf -V -W " + Quote(file));
    ASSERT_EQ(versions.exitCode, 0) << versions.err;
    std::istringstream lines(versions.out);
    for (std::string line; std::getline(lines, line);) {
      size_t at = line.find("File: ");
      if (at == std::string::npos) continue;
      std::string library = line.substr(at + 6);
      library = library.substr(0, library.find(' '));
      EXPECT_TRUE(kCLibrary.count(library)) << file << " asks for symbol versions of " << library;
    }
    std::vector<std::vector<int>> glibc = GlibcVersions(versions.out);
    ASSERT_FALSE(glibc.empty());
    const std::vector<int> newest = *std::max_element(glibc.begin(), glibc.end());
    const std::string shown = std::to_string(newest[0]) + "." + std::to_string(newest[1]);
    std::printf("%s: newest glibc symbol version GLIBC_%s\n", file.c_str(), shown.c_str());
    RecordProperty("newest_glibc", shown);
    EXPECT_LE(newest, (std::vector<int>{kGlibcFloor[0], kGlibcFloor[1]})) << "the README's floor is out of date";
  }
}

}  // namespace
