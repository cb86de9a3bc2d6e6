// vorlix-pack writing and reading web pages, with a page template of the
// shape web/page.html has (the places only; the player's code is tested in
// tests/web/ with the real template): the payload goes in as base64 and
// reads back with the player's reader from its own first byte, the first
// picture's place and the caption's face are given, --info, --check and
// --extract read the page, and a player that is no template is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "payload_fixture.h"
#include "payload_reader.h"
#include "web_page.h"

namespace {

std::string Pack(const std::string& arguments) { return Quote(VORLIX_PACK) + " " + arguments; }

const char kTemplate[] =
    "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n"
    "<script id=\"vorlix-show\" type=\"application/octet-stream\" data-first=\"\"></script>\n"
    "<script id=\"vorlix-faces\" type=\"application/json\">[]</script>\n"
    "<script>/* the player */</script>\n</body></html>\n";

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The text between `before` and the next `after`.
std::string Between(const std::string& text, const std::string& before, const std::string& after) {
  const size_t start = text.find(before);
  if (start == std::string::npos) return "";
  const size_t end = text.find(after, start + before.size());
  return end == std::string::npos ? "" : text.substr(start + before.size(), end - start - before.size());
}

class PackWeb : public ::testing::Test {
 protected:
  void SetUp() override {
    RunCommand("mkdir -p " + In("pics"));
    WriteBytes(dir_ / "pics/a.jpg", MakeJpeg(24, 16));
    WriteBytes(dir_ / "pics/b.jpg", MakeJpeg(16, 24));
    WriteBytes(dir_ / "template.html", Bytes(kTemplate, kTemplate + sizeof kTemplate - 1));
  }
  std::string In(const std::string& name) const { return Quote(dir_ / name); }
  ScratchDir dir_;
};

TEST_F(PackWeb, ThePageHoldsThePayloadFromItsOwnFirstByteTheFirstPictureAndTheFace) {
  RunResult run = RunCommand(Pack("-q -o " + In("show.html") + " --player " + In("template.html") +
                                  " --font Arial --bold --show-captions " + In("pics")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  struct stat info {};
  ASSERT_EQ(stat((dir_ / "show.html").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u) << "a page is no program";
  const std::string page = Text(ReadBytes(dir_ / "show.html"));
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<script>/* the player */</script>"), std::string::npos);

  FILE* file = fopen((dir_ / "show.html").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::string error;
  FILE* payload = WebPagePayload(file, &error);
  fclose(file);
  ASSERT_NE(payload, nullptr) << error;
  SlideShow show{};
  PayloadLayout layout{};
  ASSERT_EQ(PayloadRead(&show, payload, 0, nullptr, nullptr, &layout), PAYLOAD_OK);
  EXPECT_EQ(layout.magicOffset, 0);
  ASSERT_EQ(show.entryCount, 2);
  // The base64 text costs 4/3 of the payload, rounded up to whole groups.
  const std::string encoded = Between(page, "\">", "</script>");
  EXPECT_EQ(int64_t(encoded.size()), (layout.fileSize + 2) / 3 * 4);

  // data-first names exactly the first picture's JPEG stream.
  const std::string first = Between(page, "data-first=\"", "\"");
  long long offset = 0, length = 0;
  ASSERT_EQ(sscanf(first.c_str(), "%lld,%lld", &offset, &length), 2) << first;
  Bytes stream(static_cast<size_t>(length));
  ASSERT_EQ(fseeko(payload, offset, SEEK_SET), 0);
  ASSERT_EQ(fread(stream.data(), 1, stream.size(), payload), stream.size());
  EXPECT_EQ(stream, ReadBytes(dir_ / "pics/a.jpg"));
  PayloadRelease(&show);
  fclose(payload);

  // Arial in bold takes Liberation Sans Bold, carried gzip-compressed, and
  // the player's own texts in the same face take its regular style.
  const std::string faces = Between(page, "type=\"application/json\">", "</script>");
  EXPECT_NE(faces.find("\"family\":\"Liberation Sans\",\"bold\":true,\"italic\":false"), std::string::npos);
  EXPECT_NE(faces.find("\"file\":\"LiberationSans-Bold.ttf.gz\",\"data\":\"H4sI"), std::string::npos)
      << "gzip's magic in base64";
  EXPECT_NE(faces.find("\"family\":\"Liberation Sans\",\"bold\":false,\"italic\":false"), std::string::npos);
}

TEST_F(PackWeb, InfoCheckAndExtractReadAPage) {
  // A name ending in .html chooses the web target by itself.
  ASSERT_EQ(RunCommand(Pack("-q -o " + In("show.html") + " --player " + In("template.html") + " " + In("pics")))
                .exitCode, 0);
  RunResult info = RunCommand(Pack("--info " + In("show.html")));
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("entries: 2"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("payload at offset 0"), std::string::npos) << info.out;
  RunResult check = RunCommand(Pack("--info --check " + In("show.html")));
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  RunResult extract = RunCommand(Pack("--extract " + In("out") + " " + In("show.html")));
  ASSERT_EQ(extract.exitCode, 0) << extract.err;
  EXPECT_EQ(ReadBytes(dir_ / "out/a.jpg"), ReadBytes(dir_ / "pics/a.jpg"));
  EXPECT_EQ(ReadBytes(dir_ / "out/b.jpg"), ReadBytes(dir_ / "pics/b.jpg"));
}

TEST_F(PackWeb, APageWhoseShowIsDamagedOrMissingIsNamedAsSuch) {
  ASSERT_EQ(RunCommand(Pack("-q -o " + In("show.html") + " --player " + In("template.html") + " " + In("pics")))
                .exitCode, 0);
  std::string page = Text(ReadBytes(dir_ / "show.html"));
  const size_t at = page.find("data-first=\"");
  const size_t body = page.find("\">", at) + 2;
  page[body + 5] = '*';
  WriteBytes(dir_ / "damaged.html", Bytes(page.begin(), page.end()));
  RunResult damaged = RunCommand(Pack("--info " + In("damaged.html")));
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_NE(damaged.err.find("not base64"), std::string::npos) << damaged.err;
  RunResult empty = RunCommand(Pack("--info " + In("template.html")));
  EXPECT_EQ(empty.exitCode, 1);
}

TEST_F(PackWeb, APlayerThatIsNoPageTemplateIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::string arguments;
  } cases[] = {
      {"a text file", "--player " + In("pics/../template.txt")},
      {"the Linux player", "--target web --player " + Quote(VORLIX_PLAYER)},
  };
  WriteBytes(dir_ / "template.txt", Bytes{'<', 'p', '>'});
  for (const Case& c : cases) {
    RunResult run = RunCommand(Pack("-o " + In("show.html") + " " + c.arguments + " " + In("pics")));
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_NE(run.err.find("not a web page template"), std::string::npos) << c.what << ": " << run.err;
    EXPECT_NE(RunCommand("test -e " + In("show.html")).exitCode, 0) << c.what;
  }
}

}  // namespace
