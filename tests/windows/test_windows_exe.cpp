// vorlix.exe needs nothing a fresh Windows lacks: its import table names only
// system DLLs, so the C++ and threads runtimes are inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

#include "wine_fixture.h"

namespace {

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
    if (at != std::string::npos) imported.insert(Lower(line.substr(at + 10)));
    if (line.rfind("Subsystem", 0) == 0) subsystem = line;
  }
  EXPECT_TRUE(imported.count("kernel32.dll") && imported.count("user32.dll") && imported.count("gdi32.dll"));
  for (const std::string& dll : imported) {
    const bool ucrt = dll.rfind("api-ms-win-crt-", 0) == 0 || dll == "ucrtbase.dll";
    EXPECT_TRUE(allowed.count(dll) || ucrt) << dll << " is not on a fresh Windows";
  }
  EXPECT_NE(subsystem.find("Windows GUI"), std::string::npos) << subsystem;
}

}  // namespace
