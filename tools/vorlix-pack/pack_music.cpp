/*
 * Settles which bytes and which name go into the show as its music. The pieces are first opened
 * one by one to check them; several are then joined into p->mp3, and for a Windows show a
 * recognised format that Windows does not play is encoded into the same buffer. After that, an
 * empty p->mp3 means that the music is the file itself, a filled one that its bytes are the music.
 * The name follows each change of the bytes and is converted to ANSI last.
 */
#include "pack_music.h"

#include <cstring>
#include <sys/stat.h>

#include "ansi_text.h"
#include "input_file.h"
#include "music_join.h"
#include "music_transcode.h"
#include "music_type.h"
#include "pack_player.h"
#include "path_names.h"

namespace {

// Several pieces of music become one file, named after the first piece.
bool JoinPieces(Packer* p, bool windowsOrWeb, std::string* shown, uint64_t* size) {
  const std::vector<std::string>& paths = p->options.music;
  std::vector<MusicFormat> formats;
  for (const std::string& path : paths) formats.push_back(MusicFileFormat(path));
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!formats[i].found) {
      Packer::Error(paths[i] + ": not music that a media decoder on this machine recognises; the pieces cannot be "
                    "joined");
      return false;
    }
  }
  JoinedFormat format = JoinedFormatFor(windowsOrWeb, formats);
  std::string error;
  if (!JoinMusic(paths, format, &p->mp3, &p->joinedSeconds, &error)) {
    Packer::Error("--music: the " + std::to_string(paths.size()) + " pieces cannot be joined: " + error);
    return false;
  }
  *shown = WithoutExtension(BaseName(paths[0])) + JoinedFormatExtension(format);
  *size = p->mp3.size();
  p->joinedInto = JoinedFormatName(format);
  return true;
}

}  // namespace

bool PrepareMusic(Packer* p, bool windows, PayloadMusic* music) {
  const std::string& path = p->options.music[0];
  struct stat info;
  std::string error;
  uint64_t size = 0;
  for (const std::string& piece : p->options.music) {
    FILE* file = OpenInputFile(piece, &info, &error);
    if (file == nullptr) {
      Packer::Error(error);
      return false;
    }
    fclose(file);
    // With one piece this is the size of the music; with several it is just the last one's, until
    // JoinPieces puts the joined size in its place.
    size = static_cast<uint64_t>(info.st_size);
  }
  std::string shown = BaseName(path);
  if (p->options.music.size() > 1 && !JoinPieces(p, windows || TargetIsWeb(p->options), &shown, &size)) return false;
  if (size > UINT32_MAX) {
    Packer::Error(path + ": music larger than 4 GiB cannot be stored");
    return false;
  }
  // Joined music exists only in memory, so its type is found from the buffer and not from the
  // first piece.
  MusicFormat format = p->mp3.empty() ? MusicFileFormat(path) : MusicFormatOf(p->mp3.data(), p->mp3.size());
  // Music that type finding does not know is not tried here: it is stored as it is, and the
  // warning below tells the user.
  if (windows && format.found && !format.windowsPlays) {
    if (!TranscodeToMp3(path, &p->mp3, &error)) {
      Packer::Error(path + ": " + format.name + " music, which Windows does not play, cannot be made into MP3: " + error);
      return false;
    }
    shown = WithoutExtension(shown) + ".mp3";
    p->transcodedFrom = format.name;
    size = p->mp3.size();
  }
  std::string name;
  if (!Utf8ToAnsi(shown, &name)) p->Warn(path + ": characters of the music name not in Windows-1252 became '?'");
  if (name.size() > SHOW_MUSIC_NAME_SIZE - 1) {
    Packer::Error(path + ": the music file name is " + std::to_string(name.size()) + " bytes, longer than the " +
                  std::to_string(SHOW_MUSIC_NAME_SIZE - 1) + " a show can hold");
    return false;
  }
  const std::string& type = format.type;
  if (!p->options.quiet) {
    bool media = type.rfind("audio/", 0) == 0 || type.rfind("video/", 0) == 0 || type.rfind("application/", 0) == 0;
    if (!format.found || !media) {
      p->Warn(path + ": no media decoder on this machine recognises this music" +
              (type.empty() ? std::string() : " (it looks like " + type + ")") + "; the show may play in silence");
    }
  }
  // The name is at most SHOW_MUSIC_NAME_SIZE - 1 bytes by now, so the zeros left behind it end it.
  memset(music->name, 0, sizeof music->name);
  memcpy(music->name, name.data(), name.size());
  // The source points into p->mp3 or the path in the options, so neither may change while `music`
  // is in use.
  music->data = p->mp3.empty() ? PayloadSource{nullptr, path.c_str(), size}
                               : PayloadSource{p->mp3.data(), nullptr, p->mp3.size()};
  return true;
}
