/*
 * Builds the finished show in a temporary file and moves it over the target as the last step.
 * Install creates that file and hands its stream to WriteShow, which copies the player's image and
 * appends the payload, or for a page lets WriteWebShow build the payload separately and merge it
 * into the template. Both ways go through WritePayload, which turns the Packer's prepared
 * pictures, settings and extras into what PayloadWrite takes. OutputIsNoInput has to run before
 * Install, since the final move replaces what is at the target.
 */
#include "pack_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "input_file.h"
#include "output_target.h"
#include "pack_captions.h"
#include "progress_bar.h"
#include "temporary_file.h"
#include "web_page.h"

namespace fs = std::filesystem;

namespace {

struct WriteProgress {
  ProgressBar* bar;
};

// The bar got its total when it was built, so the second argument goes unused.
void OnProgress(uint64_t done, uint64_t, void* context) { static_cast<WriteProgress*>(context)->bar->Update(done); }

// Copies the player's image, the bytes before any payload it may carry.
bool CopyPlayer(FILE* player, int64_t size, FILE* out) {
  std::vector<char> buffer(1 << 20);
  if (fseeko(player, 0, SEEK_SET) != 0) return false;
  // Counts down from size instead of reading to the end of the file. A size of 2,500,000 goes as
  // two chunks of 1,048,576 bytes and one of 402,848.
  for (int64_t left = size; left > 0;) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    if (fread(buffer.data(), 1, chunk, player) != chunk) {
      // A file that ends early sets no errno; EIO gives the caller's message a reason.
      if (!ferror(player)) errno = EIO;
      return false;
    }
    if (fwrite(buffer.data(), 1, chunk, out) != chunk) return false;
    left -= static_cast<int64_t>(chunk);
  }
  return true;
}

// The records and settings point into p->pictures and p->extras instead of copying captions and
// JPEG data, so neither may change until PayloadWrite returns. PlanExtras must have filled the
// extras before.
int WritePayload(Packer* p, FILE* out, const PayloadMusic* music) {
  std::vector<PayloadPicture> records(p->pictures.size());
  uint64_t total = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const Picture& picture = p->pictures[i];
    const PreparedPicture& prepared = picture.prepared;
    memset(records[i].name, 0, sizeof records[i].name);
    // The name must already fit the field, as its length is not checked here; the zeroing above
    // fills what it leaves over.
    memcpy(records[i].name, picture.name.data(), picture.name.size());
    records[i].caption = picture.caption.c_str();
    // A picture packed as it is gives its path and size instead of bytes in memory, so its file
    // has to stay unchanged until the payload is written.
    records[i].jpeg = prepared.asIs ? PayloadSource{nullptr, picture.path.c_str(), prepared.fileSize}
                                    : PayloadSource{prepared.jpeg.data(), nullptr, prepared.jpeg.size()};
    total += prepared.packedSize;
  }
  ProgressBar bar("packing", total, !p->options.quiet);
  WriteProgress progress{&bar};
  SlideShow settings = p->options.settings;
  settings.extension = {p->options.story.flags, p->extras.data(), static_cast<int32_t>(p->extras.size()),
                        p->options.kioskExit};
  return PayloadWrite(out, &settings, music, records.data(), static_cast<int32_t>(records.size()), OnProgress,
                      &progress);
}

// A failure with the system's reason, not just that something failed.
void WriteFailed(const std::string& target, const char* what, int code) {
  Packer::Error(target + ": " + what + (code != 0 ? std::string(": ") + strerror(code) : std::string()));
}

