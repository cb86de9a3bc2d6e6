// Work is handed out one picture at a time from an atomic counter, so a few
// huge pictures do not leave the other threads idle. Each decode may take up
// to the loader's limit of memory, so decodes start only while their estimated
// need fits a budget of half the machine's memory; one always may, so a
// picture larger than the budget is still checked, alone.
//
// A stream in a show is followed by the next record, not by the end of a
// file: libjpeg completes a stream that ends early with an end-of-image
// marker and a warning, which in the show would read into the next record
// instead. So any warning of the decoder fails the check.
#include "picture_prepare.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <turbojpeg.h>
#include <unistd.h>

#include "image/bitmap.h"
#include "colour_profile.h"
#include "image/jpeg_load.h"
#include "jpeg_frame.h"
#include "jpeg_orient.h"
#include "picture_convert.h"
#include "processors.h"
#include "progress_bar.h"
#include "video_signature.h"

namespace {

class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t total) : total_(total) {}
  void Acquire(uint64_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return running_ == 0 || inUse_ + bytes <= total_; });
    inUse_ += bytes;
    ++running_;
  }
  void Release(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    inUse_ -= bytes;
    --running_;
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  const uint64_t total_;
  uint64_t inUse_ = 0;
  int running_ = 0;
};

uint64_t HalfTheMemory() {
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  uint64_t half = pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2 : 0;
  return std::max<uint64_t>(half, JPEG_MAX_DECODE_BYTES);
}

