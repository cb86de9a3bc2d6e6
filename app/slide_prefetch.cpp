// Preparing the next picture. The JPEG stream of an entry runs from the byte
// after its caption to the next record in the file (or the file's end); the
// worker decodes exactly those bytes. Should the decoder ask for more than
// that, the picture might differ from one decoded from the file itself, so
// it is not used. Decode failures are not used either: the change then reads
// and decodes the entry itself and meets the failure as it always would.
#include "slide_prefetch.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "display/frame.h"
#include "image/jpeg_load.h"
#include "payload_bytes.h"
#include "payload_reader.h"
#include "place_facts.h"
#include "view/cbmp.h"
#include "view/layout.h"

namespace {

// A stream longer than this is left to the change itself.
constexpr uint64_t kMostStreamBytes = uint64_t{512} << 20;

struct Job {
  // Given, then read only by the worker.
  std::vector<uint8_t> jpeg;
  int bottomUp = 0;
  bool buildFrame = false;
  FrameView facts{};
  FrameScreen screen{};
  HDC compatible = nullptr;  // made and deleted on the interface thread
  // Written by the worker, read after it has been joined.
  Bitmap* picture = nullptr;
  uint16_t result = IMG_BAD_STREAM;
  int reachedEnd = 0;
  DisplayBitmap* frame = nullptr;
  std::atomic<int> cancel{0};
};

struct Running {
  std::unique_ptr<Job> job;
  std::thread worker;
};

struct Prefetch {
  bool enabled = true;
  int handedOver = 0;
  HWND window = nullptr;
  int32_t entry = -1;
  Running current;
  std::vector<Running> retired;  // discarded, finishing after their cancel
};

void StopAtExit();

Prefetch& State() {
  static Prefetch* state = [] {
    // A program may end without its window's end (exit from anywhere): the
    // worker is stopped before what it uses goes away.
    std::atexit(StopAtExit);
    return new Prefetch;  // interface thread only; lives to the end
  }();
  return *state;
}

void DestroyPicture(Bitmap* picture) {
  if (!picture) return;
  BitmapFree(picture);
  std::free(picture);
}

void Work(Job* job) {
  auto* picture = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
  if (!picture) {
    job->result = IMG_NO_MEMORY;
    return;
  }
  job->result = JpegLoadBytes(job->jpeg.data(), job->jpeg.size(), picture, job->bottomUp, &job->cancel,
                              &job->reachedEnd);
  std::vector<uint8_t>().swap(job->jpeg);
  if (job->result != IMG_OK) {
    std::free(picture);
    return;
  }
  job->picture = picture;
  if (job->buildFrame && !job->reachedEnd && !job->cancel.load(std::memory_order_relaxed))
    job->frame = FrameBuildAhead(&job->facts, job->screen, picture, job->compatible);
}

void Finish(Running& r) {
  if (r.worker.joinable()) r.worker.join();
  if (r.job) {
    DestroyPicture(r.job->picture);
    ViewDeleteFrame(r.job->frame);
    if (r.job->compatible) DeleteDC(r.job->compatible);
  }
  r = Running{};
}

void ReapRetired(Prefetch& p) {
  for (Running& r : p.retired) Finish(r);
  p.retired.clear();
}

void Discard(Prefetch& p) {
  if (p.current.job) {
    p.current.job->cancel.store(1, std::memory_order_relaxed);
    try {
      p.retired.push_back(std::move(p.current));
    } catch (...) {  // no room to keep it: wait for it now, it stops soon
      Finish(p.current);
    }
    p.current = Running{};
  }
  p.entry = -1;
  p.window = nullptr;
  ViewDeleteFrame(FrameWithdraw());  // an offer the last change did not take
}

// The entry GOTO_NEXT would lead to, without changing the show; -1 when it
// would end the show or draw a new order.
int32_t NextForward(const SlideShow* show) {
  if (show->entryCount <= 0 || !show->entries) return -1;
  const bool throughOrder = show->order != nullptr;
  int32_t i = (throughOrder ? show->orderPos : show->current) + 1;
  if (i < 0 || i >= show->entryCount) {
    if (!(show->flags & SHOW_LOOP) || throughOrder) return -1;
    i = 0;
  }
  return throughOrder ? show->order[i] : i;
}

// The JPEG stream of entry i, read from the show's file.
bool ReadStream(const SlideShow* show, int32_t i, std::vector<uint8_t>* out) {
  FILE* file = show->file;
  const uint32_t offset = show->entries[i].recordOffset;
  uint8_t lengthBytes[4];
  if (!file || fseeko(file, offset, SEEK_SET) != 0 || fread(lengthBytes, 1, 4, file) != 4) return false;
  const uint64_t start = uint64_t(offset) + 4 + PayloadGetU32(lengthBytes);
  if (fseeko(file, 0, SEEK_END) != 0) return false;
  uint64_t end = uint64_t(ftello(file));
  for (int32_t k = 0; k < show->entryCount; ++k) {
    const uint64_t other = show->entries[k].recordOffset;
    if (other > offset && other < end) end = other;
  }
  if (end <= start || end - start > kMostStreamBytes) return false;
  try {
    out->resize(size_t(end - start));
  } catch (...) {
    return false;
  }
  return fseeko(file, off_t(start), SEEK_SET) == 0 && fread(out->data(), 1, out->size(), file) == out->size();
}

void StopAtExit() { SlidePrefetchStop(); }

}  // namespace

