// The music player over the platform's media graph. The path comes as
// UTF-16, as the graph takes it, so a temporary folder with any characters
// in its name still opens.
#include "music_player.h"

#include <new>

#include "media_graph.h"
#include "slide_show.h"
#include "windows.h"

MusicPlayer::MusicPlayer() = default;

// Teardown: stop first, so the sound device is let go before the graph.
MusicPlayer::~MusicPlayer() {
  if (graph) MediaGraphStop(graph);
  MediaGraphRelease(graph);
  graph = nullptr;
}

MusicPlayer* MusicPlayerNew() { return new (std::nothrow) MusicPlayer; }

int32_t MusicPlayerOpen(MusicPlayer* player, const WCHAR* path) {
  if (!player || !path) return 0;
  if (!player->graph) {
    int32_t created = MediaGraphCreate(&player->graph);
    if (created != MEDIA_OK) return created;
  }
  MediaGraphSetLooping(player->graph, player->loop ? TRUE : FALSE);
  int32_t rendered = MediaGraphRenderFile(player->graph, path);
  if (rendered == MEDIA_OK) player->ready = 1;
  return rendered;
}

void MusicPlayerSetLoop(MusicPlayer* player, int loop) {
  if (player) player->loop = loop ? 1 : 0;
}

void MusicPlayerPlay(MusicPlayer* player) {
  if (player && player->ready) MediaGraphRun(player->graph);
}

void MusicPlayerDelete(MusicPlayer* player) { delete player; }