// A page: the payload is written as a file of its own, then put into the template.
bool WriteWebShow(Packer* p, FILE* page, FILE* out, const PayloadMusic* music) {
  errno = 0;
  FILE* payload = tmpfile();
  if (!payload) {
    WriteFailed(p->options.output, "cannot make a temporary file", errno);
    return false;
  }
  int result = WritePayload(p, payload, music);
  // Saved at once, because fflush and the calls after it may change errno. It is shown only for an
  // I/O error; other results are described by their text alone.
  int code = errno;
  std::string error;
  bool ok = result == PAYLOAD_OK && fflush(payload) == 0;
  if (!ok) WriteFailed(p->options.output, PayloadResultText(result), result == PAYLOAD_IO_ERROR ? code : 0);
  if (ok && !WebPageWrite(page, payload, p->options.settings, out, &error)) {
    WriteFailed(p->options.output, error.c_str(), errno);
    ok = false;
  }
  fclose(payload);
  // The flush comes first because fsync covers just what has left the stdio buffer. It runs
  // without sync too, so that a full disk is noticed here.
  if (ok && (fflush(out) != 0 || (p->options.sync && fsync(fileno(out)) != 0))) {
    WriteFailed(p->options.output, "cannot write", errno);
    ok = false;
  }
  return ok;
}

// Writes the temporary file; returns false with a message on failure.
bool WriteShow(Packer* p, FILE* player, int64_t playerSize, FILE* out, const PayloadMusic* music) {
  if (TargetIsWeb(p->options)) return WriteWebShow(p, player, out, music);
  errno = 0;
  if (!CopyPlayer(player, playerSize, out)) {
    WriteFailed(p->options.output, "cannot copy the player", errno);
    return false;
  }
  errno = 0;
  int result = WritePayload(p, out, music);
  int code = errno;
  if (result != PAYLOAD_OK) {
    WriteFailed(p->options.output, PayloadResultText(result), result == PAYLOAD_IO_ERROR ? code : 0);
    return false;
  }
  if (fflush(out) != 0 || (p->options.sync && fsync(fileno(out)) != 0)) {
    WriteFailed(p->options.output, "cannot write", errno);
    return false;
  }
  return true;
}

}  // namespace

// Refuses, as cp does, an output that is the same file as an input.
bool OutputIsNoInput(const PackOptions& o, const std::string& player, const std::vector<std::string>& pictures) {
  FileIdentity output;
  // With no identity for the output, as when nothing has that name yet, there is no file to
  // compare.
  if (!IdentityOf(o.output, &output)) return true;
  std::vector<std::string> inputs = pictures;
  inputs.push_back(player);
  inputs.insert(inputs.end(), o.music.begin(), o.music.end());
  if (CaptionsFromFile(o.caption)) inputs.push_back(o.caption);
  for (const std::string& input : inputs) {
    FileIdentity identity;
    // Identities are compared, not path text, so show and ./show count as one file.
    if (IdentityOf(input, &identity) && identity == output) {
      Packer::Error(o.output + ": is the same file as the input " + input + "; nothing written");
      return false;
    }
  }
  return true;
}

// A page is a document; any other show is a program.
bool Install(Packer* p, const PlayerFile& player, const PayloadMusic* music) {
  TemporaryFile file;
  if (!file.Create(p->outputPath, TargetIsWeb(p->options) ? 0644 : 0755)) {
    const fs::path folder = fs::path(p->outputPath).parent_path();
    Packer::Error(p->options.output + ": cannot create a file in " + (folder.empty() ? "." : folder.string()) + ": " +
                  strerror(errno));
    return false;
  }
  const int fd = file.TakeFd();
  FILE* out = fdopen(fd, "wb");
  // After a successful fdopen the stream owns the descriptor and fclose ends both; after a failed
  // one it is still ours to close.
  if (out == nullptr) close(fd);
  bool ok = out != nullptr && WriteShow(p, player.file, player.size, out, music);
  // The stream is closed after a failed write too, but a close error is reported only when nothing
  // failed before it.
  if (out != nullptr && fclose(out) != 0 && ok) {
    WriteFailed(p->options.output, "cannot write", errno);
    ok = false;
  }
  std::string error;
  // Asked again just before the move, because the target may have changed since PackShow resolved
  // it.
  if (ok && !OutputTargetStillReplaceable(p->options.output, p->outputPath, &error)) {
    Packer::Error(error + "; nothing written");
    ok = false;
  }
  if (ok && !file.Place(p->outputPath, true)) {
    Packer::Error(p->options.output + ": " + strerror(errno));
    ok = false;
  }
  if (ok) file.Keep();
  return ok;
}
