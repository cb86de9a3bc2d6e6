// The music engine on Windows: DirectShow's filter graph. The graph builder
// renders the file into whatever filters the system has for it and plays on
// threads of its own; we hold its control and event interfaces so the graph
// is run, stopped and released in the order DirectShow expects. A looping
// graph has a watcher thread of its own that waits for the graph's end of
// stream and seeks back to the start; it is ended before the graph stops.
#include "media_graph.h"

#include <atomic>
#include <new>

#include <dshow.h>

struct MediaGraph {
  IGraphBuilder* graph = nullptr;
  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;  // read by the watcher of a looping graph
  IMediaSeeking* seeking = nullptr;
  bool comStarted = false;
  std::atomic<bool> looping{false};
  std::atomic<int32_t> restarts{0};
  HANDLE stopWatching = nullptr;
  HANDLE watcher = nullptr;
};

namespace {

// Each end of the stream sends the graph back to its start, while looping.
DWORD WINAPI WatchTheEnd(void* data) {
  auto* media = static_cast<MediaGraph*>(data);
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  OAEVENT ended = 0;
  if (SUCCEEDED(media->events->GetEventHandle(&ended))) {
    HANDLE waits[2] = {media->stopWatching, reinterpret_cast<HANDLE>(ended)};
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
      long code = 0;
      LONG_PTR first = 0, second = 0;
      while (media->events->GetEvent(&code, &first, &second, 0) == S_OK) {
        media->events->FreeEventParams(code, first, second);
        if (code != EC_COMPLETE || !media->looping.load() || !media->seeking) continue;
        LONGLONG start = 0;
        media->seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
        media->control->Run();
        media->restarts.fetch_add(1);
      }
    }
  }
  if (com) CoUninitialize();
  return 0;
}

void StopWatching(MediaGraph* media) {
  if (!media->watcher) return;
  SetEvent(media->stopWatching);
  WaitForSingleObject(media->watcher, INFINITE);
  CloseHandle(media->watcher);
  media->watcher = nullptr;
}

}  // namespace

int32_t MediaGraphCreate(MediaGraph** out) {
  if (!out) return MEDIA_BAD_ARGUMENT;
  *out = nullptr;
  auto* media = new (std::nothrow) MediaGraph;
  if (!media) return MEDIA_FAILED;
  // S_FALSE (already started on this thread) still needs its own uninitialise.
  media->comStarted = SUCCEEDED(CoInitialize(nullptr));
  HRESULT made = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&media->graph));
  if (FAILED(made) || !media->graph) {
    MediaGraphRelease(media);
    return MEDIA_NO_ENGINE;
  }
  media->graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&media->control));
  media->graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&media->events));
  media->graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&media->seeking));
  *out = media;
  return MEDIA_OK;
}

int32_t MediaGraphRenderFile(MediaGraph* media, const WCHAR* path) {
  if (!media || !media->graph || !path) return MEDIA_BAD_ARGUMENT;
  return SUCCEEDED(media->graph->RenderFile(path, nullptr)) ? MEDIA_OK : MEDIA_CANNOT_RENDER;
}

int32_t MediaGraphRun(MediaGraph* media) {
  if (!media || !media->control) return MEDIA_BAD_ARGUMENT;
  if (media->looping.load() && media->events && !media->watcher) {
    if (!media->stopWatching) media->stopWatching = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(media->stopWatching);
    if (media->stopWatching) media->watcher = CreateThread(nullptr, 0, WatchTheEnd, media, 0, nullptr);
  }
  return SUCCEEDED(media->control->Run()) ? MEDIA_OK : MEDIA_FAILED;
}

int32_t MediaGraphSetLooping(MediaGraph* media, BOOL looping) {
  if (!media) return MEDIA_BAD_ARGUMENT;
  media->looping.store(looping != FALSE);
  return MEDIA_OK;
}

int32_t MediaGraphRestarts(const MediaGraph* media) { return media ? media->restarts.load() : 0; }

// Only the virtual screen's silent sink keeps a record of what it took.
int32_t MediaGraphHeard(const MediaGraph* graph, MediaHeard* heard) {
  if (!graph || !heard) return MEDIA_BAD_ARGUMENT;
  *heard = MediaHeard{0, 0};
  return MEDIA_OK;
}

int32_t MediaGraphStop(MediaGraph* media) {
  if (!media || !media->control) return MEDIA_BAD_ARGUMENT;
  StopWatching(media);
  return SUCCEEDED(media->control->Stop()) ? MEDIA_OK : MEDIA_FAILED;
}

void MediaGraphRelease(MediaGraph* media) {
  if (!media) return;
  StopWatching(media);
  if (media->stopWatching) CloseHandle(media->stopWatching);
  if (media->control) {
    media->control->Stop();
    media->control->Release();
  }
  if (media->events) media->events->Release();
  if (media->seeking) media->seeking->Release();
  if (media->graph) media->graph->Release();
  if (media->comStarted) CoUninitialize();
  delete media;
}
