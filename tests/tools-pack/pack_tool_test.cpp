// vorlix-pack run as a user runs it: shows that read back field for field with
// the player's own reader, pictures in natural name order, every option
// landing in its header field, refusals that write nothing, --info on shows
// from another writer, --extract giving back the very bytes, and exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "payload_fixture.h"
#include "payload_reader.h"

namespace fs = std::filesystem;

namespace {

// Drives the packer through a shell command line and judges it by exit code, messages and the
// files left behind. Pack builds the command, RunCommand runs it, and ReadShow then opens the
// resulting show with the player's reader and hands back copies that outlive the reader's memory.
// The PackTool fixture gives each test its own scratch folder with a small set of pictures, so a
// test can list that folder to prove nothing else was written. ReadShow expects the payload right
// behind the VORLIX_PLAYER image; shows built by hand with PayloadBuilder have another layout or
// none in front, and are checked through --info instead.
std::string Pack(const std::string& arguments) { return Quote(VORLIX_PACK) + " " + arguments; }

// What remains of a show after its file is closed: plain header fields, copied captions and the
// reader's result. The result stays -1 when the file could not be opened, because no read has set
// it, so tests compare it with PAYLOAD_OK before they trust the header.
struct Show {
  SlideShow show{};
  std::vector<std::string> captions;
  std::vector<Bytes> jpegs;
  int result = -1;
  ShowExtension extension{};  // its flags and values; the pictures' part is released
};

// Reads a show with the player's reader, from the end of the player's image.
Show ReadShow(const std::string& path) {
  Show s;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return s;
  // The payload starts where the player's image ends, so the size of VORLIX_PLAYER is its offset.
  // This holds only for shows packed onto that very player.
  int64_t start = static_cast<int64_t>(fs::file_size(VORLIX_PLAYER));
  s.result = PayloadRead(&s.show, file, start, nullptr, nullptr, nullptr);
  for (int32_t i = 0; s.result == PAYLOAD_OK && i < s.show.entryCount; ++i) {
    EXPECT_EQ(PayloadReadRecord(&s.show, &s.show.entries[i]), PAYLOAD_OK);
    // The reader offers one caption at a time through captionText, so each is copied before the
    // next record is read. The captions end up in pack order.
    s.captions.push_back(s.show.captionText);
  }
  // The count is saved before the release and put back after it, so tests can compare it whatever
  // the release does to the structure.
  int32_t count = s.show.entryCount;
  s.extension = s.show.extension;
  // The extension was copied by value, so its pictures pointer still refers to memory the release
  // is about to give back. Clearing it keeps a returned Show from carrying a dangling pointer.
  s.extension.pictures = nullptr;
  PayloadRelease(&s.show);
  s.show.entryCount = count;
  fclose(file);
  // The stream was closed on the line above; the copy handed to the test must not keep a handle to
  // it.
  s.show.file = nullptr;
  return s;
}

// Each test gets a fresh dir_ whose only content at the start is the folder "pics". Tests that
// list dir_ rely on this, so anything added to SetUp changes what they must expect.
class PackTool : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_ / "pics");
    // The names tell natural order from byte order: by bytes img10.jpg sorts before img2.jpg, by
    // number it comes last. The capital .JPG checks that the extension's case does not matter, and
    // notes.txt is the file a folder scan has to pass over.
    for (const char* name : {"img10.jpg", "img2.jpg", "img1.JPG", "notes.txt"}) {
      WriteBytes(dir_ / ("pics/" + std::string(name)), std::string(name) == "notes.txt" ? Bytes{'h', 'i'} : MakeJpeg(16, 8));
    }
  }
  // Gives the full path already quoted for the shell, so it can be joined straight into a command
  // line. Use dir_ / name where the test itself opens the file.
  std::string In(const std::string& name) const { return Quote(dir_ / name); }
  ScratchDir dir_;
};