bool IsJpeg(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Whether the stream's last marker is an end of image (trailing zeros allowed).
bool EndsWithEoi(const uint8_t* jpeg, size_t size) {
  while (size > 2 && jpeg[size - 1] == 0) --size;
  return size >= 2 && jpeg[size - 2] == 0xFF && jpeg[size - 1] == 0xD9;
}

struct Work {
  const PrepareSettings& settings;
  MemoryBudget budget{HalfTheMemory()};
};

// Decodes a stream with the player's loader, within the memory budget the
// workers share; notes the picture's size and the decoder's warnings.
uint16_t Decode(Work* work, FILE* stream, PreparedPicture* picture, long* warnings) {
  const uint64_t need = std::min<uint64_t>(picture->decodeBytes + (1 << 20), JPEG_MAX_DECODE_BYTES);
  work->budget.Acquire(need);
  Bitmap bitmap{};
  const uint16_t result =
      JpegLoadCounted(stream, &bitmap, work->settings.bottomUp ? 1 : 0, JPEG_MAX_DECODE_BYTES, warnings);
  if (result == IMG_OK) {
    picture->width = bitmap.width;
    picture->height = bitmap.height;
  }
  BitmapFree(&bitmap);
  work->budget.Release(need);
  return result;
}

// Decodes the stream to be packed with the player's loader.
void Check(Work* work, const uint8_t* jpeg, size_t size, PreparedPicture* picture) {
  FILE* stream = fmemopen(const_cast<uint8_t*>(jpeg), size, "rb");
  if (stream == nullptr) {
    picture->reason = "out of memory";
    return;
  }
  long warnings = 0;
  const uint16_t result = Decode(work, stream, picture, &warnings);
  fclose(stream);
  switch (result) {
    case IMG_OK: break;
    case IMG_NO_MEMORY:
      picture->reason = "would not show: it needs more memory to decode than the player allows (--max-size reduces it)";
      return;
    case IMG_BAD_STREAM: picture->reason = "would not show: cannot be read as a JPEG stream"; return;
    case IMG_DECODE_ERROR: picture->reason = "would not show: JPEG decoding failed"; return;
    case IMG_BAD_SIZE: picture->reason = "would not show: picture size not supported"; return;
    default: picture->reason = "would not show: cannot be decoded"; return;
  }
  if (warnings > 0) {
    picture->reason = EndsWithEoi(jpeg, size) ? "would not show: the JPEG data is corrupt"
                                              : "would not show: the JPEG stream ends early (the file is cut short)";
    return;
  }
  picture->ok = true;
}

// `what` needs `bytes` of memory at once, more than the player allows one decode.
std::string NeedsTooMuch(const std::string& what, uint64_t bytes) {
  return what + " needs " + std::to_string(bytes >> 20) + " MB, more than the " +
         std::to_string(JPEG_MAX_DECODE_BYTES >> 20) + " MB the player allows for one picture";
}

// Whether a JPEG carries a profile of an RGB space other than sRGB; one that
// may be cut short (only the head was read) is judged once the whole is read.
bool NeedsColourConversion(const uint8_t* jpeg, size_t size, bool head = false) {
  std::vector<uint8_t> profile;
  JpegProfile found = JpegIccProfile(jpeg, size, &profile);
  if (found == JpegProfile::Cut) return head;
  return found == JpegProfile::Found && JudgeProfile(profile.data(), profile.size()) == ProfileVerdict::OtherRgb;
}

// Turns, converts or reduces as the settings ask; false with a reason.
bool Transform(const PrepareSettings& s, const std::vector<uint8_t>& bytes, PreparedPicture* picture) {
  std::string error;
  ConvertRequest request;
  request.maxWidth = s.maxWidth;
  request.maxHeight = s.maxHeight;
  request.autoRotate = s.autoRotate;
  request.quality = s.quality;
  request.background = s.background;
  if (!IsJpeg(bytes)) {
    if (LooksLikeVideo(bytes.data(), bytes.size())) {
      picture->reason = "not a picture (a video?)";
      return false;
    }
    ConvertResult result;
    if (!ConvertCanLoad(bytes, &error) || !ConvertToJpeg(bytes, request, &result, &error)) {
      picture->reason = error;
      return false;
    }
    picture->meta = result.meta;
    picture->converted = true;
    picture->colourConverted = result.colourConverted;
    picture->rotated = result.rotated;
    picture->reduced = result.reduced;
    picture->asIs = false;
    picture->jpeg = std::move(result.jpeg);
    return true;
  }
  ReadPictureMeta(bytes.data(), bytes.size(), &picture->meta);
  int orientation = s.autoRotate ? picture->meta.orientation : 1;
  // The library's header call succeeds on tables alone, with no size.
  const uint64_t decodeBytes = JpegDecodeBytes(bytes.data(), bytes.size());
  if (decodeBytes == 0) {
    picture->reason = "holds no picture: the JPEG stream has no frame header with a size";
    return false;
  }
  tjhandle header = tjInitDecompress();
  int width = 0, height = 0, subsampling = -1, colourspace = 0;
  bool known = header != nullptr &&
               tjDecompressHeader3(header, bytes.data(), bytes.size(), &width, &height, &subsampling, &colourspace) == 0 &&
               width > 0 && height > 0;
  if (header != nullptr) tjDestroy(header);
  if (!known) return true;  // the check says what is wrong with it
  if (orientation >= 5) std::swap(width, height);
  bool tooLarge = s.maxWidth > 0 && (width > s.maxWidth || height > s.maxHeight);
  // Reducing stays within the player's limit for any size a JPEG can
  // have: libvips decodes a picture this much larger than the box at an
  // eighth of its size (65535 x 65535 at 1/8 is 400 MB with coefficients).
  if (tooLarge || NeedsColourConversion(bytes.data(), bytes.size())) {
    // Converting colours alone holds the whole picture, as turning does.
    if (!tooLarge && decodeBytes > JPEG_MAX_DECODE_BYTES) {
      picture->reason = NeedsTooMuch("would not show: decoding it", decodeBytes) + " (--max-size reduces it)";
      return false;
    }
    request.chroma = subsampling == TJSAMP_444 ? 1 : 2;
    ConvertResult result;
    if (!ConvertToJpeg(bytes, request, &result, &error)) {
      picture->reason = error;
      return false;
    }
    picture->rotated = orientation != 1;
    picture->reduced = result.reduced;
    picture->colourConverted = result.colourConverted;
    picture->asIs = false;
    picture->jpeg = std::move(result.jpeg);
    return true;
  }
  if (orientation == 1) return true;
  // Turning holds the whole picture, as the player's decode would: one the
  // player would refuse is refused before anything is allocated for it.
  if (decodeBytes > JPEG_MAX_DECODE_BYTES) {
    picture->reason = NeedsTooMuch("would not show: decoding it", decodeBytes) + " (--max-size reduces it)";
    return false;
  }
  OrientMethod method;
  if (!JpegOrient(bytes, orientation, s.quality, true, &picture->jpeg, &method, &error)) {
    picture->reason = "cannot be turned upright: " + error;
    return false;
  }
  picture->rotated = true;
  picture->lossless = method == OrientMethod::Lossless;
  picture->asIs = false;
  return true;
}

// The most a JPEG's metadata and frame header take before its first scan, read
// first: a picture that needs nothing is then decoded straight from its file.
constexpr size_t HEAD_BYTES = 256 << 10;

// A JPEG that needs no change, judged by its first bytes alone.
bool NeedsNothing(const PrepareSettings& s, const std::vector<uint8_t>& head, PictureMeta* meta) {
  // Metadata that runs past the first bytes is judged once the whole is read.
  if (!IsJpeg(head) || !ReadPictureMeta(head.data(), head.size(), meta)) return false;
  if (s.autoRotate && meta->orientation != 1) return false;
  if (NeedsColourConversion(head.data(), head.size(), head.size() == HEAD_BYTES)) return false;
  if (s.maxWidth == 0) return true;
  tjhandle header = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  bool known = header != nullptr &&
               tjDecompressHeader3(header, head.data(), head.size(), &width, &height, &subsampling, &colourspace) == 0;
  if (header != nullptr) tjDestroy(header);
  return known && width <= s.maxWidth && height <= s.maxHeight;
}

// Decodes the file itself from its start with the player's loader.
void CheckFile(Work* work, FILE* file, const std::vector<uint8_t>& head, PreparedPicture* picture) {
  picture->decodeBytes = JpegDecodeBytes(head.data(), head.size());
  if (!work->settings.check) {
    picture->ok = true;
    return;
  }
  rewind(file);
  long warnings = 0;
  const uint16_t result = Decode(work, file, picture, &warnings);
  if (result == IMG_OK && warnings == 0) {
    picture->ok = true;
    return;
  }
  // A failure is rare: read it whole and judge it again to name the reason.
  std::vector<uint8_t> bytes(picture->fileSize);
  rewind(file);
  bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
  Check(work, bytes.data(), bytes.size(), picture);
}

PreparedPicture PrepareOne(Work* work, const std::string& path) {
  PreparedPicture picture;
  struct stat info;
  FILE* file = OpenInputFile(path, &info, &picture.reason);
  if (file == nullptr) {
    picture.reason = picture.reason.substr(picture.reason.find(": ") + 2);
    return picture;
  }
  picture.fileSize = static_cast<uint64_t>(info.st_size);
  picture.modified = info.st_mtime;
  picture.identity = FileIdentity{info.st_dev, info.st_ino};
  std::vector<uint8_t> bytes(std::min<uint64_t>(picture.fileSize, HEAD_BYTES));
  bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
  if (NeedsNothing(work->settings, bytes, &picture.meta)) {
    picture.packedSize = picture.fileSize;
    CheckFile(work, file, bytes, &picture);
    fclose(file);
    return picture;
  }
  size_t head = bytes.size();
  bytes.resize(picture.fileSize);
  size_t got = head + fread(bytes.data() + head, 1, bytes.size() - head, file);
  bool more = getc(file) != EOF;
  fclose(file);
  if (got != bytes.size() || more) {
    picture.reason = "changed while it was read";
    return picture;
  }
  if (!Transform(work->settings, bytes, &picture)) return picture;
  const std::vector<uint8_t>& stream = picture.asIs ? bytes : picture.jpeg;
  picture.packedSize = stream.size();
  picture.decodeBytes = JpegDecodeBytes(stream.data(), stream.size());
  if (work->settings.check) {
    Check(work, stream.data(), stream.size(), &picture);
  } else {
    picture.ok = true;
  }
  return picture;
}

}  // namespace

