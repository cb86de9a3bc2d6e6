// Background scaling: with one of the view's smoothing options on, a worker
// thread has the resampler make a smoothed copy of the picture at exactly the
// displayed size, and the view shows that copy once it exists. The view's
// thread and the worker share nothing but the cancel flag, the join and the
// one completion message (WM_VIEW_SCALE_DONE) the worker posts on success.
#pragma once

#include <atomic>
#include <cstdint>

#include "view/cbmp.h"

// One smoothing job, allocated by StartScaleJob and deleted by whoever ends it.
struct ScaleJob {
  HWND window = nullptr;            // the view; the completion message goes there
  HANDLE thread = nullptr;          // the worker; null once joined
  std::atomic<uint8_t> cancel{0};   // set by the view's thread, read by the worker
  uint8_t ownsResult = 1;           // 0 once the view has taken the result over
  int32_t width = 0;                // target size
  int32_t height = 0;
  const Bitmap* source = nullptr;   // the view's picture, borrowed
  Bitmap result{};                  // empty until the worker succeeds
};

// Whether a display of width x height asks for a smoothed copy: never for a
// display larger than the client area; for an enlargement in both directions
// with smoothEnlarge; for a reduction in either direction with smoothReduce.
bool ScaleJobWanted(int smoothEnlarge, int smoothReduce, int32_t pictureWidth, int32_t pictureHeight,
                    int32_t width, int32_t height, int32_t clientWidth, int32_t clientHeight);

void StartScaleJob(CBmp* view, int32_t width, int32_t height);
void CancelScaleJob(CBmp* view);
// The picture the display map is to be prepared from for a display of
// width x height: the smoothed copy when it has exactly that size, else the
// picture itself. It may start a job and, for an ordinary layout, wait for it.
const Bitmap* PictureForSize(CBmp* view, int32_t width, int32_t height);
// The view's handler of WM_VIEW_SCALE_DONE.
void OnScaleDone(CBmp* view);
DWORD ScaleJobThread(LPVOID job);
int ScaleJobProgress(int32_t row, int32_t rows, void* job);