TEST_F(PackTool, AFolderPacksInNaturalOrderWithTheExampleHeader) {
  RunResult run = RunCommand("cd " + Quote(dir_.path()) + " && " + Pack("-o show pics"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  struct stat info;
  ASSERT_EQ(stat((dir_ / "show").c_str(), &info), 0);
  // A show is a program, so the mode must include the execute bits. The mask drops the file type,
  // leaving just the permissions to compare.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  Show s = ReadShow(dir_ / "show");
  ASSERT_EQ(s.result, PAYLOAD_OK);
  EXPECT_EQ(s.show.flags, 0x107Fu);
  EXPECT_EQ(s.show.delay, 5.0f);
  EXPECT_EQ(s.show.backgroundColour, 0u);
  EXPECT_EQ(s.show.windowMode, 0);
  EXPECT_EQ(s.show.windowWidth, 640);
  EXPECT_EQ(s.show.windowHeight, 480);
  EXPECT_EQ(s.show.effectMask, 1u);
  EXPECT_EQ(s.show.gamma, 1.0f);
  EXPECT_STREQ(s.show.captionStyle.faceName, "Courier");
  EXPECT_EQ(s.show.captionStyle.height, -13);
  EXPECT_EQ(s.show.captionStyle.bold, 0);
  EXPECT_EQ(s.show.captionStyle.italic, 0);
  EXPECT_EQ(s.show.captionStyle.textColour, 0x00FFFFFFu);
  EXPECT_EQ(s.show.captionStyle.backgroundColour, 0u);
  EXPECT_EQ(s.show.captionStyle.transparent, 1);
  EXPECT_EQ(s.show.captionStyle.position, 0);
  EXPECT_EQ(s.captions, (std::vector<std::string>{"img1", "img2", "img10"}));
  // A file that is no picture is merely counted as skipped when it is found inside a folder. Named
  // directly on the command line, the same notes.txt is an error, as
  // RefusalsNameTheCauseAndLeaveNoFile checks.
  EXPECT_NE(run.err.find("show: 3 pictures packed (0 rotated, 0 converted, 0 reduced, 1 skipped)"), std::string::npos)
      << run.err << "notes.txt is skipped";
}

TEST_F(PackTool, EveryOptionLandsInItsHeaderField) {
  // Every value differs from the one the default test finds, so an option that is parsed but never
  // stored shows up. Colours written with # are in single quotes because the shell would otherwise
  // start a comment there.
  RunResult run = RunCommand(Pack("-o " + In("show") + " --delay 2.5 --background '#102030' --window 800x600 "
                           "--effects fade,strips,0x800000 --gamma 1.5 --font Arial --font-height -24 --bold "
                           "--italic --text-colour '#FF0000' --caption-background blue --opaque "
                           "--position bottom-centre --no-loop --no-frame-mode --shuffle --show-captions "
                           "--no-transitions --no-auto-advance --no-fit-enlarge --caption none " + In("pics")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Show s = ReadShow(dir_ / "show");
  ASSERT_EQ(s.result, PAYLOAD_OK);
  // The whole word is compared, not single bits: the switched-off flags must be gone and no stray
  // one may appear. The centre-window and popup flags stay set although no option here mentions
  // them.
  EXPECT_EQ(s.show.flags, SHOW_SHUFFLE | SHOW_CAPTION | SHOW_CENTER_WINDOW | SHOW_POPUP);
  EXPECT_EQ(s.show.delay, 2.5f);
  // Colours are stored with red in the lowest byte: #102030 has red 0x10, green 0x20 and blue
  // 0x30, which gives 0x00302010. In the same way the red text below becomes 0x000000FF and the
  // blue caption background 0x00FF0000.
  EXPECT_EQ(s.show.backgroundColour, 0x00302010u);
  EXPECT_EQ(s.show.windowMode, 2);
  EXPECT_EQ(s.show.windowWidth, 800);
  EXPECT_EQ(s.show.windowHeight, 600);
  // Names and raw numbers in one list are combined by OR: fade is 0x000001, strips 0x000800, and
  // the number adds 0x800000, together 0x800801.
  EXPECT_EQ(s.show.effectMask, 0x800801u);
  EXPECT_EQ(s.show.gamma, 1.5f);
  EXPECT_STREQ(s.show.captionStyle.faceName, "Arial");
  EXPECT_EQ(s.show.captionStyle.height, -24);
  EXPECT_EQ(s.show.captionStyle.bold, 1);
  EXPECT_EQ(s.show.captionStyle.italic, 1);
  EXPECT_EQ(s.show.captionStyle.textColour, 0x000000FFu);
  EXPECT_EQ(s.show.captionStyle.backgroundColour, 0x00FF0000u);
  EXPECT_EQ(s.show.captionStyle.transparent, 0);
  EXPECT_EQ(s.show.captionStyle.position, 7);
  EXPECT_EQ(s.captions, (std::vector<std::string>(3, "")));
}

TEST_F(PackTool, CaptionsComeFromTheNameOrACaptionsFile) {
  // A captions file has one line per picture: the file name, a tab, then the caption.
  WriteBytes(dir_ / "captions", Bytes{'i', 'm', 'g', '2', '.', 'j', 'p', 'g', '\t', 'T', 'w', 'o', '\n'});
  RunResult byName = RunCommand(Pack("-o " + In("a") + " --window fit --caption name " + In("pics")));
  ASSERT_EQ(byName.exitCode, 0) << byName.err;
  EXPECT_EQ(ReadShow(dir_ / "a").captions, (std::vector<std::string>{"img1", "img2", "img10"}));
  EXPECT_EQ(ReadShow(dir_ / "a").show.flags & SHOW_FULL_SCREEN, 0u);
  RunResult fromFile = RunCommand(Pack("-o " + In("b") + " --caption " + In("captions") + " " + In("pics/img2.jpg")));
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
  EXPECT_EQ(ReadShow(dir_ / "b").captions, (std::vector<std::string>{"Two"}));
}

// Plain text is a caption, not a file that is missing; a file that exists
// is a captions file. Stored names are inside the folder given, or the
// file's name, never the path the author's machine had.
TEST_F(PackTool, PlainTextIsACaptionAndStoredNamesCarryNoPathOfTheAuthors) {
  // This file bears the same word that a case below passes to --caption. The commands run inside
  // dir_, so Grandma is found as a file and read for captions, while 'Grandma, 2021' names no file
  // and is taken as the text itself.
  WriteBytes(dir_ / "Grandma", Bytes{'i', 'm', 'g', '2', '.', 'j', 'p', 'g', '\t', 'T', 'w', 'o', '\n'});
  // In the third case the captions file covers just img2.jpg, so the other two pictures get empty
  // captions rather than their names. In the fourth, {name} keeps the extension and {folder} is
  // the folder's own name without its path.
  struct Case {
    std::string arguments;
    std::vector<std::string> captions, names;
  } cases[] = {
      {"--caption 'Grandma, 2021' " + In("pics/img2.jpg"), {"Grandma, 2021"}, {"img2.jpg"}},
      {"--caption Grandma " + In("pics/img2.jpg"), {"Two"}, {"img2.jpg"}},
      {"--caption Grandma " + In("pics"), {"", "Two", ""}, {"img1.JPG", "img2.jpg", "img10.jpg"}},
      {"--caption '{name} in {folder}' " + In("pics"), {"img1.JPG in pics", "img2.jpg in pics", "img10.jpg in pics"},
       {"img1.JPG", "img2.jpg", "img10.jpg"}},
  };
  for (const Case& c : cases) {
    RunResult run = RunCommand("cd " + Quote(dir_.path()) + " && " + Pack("-o show --show-captions " + c.arguments));
    ASSERT_EQ(run.exitCode, 0) << c.arguments << ": " << run.err;
    EXPECT_EQ(ReadShow(dir_ / "show").captions, c.captions) << c.arguments;
    std::vector<std::string> names;
    RunResult info = RunCommand(Pack("--info --json " + In("show")));
    // ReadShow keeps no stored names, so they are cut out of the JSON text. The search key is nine
    // characters long, so adding 9 lands on the first letter of the name, which runs to the next
    // quote. That is enough here because none of these names needs escaping.
    for (size_t at = 0; (at = info.out.find("\"name\": \"", at)) != std::string::npos;) {
      at += 9;
      names.push_back(info.out.substr(at, info.out.find('"', at) - at));
    }
    EXPECT_EQ(names, c.names) << c.arguments << ": " << info.out;
  }
}

TEST_F(PackTool, TextsAreStoredAsWindows1252) {
  fs::copy_file(dir_ / "pics/img1.JPG", dir_ / "caf\xC3\xA9.jpg");
  fs::copy_file(dir_ / "pics/img1.JPG", dir_ / "snow\xE2\x98\x83.jpg");
  RunResult run = RunCommand("cd " + Quote(dir_.path()) + " && " + Pack("-o show caf\xC3\xA9.jpg snow\xE2\x98\x83.jpg"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("snow\xE2\x98\x83.jpg: characters of the name not in Windows-1252"), std::string::npos)
      << run.err;
  Show s = ReadShow(dir_ / "show");
  // The two UTF-8 bytes C3 A9 become the single byte E9. The snowman has no place in Windows-1252,
  // so it is stored as a question mark and brings a message, but the pack still succeeds.
  EXPECT_EQ(s.captions, (std::vector<std::string>{"caf\xE9", "snow?"}));
  RunResult info = RunCommand(Pack("--info " + In("show")));
  EXPECT_NE(info.out.find("caf\xC3\xA9.jpg"), std::string::npos) << info.out;
  // The player's window title is the stored Windows-1252 name; the trace writes it as UTF-8.
  RunResult play = RunCommand("cd " + Quote(dir_.path()) + " && echo '100 key Escape' > script && "
                              "VORLIX_SCREEN=virtual:320x240x24 VORLIX_SCRIPT=script VORLIX_TRACE=trace timeout 60 ./show");
  // The scripted Escape ends the show, and the player then exits with 1. A show that hung would
  // instead be stopped by timeout, which reports 124, so this also proves that the key arrived.
  EXPECT_EQ(play.exitCode, 1) << play.err;
  Bytes trace = ReadBytes(dir_ / "trace");
  EXPECT_NE(std::string(trace.begin(), trace.end()).find("title \"caf\xC3\xA9.jpg\""), std::string::npos)
      << std::string(trace.begin(), trace.end());
}

TEST_F(PackTool, APictureThatWouldNotShowStopsThePackAndWritesNothing) {
  Bytes broken = MakeJpeg(64, 64);
  // Only the first third of the stream is kept, so the file begins like a JPEG but its picture
  // data breaks off.
  broken.resize(broken.size() / 3);
  WriteBytes(dir_ / "pics/img3.jpg", broken);
  // An older file stands at the output path, so the test can see that a failed pack leaves it as
  // it was, and the folder listing shows that no temporary file stays behind.
  WriteBytes(dir_ / "show", Bytes{'o', 'l', 'd'});
  RunResult run = RunCommand(Pack("-o " + In("show") + " " + In("pics")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("img3.jpg: would not show"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(dir_ / "show"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(ListFolder(dir_.path()), (std::vector<std::string>{"pics", "show"}));

  RunResult keepGoing = RunCommand(Pack("-o " + In("show") + " --keep-going " + In("pics")));
  ASSERT_EQ(keepGoing.exitCode, 0) << keepGoing.err;
  EXPECT_NE(keepGoing.err.find("img3.jpg: would not show"), std::string::npos);
  // With --keep-going the broken picture is still reported but left out, so the three good ones
  // remain.
  EXPECT_EQ(ReadShow(dir_ / "show").show.entryCount, 3);
}

TEST_F(PackTool, RefusalsNameTheCauseAndLeaveNoFile) {
  // The stored name is the path inside the folder given: deep in sub-folders it can outgrow its field.
  std::string longName(200, 'n');
  fs::create_directories(dir_ / ("deep/" + longName));
  // The stored name is 200 + 1 + 60 + 4 = 265 characters, counting the slash and ".jpg". The field
  // has 260 bytes including the final null, so 259 is the most that fits. Two parts are needed
  // because common file systems limit a single name to 255 bytes.
  WriteBytes(dir_ / ("deep/" + longName + "/" + longName.substr(0, 60) + ".jpg"), MakeJpeg(8, 8));
  struct Case {
    const char* what;
    std::string arguments;
    std::string message;
  } cases[] = {
      {"not a picture", In("pics/notes.txt"), "notes.txt: no picture loader takes it"},
      {"missing input", In("nothing.jpg"), "nothing.jpg: No such file"},
      {"name longer than its field", "-r " + In("deep"), "longer than the 259"},
      {"font face too long", "--font " + std::string(70, 'f') + " " + In("pics/img2.jpg"), "font face is longer"},
      {"player that is no executable", "--player " + In("pics/notes.txt") + " " + In("pics/img2.jpg"),
       "not an ELF or PE"},
      {"empty folder", In("empty"), "no pictures to pack"},
  };
  fs::create_directory(dir_ / "empty");
  // All cases share one output path and one listing, so a file left by any refusal fails its own
  // case and the ones after it.
  for (const Case& c : cases) {
    RunResult run = RunCommand(Pack("-o " + In("show") + " " + c.arguments));
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "show")) << c.what;
    EXPECT_EQ(ListFolder(dir_.path()), (std::vector<std::string>{"deep", "empty", "pics"})) << c.what;
  }
}

TEST_F(PackTool, UsageErrorsExitWithTwo) {
  // Exit code 2 means the command line itself is wrong, while 1 is for inputs that fail. Some
  // cases sit just past a limit: position 9 follows 8, which is bottom-right, and effect 0x1000000
  // is the bit after 0x800000, the last of the 24 effects.
  const char* cases[] = {
      "",
      "pics",
      "-o show",
      "--bogus -o show pics",
      "-o show --delay soon pics",
      "-o show --delay -1 pics",
      "-o show --background '#12345' pics",
      "-o show --window 0x480 pics",
      "-o show --effects fade,sparkle pics",
      "-o show --position somewhere pics",
      "-o show --gamma 0 pics",
      "-o show --position 9 pics",
      "-o show --position -1 pics",
      "-o show --effects 0x1000000 pics",
      "-o show --caption '{bogus}' pics",
      "-o show --caption '{stem' pics",
      "-o show --quality 0 pics",
      "-o show --max-size 1920 pics",
      "-o show --sort size pics",
      "-o show --target mac pics",
      "--info",
      "--info a b",
      "-o",
  };
  for (const char* arguments : cases) {
    // Running inside dir_ makes "pics" a real folder, so in the cases that name it the bad option
    // is what gets refused, not a missing input.
    RunResult run = RunCommand("cd " + Quote(dir_.path()) + " && " + Pack(arguments));
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_NE(run.err.find("vorlix-pack: "), std::string::npos) << arguments;
  }
  // Refusals that say what was meant.
  struct Said {
    const char* arguments;
    const char* message;
  } said[] = {
      {"-o show --effects fade,bogus pics", "invalid effects: 'fade,bogus': no effect is named 'bogus'"},
      {"-o - pics", "-o -: a show is a program, which cannot be written to standard output"},
      {"--check show", "--check checks a show that exists: vorlix-pack --info --check SHOW"},
  };
  for (const Said& c : said) {
    RunResult run = RunCommand("cd " + Quote(dir_.path()) + " && " + Pack(c.arguments));
    EXPECT_EQ(run.exitCode, 2) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
  }
  EXPECT_EQ(ListFolder(dir_.path()), (std::vector<std::string>{"pics"}));
  EXPECT_EQ(RunCommand(Pack("--help")).exitCode, 0);
  EXPECT_NE(RunCommand(Pack("--help")).out.find("Usage: vorlix-pack"), std::string::npos);
  // A result of 0 from rfind with start 0 means that the output begins with this text.
  EXPECT_EQ(RunCommand(Pack("--version")).out.rfind("vorlix-pack ", 0), 0u);
}

TEST_F(PackTool, SettingsThatWillHaveNoEffectAreWarnedAbout) {
  // The line for img2.jpg matches a picture and the one for gone.jpg does not, so the warning has
  // to single out the second.
  WriteBytes(dir_ / "captions", Bytes{'i', 'm', 'g', '2', '.', 'j', 'p', 'g', '\t', 'T', 'w', 'o', '\n',
                                      'g', 'o', 'n', 'e', '.', 'j', 'p', 'g', '\t', 'X', '\n'});
  Bytes noise(4000);
  // A fixed formula gives varied bytes that are the same on each run; byte 8, for instance, is 8 *
  // 37 + 8 / 7 = 297, stored as 41.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + i / 7);
  WriteBytes(dir_ / "noise.mp3", noise);
  struct Case {
    const char* what;
    std::string options;
    std::string warning;
  } cases[] = {
      {"captions in a window", "--window 800x600 --show-captions", "--show-captions has no effect in a windowed show"},
      {"effects without transitions", "--effects strips --no-transitions", "--effects has no effect with --no-transitions"},
      {"a captions line for no picture", "--caption " + In("captions"), "the line for 'gone.jpg' matches no picture"},
      {"music nothing recognises", "--music " + In("noise.mp3"), "noise.mp3: no media decoder on this machine recognises"},
      {"captions that will not show", "--caption '{n}. {stem}'", "--caption: the captions will not show without "
                                                                  "--show-captions"},
  };
  for (const Case& c : cases) {
    RunResult run = RunCommand(Pack("-o " + In("show") + " " + c.options + " " + In("pics")));
    EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find("warning: "), std::string::npos) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << c.what << ": " << run.err;
    // The same command with -q must leave the error stream entirely empty, warnings included.
    RunResult quiet = RunCommand(Pack("-q -o " + In("show") + " " + c.options + " " + In("pics")));
    EXPECT_EQ(quiet.err, "") << c.what << ": --quiet says nothing";
  }
  // These are near twins of the cases above in which the setting does take effect or asks for
  // nothing, so a warning here would be a false alarm.
  for (const char* quiet : {"--effects fade", "--caption none", "--show-captions --caption '{n}'"}) {
    RunResult plain = RunCommand(Pack("-o " + In("show") + " " + quiet + " " + In("pics")));
    EXPECT_EQ(plain.err.find("warning"), std::string::npos) << quiet << ": " << plain.err;
  }
}

TEST_F(PackTool, EffectsHelpNamesAndDescribesAllTwentyFour) {
  RunResult run = RunCommand(Pack("--effects help"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* line : {"  fade                 0x000001  the new picture fades in over the old one",
                           "  cross-out            0x800000  a cross grows from the centre to the edges"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  // One line for each of the 24 effects plus four lines of other text. A new effect or a reworded
  // help text changes this sum.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 24 + 4);
}

TEST_F(PackTool, ExtractGivesBackThePicturesTheMusicAndTheCaptions) {
  // The bytes are no real Ogg stream. That is enough, because unrecognised music is only warned
  // about and is stored byte for byte.
  Bytes song(3000, 0x33);
  WriteBytes(dir_ / "tune.ogg", song);
  RunResult pack = RunCommand(Pack("-o " + In("show") + " --music " + In("tune.ogg") + " --caption name " + In("pics")));
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  RunResult extract = RunCommand(Pack("--extract " + In("out") + " " + In("show")));
  ASSERT_EQ(extract.exitCode, 0) << extract.err;
  // The listing is in byte order, so img10.jpg stands before img2.jpg. The captions file checked
  // below follows the order of the show instead.
  EXPECT_EQ(ListFolder(dir_ / "out"),
            (std::vector<std::string>{"captions.txt", "img1.JPG", "img10.jpg", "img2.jpg", "tune.ogg"}));
  for (const char* name : {"img1.JPG", "img2.jpg", "img10.jpg"}) {
    EXPECT_EQ(ReadBytes(dir_ / ("out/" + std::string(name))), ReadBytes(dir_ / ("pics/" + std::string(name)))) << name;
  }
  EXPECT_EQ(ReadBytes(dir_ / "out/tune.ogg"), song);
  Bytes captions = ReadBytes(dir_ / "out/captions.txt");
  EXPECT_EQ(std::string(captions.begin(), captions.end()), "img1.JPG\timg1\nimg2.jpg\timg2\nimg10.jpg\timg10\n");
  // A second extraction finds every name taken: it lists them and writes nothing, unless forced.
  WriteBytes(dir_ / "out/img2.jpg", Bytes{'x'});
  fs::remove(dir_ / "out/img10.jpg");
  RunResult again = RunCommand(Pack("--extract " + In("out") + " " + In("show")));
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("out/img2.jpg: exists"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("out/captions.txt: exists"), std::string::npos) << again.err;
  EXPECT_FALSE(fs::exists(dir_ / "out/img10.jpg")) << "nothing is written when any name is taken";
  EXPECT_EQ(ReadBytes(dir_ / "out/img2.jpg"), Bytes{'x'});
  RunResult forced = RunCommand(Pack("--extract " + In("out") + " --force " + In("show")));
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(ReadBytes(dir_ / "out/img2.jpg"), ReadBytes(dir_ / "pics/img2.jpg"));
  EXPECT_EQ(ReadBytes(dir_ / "out/img10.jpg"), ReadBytes(dir_ / "pics/img10.jpg"));
}

TEST_F(PackTool, AShowAsThePlayerCarriesOnlyTheNewPayload) {
  ASSERT_EQ(RunCommand(Pack("-o " + In("first") + " " + In("pics"))).exitCode, 0);
  RunResult run = RunCommand(Pack("-o " + In("second") + " --player " + In("first") + " " + In("pics/img2.jpg")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Show s = ReadShow(dir_ / "second");
  ASSERT_EQ(s.result, PAYLOAD_OK);
  EXPECT_EQ(s.show.entryCount, 1);
  // The expected size is the bare player, the header of 134 bytes, the picture count of 4, one
  // table entry of 264 (260 for the name, 4 for the offset), the caption length of 4, "img2" with
  // its null, and the JPEG. Had the payload of "first" been kept, the file would be larger by that
  // much.
  EXPECT_EQ(fs::file_size(dir_ / "second"), fs::file_size(VORLIX_PLAYER) + 134 + 4 + 264 + 4 +
                                                 std::string("img2").size() + 1 + fs::file_size(dir_ / "pics/img2.jpg"));
}

// A show written byte by byte by another writer: an arbitrary stub, the
// payload, records in reverse order and a music block.
TEST_F(PackTool, InfoDescribesAShowFromAnotherWriter) {
  Bytes jpeg = MakeJpeg(33, 17);
  PayloadBuilder b;
  // A thousand zero bytes stand in front, which is neither an ELF nor a PE image, so --info has to
  // find the payload without help from a player's format.
  b.Raw(Bytes(1000, 0));
  SlideShow s{};
  s.delay = 3;
  s.windowMode = 1;
  s.effectMask = 0x5;
  s.gamma = 1;
  strcpy(s.captionStyle.faceName, "Courier");
  s.captionStyle.position = 8;
  b.Header(s, 0x1800 | SHOW_AUTO_ADVANCE);
  b.Text("C:\\M\\song.mp3", 128);
  b.U32(4);
  b.Raw(Bytes{1, 2, 3, 4});
  b.U32(2);
  // Offsets count from the start of the file. The count has just been written, so the table of two
  // 264-byte entries comes next and the records follow it: 1000 + 134 + 132 + 4 + 4 = 1274, plus
  // 528 gives 1802.
  uint32_t second = static_cast<uint32_t>(b.bytes.size() + 2 * 264);
  // The record of a.jpg lies behind that of b.jpg, which takes 4 bytes of caption length, 4 for
  // "bee" with its null, and the JPEG. A reader that took the records in file order would swap the
  // two captions.
  uint32_t first = second + 4 + 4 + static_cast<uint32_t>(jpeg.size());
  b.Text("C:\\Pictures\\a.jpg", 260);
  b.U32(first);
  b.Text("C:\\Pictures\\b.jpg", 260);
  b.U32(second);
  b.U32(4);
  b.Text("bee", 4);
  b.Raw(jpeg);
  b.U32(3);
  b.Text("ay", 3);
  b.Raw(jpeg);
  WriteBytes(dir_ / "foreign", b.bytes);
  RunResult info = RunCommand(Pack("--info " + In("foreign")));
  ASSERT_EQ(info.exitCode, 0) << info.err;
  for (const std::string& expected :
       {std::string("payload at offset 1000"), std::string("flags: 0x1861 (auto-advance,center-window,popup,music,transitions)"),
        std::string("window: window fitted to each picture"), std::string("effects: 0x000005 (fade,slide-from-top)"),
        std::string("caption position: bottom-right"), std::string("music: \"C:\\M\\song.mp3\", 4 bytes"),
        std::string("C:\\Pictures\\a.jpg\n       record at " + std::to_string(first) + ", caption \"ay\", JPEG " +
                    std::to_string(jpeg.size()) + " bytes, 33x17"),
        std::string("caption \"bee\", JPEG " + std::to_string(jpeg.size()) + " bytes, 33x17")}) {
    EXPECT_NE(info.out.find(expected), std::string::npos) << expected << "\n" << info.out;
  }
  RunResult json = RunCommand(Pack("--info --json " + In("foreign")));
  ASSERT_EQ(json.exitCode, 0);
  for (const std::string& expected :
       {std::string("\"backgroundColour\": \"#000000\""), std::string("\"effectNames\": [\"fade\", \"slide-from-top\"]"),
        std::string("\"flagNames\": [\"auto-advance\", \"center-window\", \"popup\", \"music\", \"transitions\"]"),
        std::string("\"textColour\": \"#000000\"")}) {
    EXPECT_NE(json.out.find(expected), std::string::npos) << expected << "\n" << json.out;
  }
  // JSON doubles each stored backslash, and the C++ literal doubles them again, hence four.
  // Matching the whole run of fields also fixes their order in the output.
  EXPECT_NE(json.out.find("\"name\": \"C:\\\\Pictures\\\\a.jpg\", \"recordOffset\": " + std::to_string(first) +
                          ", \"caption\": \"ay\", \"jpegSize\": " + std::to_string(jpeg.size()) +
                          ", \"width\": 33, \"height\": 17}"),
            std::string::npos)
      << json.out;

  // Cuts the file 100 bytes into the entry table, after the stub, header, music name with its
  // length, the 4 bytes of music and the count. The message names offset 1270, which is 1000 + 134
  // + 132 + 4, the place of the count.
  b.bytes.resize(1000 + 134 + 132 + 4 + 4 + 100);
  WriteBytes(dir_ / "cut", b.bytes);
  RunResult cut = RunCommand(Pack("--info " + In("cut")));
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_NE(cut.err.find("the entry table runs past the end of the file (at offset 1270)"), std::string::npos)
      << cut.err;
}

}  // namespace

// The settings for the people watching go into the extension block, and a
// kiosk show's header advances and loops, so that players from before the
// block still play it as a shop-window show.
// The reader takes any float for the delay and the gamma; JSON can hold no
// NaN or infinity, so they are null there, and the document still parses.
TEST_F(PackTool, InfoJsonWritesANumberThatIsNotFiniteAsNull) {
  // The expected numbers are doubles while the header holds floats. 2.2f widened to double is not
  // equal to 2.2, so the comparison passes only if the tool writes the short decimal form of the
  // float.
  struct Case {
    float delay;
    float gamma;
    const char* plain;
    nlohmann::json delayJson;
    nlohmann::json gammaJson;
  } cases[] = {
      {NAN, INFINITY, "delay: nan s\n", nullptr, nullptr},
      {-INFINITY, 2.2f, "delay: -inf s\n", nullptr, 2.2},
      {0.1f, 1.0f, "delay: 0.1 s\n", 0.1, 1},
  };
  for (const Case& c : cases) {
    Bytes jpeg = MakeJpeg(8, 8);
    PayloadBuilder b;
    SlideShow s{};
    s.delay = c.delay;
    s.gamma = c.gamma;
    strcpy(s.captionStyle.faceName, "Courier");
    b.Header(s, SHOW_AUTO_ADVANCE);
    b.U32(1);
    // A tab and a control byte in the name, and a line break as the caption, may not stand raw
    // inside a JSON string. They must be escaped so that parsing gives back the same characters.
    b.Text("a\tb\x01.jpg", 260);
    // The size is taken before this offset field is written, so adding its 4 bytes gives the
    // position right after it, where the single record begins.
    b.U32(static_cast<uint32_t>(b.bytes.size() + 4));
    b.U32(2);
    b.Text("\n", 2);
    b.Raw(jpeg);
    WriteBytes(dir_ / "odd", b.bytes);
    RunResult plain = RunCommand(Pack("--info " + In("odd")));
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(plain.out.find(c.plain), std::string::npos) << plain.out;
    RunResult run = RunCommand(Pack("--info --json " + In("odd")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // With exceptions turned off, a document that does not parse comes back as a discarded value,
    // so the next check can fail with the tool's output printed.
    const nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << run.out;
    EXPECT_EQ(json["delay"], c.delayJson) << run.out;
    EXPECT_EQ(json["gamma"], c.gammaJson) << run.out;
    EXPECT_EQ(json["entries"][0]["name"], "a\tb\x01.jpg");
    EXPECT_EQ(json["entries"][0]["caption"], "\n");
  }
}

TEST_F(PackTool, HintAndKioskSettingsLandInTheExtensionBlock) {
  // The second case shows that --kiosk overrides --no-loop and --no-auto-advance, and the third
  // that --kiosk-exit alone turns the kiosk on. Key names are taken in either case, pagedown is
  // VK_NEXT, and 0 means that no exit key was given.
  struct Case {
    const char* options;
    uint32_t flags;
    uint32_t exit;
  } cases[] = {
      {"--no-hint", EXTENSION_NO_HINT, 0},
      {"--no-loop --no-auto-advance --kiosk", EXTENSION_KIOSK, 0},
      {"--kiosk-exit Ctrl+Shift+F5 --no-hint", EXTENSION_KIOSK | EXTENSION_NO_HINT, KEYS_CONTROL | KEYS_SHIFT | VK_F5},
      {"--kiosk --kiosk-exit alt+pagedown", EXTENSION_KIOSK, KEYS_ALT | VK_NEXT},
  };
  for (const Case& c : cases) {
    RunResult run = RunCommand(Pack("-q -o " + In("show") + " " + c.options + " " + In("pics")));
    ASSERT_EQ(run.exitCode, 0) << c.options << ": " << run.err;
    Show s = ReadShow(dir_ / "show");
    EXPECT_EQ(s.extension.flags, c.flags) << c.options;
    EXPECT_EQ(s.extension.kioskExit, c.exit) << c.options;
    if (c.flags & EXTENSION_KIOSK) {
      EXPECT_EQ(s.show.flags & (SHOW_AUTO_ADVANCE | SHOW_LOOP), uint32_t(SHOW_AUTO_ADVANCE | SHOW_LOOP)) << c.options;
    }
  }
  // Each round overwrote the same show, so this describes the last case. Reordering the cases
  // changes the text expected here.
  RunResult info = RunCommand(Pack("--info " + In("show")));
  EXPECT_NE(info.out.find("extension flags: 0x0004 (kiosk)\nextension kioskExit: alt+pagedown\n"), std::string::npos)
      << info.out;
  // Refused in turn are a key without a modifier, one with Shift alone, an unknown modifier,
  // modifiers without a key, and a function key outside the accepted names. Each is a usage error,
  // found before any file is written.
  for (const char* bad : {"q", "shift+q", "ctrl+meta+q", "ctrl+alt+", "ctrl+f13"}) {
    RunResult refused = RunCommand(Pack("-o " + In("bad") + " --kiosk-exit '" + bad + "' " + In("pics")));
    EXPECT_EQ(refused.exitCode, 2) << bad;
    EXPECT_NE(refused.err.find("invalid --kiosk-exit"), std::string::npos) << bad << ": " << refused.err;
    EXPECT_FALSE(fs::exists(dir_ / "bad")) << bad;
  }
}