uint64_t JpegDecodeBytes(const uint8_t* jpeg, size_t size) {
  FILE* stream = fmemopen(const_cast<uint8_t*>(jpeg), size, "rb");
  if (stream == nullptr) return 0;
  JpegFrame frame;
  bool found = JpegReadFrame(stream, static_cast<int64_t>(size), &frame);
  fclose(stream);
  if (!found) return 0;
  uint64_t samples = static_cast<uint64_t>(frame.width) * static_cast<uint64_t>(frame.height);
  uint64_t pixelBytes = frame.components == 1 ? 1 : 3;
  uint64_t row = (static_cast<uint64_t>(frame.width) * pixelBytes + 3) & ~uint64_t{3};
  uint64_t coefficients = frame.progressive ? samples * 2 * static_cast<uint64_t>(frame.components) : 0;
  return row * static_cast<uint64_t>(frame.height) + coefficients;
}

std::vector<PreparedPicture> PreparePictures(const std::vector<std::string>& paths, const PrepareSettings& settings) {
  std::vector<PreparedPicture> pictures(paths.size());
  int jobs = settings.jobs;
  if (jobs <= 0) jobs = static_cast<int>(ProcessUsableProcessors());
  jobs = std::min<int>(jobs, static_cast<int>(std::max<size_t>(1, paths.size())));
  std::atomic<size_t> next{0}, done{0};
  ProgressBar bar("preparing", paths.size(), settings.progress);
  Work work{settings};
  auto run = [&] {
    for (size_t i; (i = next.fetch_add(1)) < paths.size();) {
      pictures[i] = PrepareOne(&work, paths[i]);
      bar.Update(done.fetch_add(1) + 1);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < jobs; ++t) threads.emplace_back(run);
  run();
  for (std::thread& thread : threads) thread.join();
  bar.Finish();
  return pictures;
}
