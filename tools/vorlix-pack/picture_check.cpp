// Work is handed out one picture at a time from an atomic counter, so a few
// huge pictures do not leave the other threads idle. Each decode may take up
// to the loader's limit of memory, so decodes start only while their estimated
// need fits a budget of half the machine's memory; one always may, so a
// picture larger than the budget is still checked, alone.
#include "picture_check.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "image/bitmap.h"
#include "image/jpeg_load.h"
#include "jpeg_frame.h"
#include "progress_bar.h"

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

// What a decode of this stream will hold: the pixels, and for a progressive
// stream the coefficients of every component (2 bytes a sample).
uint64_t DecodeEstimate(FILE* file) {
  JpegFrame frame;
  bool found = JpegReadFrame(file, INT64_MAX, &frame);
  rewind(file);
  if (!found) return 1 << 20;
  uint64_t samples = static_cast<uint64_t>(frame.width) * static_cast<uint64_t>(frame.height);
  uint64_t bytes = samples * 4 + (frame.progressive ? samples * 2 * static_cast<uint64_t>(frame.components) : 0);
  return std::min<uint64_t>(bytes + (1 << 20), JPEG_MAX_DECODE_BYTES);
}

PictureCheck CheckOne(const std::string& path, bool bottomUp, MemoryBudget* budget) {
  PictureCheck check{IMG_BAD_STREAM, 0, 0};
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return check;
  uint64_t need = DecodeEstimate(file);
  budget->Acquire(need);
  Bitmap bitmap{};
  check.result = JpegLoad(file, &bitmap, bottomUp ? 1 : 0);
  if (check.result == IMG_OK) {
    check.width = bitmap.width;
    check.height = bitmap.height;
  }
  BitmapFree(&bitmap);
  budget->Release(need);
  fclose(file);
  return check;
}

}  // namespace

std::vector<PictureCheck> CheckPictures(const std::vector<std::string>& paths, bool bottomUp, int jobs,
                                        bool progress) {
  std::vector<PictureCheck> checks(paths.size());
  if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  jobs = std::min<int>(jobs, static_cast<int>(std::max<size_t>(1, paths.size())));
  std::atomic<size_t> next{0}, done{0};
  ProgressBar bar("checking", paths.size(), progress);
  MemoryBudget budget(HalfTheMemory());
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < paths.size();) {
      checks[i] = CheckOne(paths[i], bottomUp, &budget);
      bar.Update(done.fetch_add(1) + 1);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < jobs; ++t) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  bar.Finish();
  return checks;
}

const char* PictureCheckText(uint16_t result) {
  switch (result) {
    case IMG_NO_MEMORY: return "out of memory while decoding";
    case IMG_BAD_STREAM: return "cannot be read as a JPEG stream";
    case IMG_DECODE_ERROR: return "JPEG decoding failed";
    case IMG_BAD_SIZE: return "picture size not supported";
    default: return "cannot be decoded";
  }
}
