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
#include "payload_reader.h"
#include "place_facts.h"
#include "slide_goto.h"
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

// A test and bench switch, and a count of what changes took.
bool g_enabled = true;
int g_handedOver = 0;

}  // namespace

// What the show prepares ahead; the show owns it (SlideShow::prefetch), and
// the end of the show cancels and joins its workers (SlidePrefetchStop).
struct SlidePrefetch {
  HWND window = nullptr;
  int32_t entry = -1;
  Running current;
  std::vector<Running> retired;  // discarded, finishing after their cancel
};

namespace {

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

void ReapRetired(SlidePrefetch& p) {
  for (Running& r : p.retired) Finish(r);
  p.retired.clear();
}

void Discard(SlidePrefetch& p) {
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
}

// The entry GOTO_NEXT would lead to, without changing the show; -1 when it
// would end the show or draw a new order (a wrap through the order).
int32_t NextForward(const SlideShow* show) {
  if (!show->entries) return -1;
  const SlideStep step = SlideNextStep(show, GOTO_NEXT);
  if (step.index < 0 || (step.wraps && step.throughOrder)) return -1;
  return step.throughOrder ? show->order[step.index] : step.index;
}

// The JPEG stream of entry i, read from the show's file.
bool ReadStream(const SlideShow* show, int32_t i, std::vector<uint8_t>* out) {
  PayloadStreamSpan span{};
  if (PayloadStreamBounds(show, &show->entries[i], &span) != PAYLOAD_OK) return false;
  if (uint64_t(span.end - span.start) > kMostStreamBytes) return false;
  try {
    out->resize(size_t(span.end - span.start));
  } catch (...) {
    return false;
  }
  FILE* file = show->file;
  return fseeko(file, off_t(span.start), SEEK_SET) == 0 && fread(out->data(), 1, out->size(), file) == out->size();
}

// Starts the worker on entry `entry` of the show; the frame facts, when the
// job builds a frame, are filled in already.
void Launch(SlidePrefetch& p, HWND window, int32_t entry, std::unique_ptr<Job> job) {
  Running r;
  r.job = std::move(job);
  try {
    r.worker = std::thread(Work, r.job.get());
  } catch (...) {
    return;  // no thread to be had: the change decodes as it always did
  }
  p.current = std::move(r);
  p.window = window;
  p.entry = entry;
}

}  // namespace

void SlidePrefetchFirst(SlideShow* show) {
  if (!g_enabled || !show || !show->entries || !PlaceHasThreads()) return;
  // A shuffled show draws the order it opens with as its window is made.
  if (show->flags & SHOW_SHUFFLE) return;
  // As the window opens the show (SlideCreate): forward with the timer, else at the first entry.
  const SlideStep step = SlideNextStep(show, (show->flags & SHOW_AUTO_ADVANCE) ? GOTO_NEXT : GOTO_FIRST);
  if (step.index < 0 || step.throughOrder) return;
  if (!show->prefetch) show->prefetch = new (std::nothrow) SlidePrefetch;
  if (!show->prefetch) return;
  std::unique_ptr<Job> job(new (std::nothrow) Job);
  if (!job || !ReadStream(show, step.index, &job->jpeg)) return;
  job->bottomUp = (show->flags & SHOW_FRAME_MODE) != 0;
  Launch(*show->prefetch, nullptr, step.index, std::move(job));
}

void SlidePrefetchAfterChange(HWND window, SlideShow* show) {
  // Without a thread beside this one the change decodes the picture as soon
  // as preparing it here would.
  if (!g_enabled || !show || !PlaceHasThreads()) return;
  if (!show->prefetch) show->prefetch = new (std::nothrow) SlidePrefetch;
  if (!show->prefetch) return;
  SlidePrefetch& p = *show->prefetch;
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
  // Only a change that animates holds the frame on screen and the next one
  // at once anyway. Any other change drops the frame on screen before it
  // makes the next (CBmpSetBitmap): a frame made here would live beside the
  // decoded picture and the frame on screen, one screen-sized buffer more
  // at the show's peak than such a change ever needs.
  job->buildFrame = (show->flags & SHOW_TRANSITIONS) && show->effectMask;
  if (job->buildFrame) {
    job->screen = FrameScreenOf(view->hwnd);
    job->compatible = CreateCompatibleDC(nullptr);
    job->buildFrame = job->compatible != nullptr;
  }
  Launch(p, window, next, std::move(job));
}

Bitmap* SlidePrefetchTake(SlideShow* show, int32_t entry, FramePrepared* prepared) {
  *prepared = FramePrepared{};
  if (!show || !show->prefetch) return nullptr;
  SlidePrefetch& p = *show->prefetch;
  // A frame is made for one view; a picture alone does not depend on it.
  if (!p.current.job || p.entry != entry ||
      (p.current.job->buildFrame && show->view != p.current.job->facts.window)) {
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
    ++g_handedOver;
    *prepared = FramePrepared{job.frame, job.facts, job.screen};
    job.frame = nullptr;
  }
  Finish(r);
  return picture;
}

void SlidePrefetchStop(SlideShow* show) {
  if (!show || !show->prefetch) return;
  Discard(*show->prefetch);
  ReapRetired(*show->prefetch);
  delete show->prefetch;
  show->prefetch = nullptr;
}

void SlidePrefetchEnable(bool on) { g_enabled = on; }

void SlidePrefetchWait(SlideShow* show) {
  if (show && show->prefetch && show->prefetch->current.worker.joinable()) show->prefetch->current.worker.join();
}

int SlidePrefetchHandedOver() { return g_handedOver; }
