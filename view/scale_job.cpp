// The smoothing job's life: started for a display size, run on a worker
// thread, taken over by the view through its completion message or by
// waiting, or cancelled and joined before the picture it reads goes away.
// The worker reads its job and the picture and writes only the job's result;
// the view's thread touches the job again only after joining the worker.
#include "view/scale_job.h"

#include <cstdio>
#include <new>

#include "image/scale.h"
#include "view/layout.h"

namespace {

void ReleaseSmoothed(CBmp* view) {
  if (view->smoothed.pixels) BitmapFree(&view->smoothed);
}

void JoinWorker(ScaleJob* job) {
  if (!job->thread) return;
  WaitForSingleObject(job->thread, INFINITE);
  CloseHandle(job->thread);
  job->thread = nullptr;
}

// Ends the view's job: stops and joins the worker, drops any completion
// message still queued for it, and releases the result unless the view took it.
void RetireJob(CBmp* view) {
  ScaleJob* job = view->scaleJob;
  if (!job) return;
  job->cancel.store(1);
  JoinWorker(job);
  MSG pending;
  while (PeekMessageA(&pending, job->window, WM_VIEW_SCALE_DONE, WM_VIEW_SCALE_DONE, PM_REMOVE)) {
  }
  if (job->ownsResult && job->result.pixels) BitmapFree(&job->result);
  delete job;
  view->scaleJob = nullptr;
}

// Hands the finished job's result to the view as its smoothed copy.
void TakeResult(CBmp* view) {
  ScaleJob* job = view->scaleJob;
  ReleaseSmoothed(view);
  view->smoothed = job->result;
  job->ownsResult = 0;
}

}  // namespace

bool ScaleJobWanted(int smoothEnlarge, int smoothReduce, int32_t pictureWidth, int32_t pictureHeight,
                    int32_t width, int32_t height, int32_t clientWidth, int32_t clientHeight) {
  if (!smoothEnlarge && !smoothReduce) return false;
  if (width > clientWidth || height > clientHeight) return false;
  const bool enlarged = pictureWidth < width && pictureHeight < height;
  const bool reduced = pictureWidth > width || pictureHeight > height;
  return (smoothEnlarge && enlarged) || (smoothReduce && reduced);
}

void StartScaleJob(CBmp* view, int32_t width, int32_t height) {
  if (width == 0 || height == 0) return;
  CancelScaleJob(view);
  ReleaseSmoothed(view);
  if (!view->bitmap) return;
  RECT client{};
  GetClientRect(view->hwnd, &client);
  if (!ScaleJobWanted(view->smoothEnlarge, view->smoothReduce, view->bitmap->width, view->bitmap->height, width,
                      height, client.right - client.left, client.bottom - client.top))
    return;
  ScaleJob* job = new (std::nothrow) ScaleJob;
  if (!job) return;
  job->window = view->hwnd;
  job->width = width;
  job->height = height;
  job->source = view->bitmap;
  job->thread = CreateThread(nullptr, 0, ScaleJobThread, job, 0, nullptr);
  if (!job->thread) {
    delete job;
    return;
  }
  view->scaleJob = job;
}

void CancelScaleJob(CBmp* view) { RetireJob(view); }

const Bitmap* PictureForSize(CBmp* view, int32_t width, int32_t height) {
  Bitmap& smoothed = view->smoothed;
  if (smoothed.pixels && smoothed.width == width && smoothed.height == height) return &smoothed;
  if (smoothed.pixels) {
    // The map may still point into the rows about to be released: point it
    // back at the picture first.
    BitmapFree(&smoothed);
    if (view->bitmap)
      DisplayMapPrepare(view->hwnd, &view->displayMap, view->bitmap, view->displayMap.displayWidth,
                        view->displayMap.displayHeight, MAP_BUILD_PALETTE);
  }
  StartScaleJob(view, width, height);
  if (!(view->options & VIEW_RESIZING) && view->scaleJob) {
    JoinWorker(view->scaleJob);
    TakeResult(view);
    RetireJob(view);
  }
  if (smoothed.pixels) return &smoothed;
  return view->bitmap;
}

void OnScaleDone(CBmp* view) {
  if (!view->scaleJob) return;
  JoinWorker(view->scaleJob);  // it has posted its message and is ending anyway
  TakeResult(view);
  RetireJob(view);
  ViewLayout(view, 1, MAP_BUILD_PALETTE);
  InvalidateRect(view->hwnd, nullptr, FALSE);
}

DWORD ScaleJobThread(LPVOID parameter) {
  ScaleJob* job = static_cast<ScaleJob*>(parameter);
  // The resampler only reads its source; the record itself is the view's.
  Bitmap* source = const_cast<Bitmap*>(job->source);
  if (ScaleBitmap(source, &job->result, job->width, job->height, ScaleJobProgress, job) == IMG_OK)
    PostMessageA(job->window, WM_VIEW_SCALE_DONE, 0, 0);
  return 0;
}

int ScaleJobProgress(int32_t, int32_t, void* parameter) {
  ScaleJob* job = static_cast<ScaleJob*>(parameter);
  if (!job->cancel.load()) return 0;
  std::fputs("crack...\n", stdout);
  std::fflush(stdout);
  return 1;
}
