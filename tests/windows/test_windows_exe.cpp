// vorlix.exe needs nothing a fresh Windows lacks: its import table names only
// system DLLs, so the C++ and threads runtimes are inside it. And it carries
// what Explorer shows of a program: an icon of its own at the sizes Windows
// asks for, and version information on the Details tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "pe_resources.h"
#include "wine_fixture.h"

namespace {

// Inspects the built program from outside, without starting it: one test reads the import listing
// printed by objdump, the others read the resources through ReadPeResources. Resources narrows
// that list to one type, and the icon and version tests decode the bytes it returns. Each test
// skips itself when the executable is absent. Lower makes DLL names comparable, as Windows ignores
// their case; its lambda takes an unsigned char because tolower is undefined for negative values
// other than EOF.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

TEST(WindowsExe, ImportsOnlySystemDlls) {
  const std::string exe = WindowsProgram("vorlix.exe");
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "no Windows build at " VORLIX_WINDOWS_BIN;
  const RunResult dump = RunCommand("x86_64-w64-mingw32-objdump -p " + Quote(exe));
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll",
                                         "advapi32.dll", "msvcrt.dll", "quartz.dll", "strmiids.dll"};
  std::istringstream lines(dump.out);
  std::string line, subsystem;
  std::set<std::string> imported;
  while (std::getline(lines, line)) {
    const size_t at = line.find("DLL Name: ");
    // The label is 10 characters long, so the name starts at at + 10; "KERNEL32.dll" is stored as
    // "kernel32.dll".
    if (at != std::string::npos) imported.insert(Lower(line.substr(at + 10)));
    if (line.rfind("Subsystem", 0) == 0) subsystem = line;
  }
  // An empty set would pass the loop below, so this makes sure that the listing was really
  // understood.
  EXPECT_TRUE(imported.count("kernel32.dll") && imported.count("user32.dll") && imported.count("gdi32.dll"));
  for (const std::string& dll : imported) {
    // The C runtime is split over many DLLs that share this prefix, so they are matched by it and
    // not listed one by one.
    const bool ucrt = dll.rfind("api-ms-win-crt-", 0) == 0 || dll == "ucrtbase.dll";
    EXPECT_TRUE(allowed.count(dll) || ucrt) << dll << " is not on a fresh Windows";
  }
  EXPECT_NE(subsystem.find("Windows GUI"), std::string::npos) << subsystem;
}

constexpr uint32_t kRtIcon = 3, kRtGroupIcon = 14, kRtVersion = 16, kRtManifest = 24;

std::vector<PeResource> Resources(const std::string& exe, uint32_t type) {
  std::vector<PeResource> all, found;
  std::string why;
  // A failure here is recorded but does not stop the caller, which goes on with whatever was read.
  EXPECT_TRUE(ReadPeResources(exe, all, why)) << why;
  for (PeResource& r : all)
    if (r.type == type) found.push_back(std::move(r));
  return found;
}

