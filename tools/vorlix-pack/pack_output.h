// The show written: the player's own image (so a show given as --player
// does not carry its old payload into the new one) and the payload, or for
// a page the template with the payload in it, all into a hidden file beside
// the target, renamed over it once complete and removed on any error and on
// every signal that would end the tool (temporary_file.h). The output may
// never be one of the inputs: renaming over it would lose the original.
#pragma once

#include <string>
#include <vector>

#include "pack_player.h"
#include "packer.h"
#include "payload_writer.h"

// Refuses, as cp does, an output that is the same file as an input.
bool OutputIsNoInput(const PackOptions& o, const std::string& player, const std::vector<std::string>& pictures);

// Writes the show and puts it in place of `p->outputPath`; false with a message.
bool Install(Packer* p, const PlayerFile& player, const PayloadMusic* music);
