// vorlix-samples and vorlix-demo as a user meets them: help that exits 0,
// usage errors that exit 2, and a folder that need not exist yet.
#include <gtest/gtest.h>

#include <filesystem>

#include "payload_fixture.h"

namespace fs = std::filesystem;

namespace {

// Builds a shell command that gives the tool a virtual screen, so no real display is needed. A
// tool that hangs is stopped after 60 seconds and timeout exits with 124, which matches no
// expected code here.
std::string Tool(const char* path, const std::string& arguments) {
  return "VORLIX_SCREEN=virtual:320x240x32 timeout 60 " + Quote(path) + " " + arguments;
}

// The table only builds the command lines; they run one after another in the loop, all sharing one
// scratch folder.
TEST(ToolsCommandLine, HelpUsageErrorsAndResults) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::string command;
    int exitCode;
    std::string text;  // in stdout or stderr
  } cases[] = {
      {"samples help", Tool(VORLIX_SAMPLES, "--help"), 0, "usage: vorlix-samples DIR"},
      {"samples without DIR", Tool(VORLIX_SAMPLES, ""), 2, "usage: vorlix-samples DIR"},
      {"samples unknown option", Tool(VORLIX_SAMPLES, "--frobnicate"), 2, "usage: vorlix-samples DIR"},
      {"samples into a new folder", Tool(VORLIX_SAMPLES, Quote(dir / "new/deeper") + " 16 16"), 0, "01 colour bars.jpg"},
      {"demo help", Tool(VORLIX_DEMO, "--help"), 0, "usage: vorlix-demo"},
      {"demo seconds not a number", Tool(VORLIX_DEMO, "--seconds soon"), 2, "--seconds needs a whole number"},
      {"demo seconds zero", Tool(VORLIX_DEMO, "--seconds 0"), 2, "--seconds needs a whole number"},
      {"demo seconds missing", Tool(VORLIX_DEMO, "--seconds"), 2, "--seconds needs a whole number"},
      {"demo unknown argument", Tool(VORLIX_DEMO, "--frobnicate"), 2, "unknown argument --frobnicate"},
      {"demo closes by itself", Tool(VORLIX_DEMO, "--seconds 2"), 0, ""},
  };
  for (const Case& c : cases) {
    RunResult run = RunCommand(c.command);
    // Nonfatal checks, so one failing case does not hide the results of those after it.
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
    EXPECT_NE((run.out + run.err).find(c.text), std::string::npos) << c.what << ": " << run.out << run.err;
  }
  // Neither "new" nor "deeper" exists when the test starts, so this file shows that the samples
  // case made both levels and wrote its pictures there.
  EXPECT_TRUE(fs::exists(dir / "new/deeper/04 checker grey.jpg"));
}

}  // namespace