void SlidePrefetchAfterChange(HWND window, SlideShow* show) {
  Prefetch& p = State();
  ViewDeleteFrame(FrameWithdraw());
  // Without a thread beside this one the change decodes the picture as soon
  // as preparing it here would.
  if (!p.enabled || !show || !PlaceHasThreads()) return;
  const int32_t next = NextForward(show);
  if (p.current.job && p.window == window && p.entry == next) return;  // already on its way
  Discard(p);
  ReapRetired(p);
  const CBmp* view = CBmpFromWindow(show->view);
  if (next < 0 || !view) return;
  std::unique_ptr<Job> job(new (std::nothrow) Job);
  if (!job || !ReadStream(show, next, &job->jpeg)) return;
  job->bottomUp = (show->flags & SHOW_FRAME_MODE) != 0;
  job->facts = FrameView{view->hwnd, view->fitMode == FitWindow, view->frameMode, view->gamma};
  ViewAvailableArea(view, &job->facts.areaWidth, &job->facts.areaHeight);
  // The view makes a frame in frame mode and for every transition.
  job->buildFrame = view->frameMode || ((show->flags & SHOW_TRANSITIONS) && show->effectMask);
  if (job->buildFrame) {
    job->screen = FrameScreenOf(view->hwnd);
    job->compatible = CreateCompatibleDC(nullptr);
    job->buildFrame = job->compatible != nullptr;
  }
  Running r;
  r.job = std::move(job);
  try {
    r.worker = std::thread(Work, r.job.get());
  } catch (...) {
    return;  // no thread to be had: the change decodes as it always did
  }
  p.current = std::move(r);
  p.window = window;
  p.entry = next;
}

Bitmap* SlidePrefetchTake(SlideShow* show, int32_t entry) {
  Prefetch& p = State();
  ViewDeleteFrame(FrameWithdraw());
  if (!p.current.job || p.entry != entry || !show || show->view != p.current.job->facts.window) {
    Discard(p);
    return nullptr;
  }
  Running r = std::move(p.current);
  p.current = Running{};
  p.entry = -1;
  p.window = nullptr;
  if (r.worker.joinable()) r.worker.join();
  Job& job = *r.job;
  Bitmap* picture = nullptr;
  if (job.result == IMG_OK && !job.reachedEnd && job.picture &&
      PayloadReadRecord(show, &show->entries[entry]) == PAYLOAD_OK) {
    picture = job.picture;
    job.picture = nullptr;
    ++p.handedOver;
    if (job.frame) FrameOffer(picture, &job.facts, job.screen, job.frame);
    job.frame = nullptr;
  }
  Finish(r);
  return picture;
}

void SlidePrefetchStop() {
  Prefetch& p = State();
  Discard(p);
  ReapRetired(p);
}

void SlidePrefetchEnable(bool on) {
  Prefetch& p = State();
  p.enabled = on;
  if (!on) SlidePrefetchStop();
}

void SlidePrefetchWait() {
  Prefetch& p = State();
  if (p.current.worker.joinable()) p.current.worker.join();
}

int SlidePrefetchHandedOver() { return State().handedOver; }
