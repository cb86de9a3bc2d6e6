// The player a show is made from: the one named with --player, or the one
// built beside this tool for the target; and whether the show is for
// Windows or a web page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pack_options.h"

// The player's file, open while the show is written; closed by its owner.
struct PlayerFile {
  FILE* file = nullptr;
  int64_t size = 0;  // the player's own image: the bytes before any payload it carries

  PlayerFile() = default;
  ~PlayerFile();
  PlayerFile(const PlayerFile&) = delete;
  PlayerFile& operator=(const PlayerFile&) = delete;
};

// The file `name` in this tool's own folder, or an empty string.
std::string BesideTool(const std::string& name);

// Whether the show is a web page: by --target, or by the output's name.
bool TargetIsWeb(const PackOptions& o);

// The player to copy: as named, or the one built beside this tool for the
// target: vorlix for this machine's Linux, vorlix-linux-ARCH for another
// machine's, vorlix.exe for Windows, vorlix.html for the web. False with a
// message when there is none.
bool FindPlayer(const PackOptions& o, std::string* path, bool* windows);

// Opens the player and checks that it fits the target; without a target the
// player named decides whether the show is for Windows. False with a message.
bool OpenPlayer(const std::string& path, PackTarget target, bool web, bool* windows, PlayerFile* player);
