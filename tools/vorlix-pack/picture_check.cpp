// Work is handed out one picture at a time from an atomic counter, so a few
// huge pictures do not leave the other threads idle.
#include "picture_check.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "image/bitmap.h"
#include "image/jpeg_load.h"
#include "progress_bar.h"

namespace {

PictureCheck CheckOne(const std::string& path, bool bottomUp) {
  PictureCheck check{IMG_BAD_STREAM, 0, 0};
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return check;
  Bitmap bitmap{};
  check.result = JpegLoad(file, &bitmap, bottomUp ? 1 : 0);
  if (check.result == IMG_OK) {
    check.width = bitmap.width;
    check.height = bitmap.height;
  }
  BitmapFree(&bitmap);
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
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < paths.size();) {
      checks[i] = CheckOne(paths[i], bottomUp);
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