// The group's entries name the icon images by id; each image is a PNG or a
// BMP header of the size the entry gives, and shows a drawing, not a blank.
TEST(WindowsExe, CarriesAnIconOfItsOwnAtTheSizesExplorerUses) {
  const std::string exe = WindowsProgram("vorlix.exe");
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "no Windows build at " VORLIX_WINDOWS_BIN;
  const std::vector<PeResource> groups = Resources(exe, kRtGroupIcon);
  ASSERT_EQ(groups.size(), 1u) << "one icon group, the program's";
  const std::vector<uint8_t>& group = groups[0].bytes;
  ASSERT_GE(group.size(), 6u);
  const auto u16 = [&](size_t at) { return uint16_t(group[at] | group[at + 1] << 8); };
  ASSERT_EQ(u16(2), 1) << "an icon, not a cursor";
  const size_t count = u16(4);
  // A 6-byte header is followed by 14 bytes an entry, so five images make 76 bytes. Stopping on a
  // mismatch keeps the reads in the loop below inside the group.
  ASSERT_EQ(group.size(), 6 + count * 14);
  std::map<uint32_t, std::vector<uint8_t>> images;
  for (PeResource& r : Resources(exe, kRtIcon)) images[r.id] = std::move(r.bytes);
  std::set<int> sizes;
  for (size_t i = 0; i < count; ++i) {
    const size_t e = 6 + i * 14;
    // The size field is a single byte, so 256 is stored as 0.
    const int side = group[e] ? group[e] : 256;
    sizes.insert(side);
    EXPECT_EQ(group[e + 1] ? group[e + 1] : 256, side) << "square";
    const uint32_t id = u16(e + 12);
    // Checked first because operator[] below would quietly add an empty image for an unknown id.
    ASSERT_TRUE(images.count(id)) << "the image of size " << side;
    const std::vector<uint8_t>& image = images[id];
    const bool png = image.size() > 24 && image[0] == 0x89 && image[1] == 'P';
    if (!png) {
      ASSERT_GE(image.size(), 40u);
      // An icon's bitmap starts at its info header, with no file header, and the width is at
      // offset 4. The height is no use for this comparison, since in an icon it also counts the
      // mask rows.
      EXPECT_EQ(image[4] | image[5] << 8 | image[6] << 16, side) << "BMP width";
      continue;
    }
    const std::string path = ::testing::TempDir() + "vorlix-icon-" + std::to_string(side) + ".png";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // ReadPng opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    Image picture;
    ASSERT_TRUE(ReadPng(path, picture)) << side;
    std::filesystem::remove(path);
    EXPECT_EQ(picture.width, side);
    EXPECT_EQ(picture.height, side);
    std::set<uint32_t> colours;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) colours.insert(picture.at(x, y));
    // A blank or single-colour image would yield one distinct pixel value.
    EXPECT_GE(colours.size(), 5u) << "the " << side << " px icon is a drawing";
  }
  // Further sizes may be present; only a missing one of these fails.
  for (int side : {16, 24, 32, 48, 256}) EXPECT_TRUE(sizes.count(side)) << "no " << side << " px icon";
  EXPECT_EQ(Resources(exe, kRtManifest).size(), 1u) << "the manifest stays";
}

TEST(WindowsExe, SaysItsProductDescriptionAndTheBuildsVersion) {
  const std::string exe = WindowsProgram("vorlix.exe");
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "no Windows build at " VORLIX_WINDOWS_BIN;
  const std::vector<PeResource> versions = Resources(exe, kRtVersion);
  ASSERT_EQ(versions.size(), 1u);
  VersionInfo info;
  ASSERT_TRUE(ParseVersionInfo(versions[0].bytes, info));
  EXPECT_EQ(info.signature, 0xFEEF04BDu);
  EXPECT_EQ(info.fileType, 1u) << "an application";
  std::ostringstream fixed;
  // Three of the four parts are joined, giving text such as 1.2.3, and the fourth is checked
  // separately to be 0.
  fixed << info.fileVersion[0] << '.' << info.fileVersion[1] << '.' << info.fileVersion[2];
  EXPECT_EQ(fixed.str(), VORLIX_VERSION);
  EXPECT_EQ(info.fileVersion[3], 0);
  // Copied into vectors so that the elements are compared, not the addresses of the arrays.
  EXPECT_EQ(std::vector<uint16_t>(info.productVersion, info.productVersion + 4),
            std::vector<uint16_t>(info.fileVersion, info.fileVersion + 4));
  // A missing key gives an empty string here, so it shows up as a mismatch.
  EXPECT_EQ(info.strings["ProductName"], "Vorlix");
  EXPECT_EQ(info.strings["FileDescription"], "Vorlix slideshow player");
  EXPECT_EQ(info.strings["FileVersion"], VORLIX_VERSION);
  EXPECT_EQ(info.strings["ProductVersion"], VORLIX_VERSION);
  EXPECT_EQ(info.strings["OriginalFilename"], "vorlix.exe");
}

}  // namespace
