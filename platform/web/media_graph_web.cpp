// The music engine of the web page: the file the player extracted is handed
// to the page, which plays it in an <audio> element (web/page.js). The
// browser decides what it can play; a file it cannot play stays silent, as
// a missing media engine leaves a desktop show silent.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "media_graph.h"

struct MediaGraph {
  int id = 0;  // the page's handle of the loaded sound, 0 before it is loaded
  bool looping = false;
};

namespace {

// Hands the bytes to the page; its handle (> 0) or 0 when the page has no
// player. A looping sound starts again at its end (the element's own loop).
EM_JS(int, PageMusicLoad, (const uint8_t* bytes, int size, const char* name, int looping), {
  return Module.vorlixPage.musicLoad(HEAPU8.slice(bytes, bytes + size), UTF8ToString(name), !!looping);
});
// How often the sound has started again from its start.
EM_JS(int, PageMusicRestarts, (int id), { return Module.vorlixPage.musicRestarts(id); });
EM_JS(int, PageMusicPlay, (int id), { return Module.vorlixPage.musicPlay(id) ? 1 : 0; });
EM_JS(void, PageMusicStop, (int id), { Module.vorlixPage.musicStop(id); });

// UTF-16 to UTF-8; the path is one the player made in the temporary folder.
std::string Utf8(const WCHAR* path) {
  std::string out;
  for (; *path; ++path) {
    const unsigned c = *path;
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | c >> 6)), out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xE0 | c >> 12)), out.push_back(char(0x80 | (c >> 6 & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

int32_t MediaGraphCreate(MediaGraph** graph) {
  if (!graph) return MEDIA_BAD_ARGUMENT;
  *graph = new MediaGraph;
  return MEDIA_OK;
}

int32_t MediaGraphRenderFile(MediaGraph* graph, const WCHAR* path) {
  if (!graph || !path) return MEDIA_BAD_ARGUMENT;
  const std::string name = Utf8(path);
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return MEDIA_CANNOT_RENDER;
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.insert(bytes.end(), block, block + n);
  std::fclose(file);
  graph->id = PageMusicLoad(bytes.data(), int(bytes.size()), name.c_str(), graph->looping);
  return graph->id > 0 ? MEDIA_OK : MEDIA_NO_ENGINE;
}

int32_t MediaGraphSetLooping(MediaGraph* graph, BOOL looping) {
  if (!graph) return MEDIA_BAD_ARGUMENT;
  graph->looping = looping != FALSE;
  return MEDIA_OK;
}

int32_t MediaGraphRestarts(const MediaGraph* graph) { return graph && graph->id > 0 ? PageMusicRestarts(graph->id) : 0; }

// Only the virtual screen's silent sink keeps a record of what it took.
int32_t MediaGraphHeard(const MediaGraph* graph, MediaHeard* heard) {
  if (!graph || !heard) return MEDIA_BAD_ARGUMENT;
  *heard = MediaHeard{0, 0};
  return MEDIA_OK;
}

int32_t MediaGraphRun(MediaGraph* graph) {
  if (!graph) return MEDIA_BAD_ARGUMENT;
  if (graph->id <= 0) return MEDIA_FAILED;
  return PageMusicPlay(graph->id) ? MEDIA_OK : MEDIA_FAILED;
}

int32_t MediaGraphStop(MediaGraph* graph) {
  if (!graph) return MEDIA_BAD_ARGUMENT;
  if (graph->id > 0) PageMusicStop(graph->id);
  return MEDIA_OK;
}

void MediaGraphRelease(MediaGraph* graph) {
  if (!graph) return;
  MediaGraphStop(graph);
  delete graph;
}
