// The music engine on Windows: DirectShow's filter graph. The graph builder
// renders the file into whatever filters the system has for it and plays on
// threads of its own; we hold its control and event interfaces only so the
// graph is run, stopped and released in the order DirectShow expects.
#include "media_graph.h"

#include <new>

#include <dshow.h>

struct MediaGraph {
  IGraphBuilder* graph = nullptr;
  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;  // held, never read: the end of the music is not noticed
  bool comStarted = false;
};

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
  *out = media;
  return MEDIA_OK;
}

int32_t MediaGraphRenderFile(MediaGraph* media, const WCHAR* path) {
  if (!media || !media->graph || !path) return MEDIA_BAD_ARGUMENT;
  return SUCCEEDED(media->graph->RenderFile(path, nullptr)) ? MEDIA_OK : MEDIA_CANNOT_RENDER;
}

int32_t MediaGraphRun(MediaGraph* media) {
  if (!media || !media->control) return MEDIA_BAD_ARGUMENT;
  return SUCCEEDED(media->control->Run()) ? MEDIA_OK : MEDIA_FAILED;
}

int32_t MediaGraphStop(MediaGraph* media) {
  if (!media || !media->control) return MEDIA_BAD_ARGUMENT;
  return SUCCEEDED(media->control->Stop()) ? MEDIA_OK : MEDIA_FAILED;
}

void MediaGraphRelease(MediaGraph* media) {
  if (!media) return;
  if (media->control) {
    media->control->Stop();
    media->control->Release();
  }
  if (media->events) media->events->Release();
  if (media->graph) media->graph->Release();
  if (media->comStarted) CoUninitialize();
  delete media;
}
