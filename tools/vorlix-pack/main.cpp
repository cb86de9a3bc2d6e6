// vorlix-pack: makes shows (a copy of the player with a payload appended)
// and looks into them. Exit status: 0 success, 1 failure, 2 usage error.
#include <cstdio>

#include "effect_help.h"
#include "pack_options.h"
#include "pack_show.h"
#include "process_start.h"
#include "show_extract.h"
#include "show_info.h"

#ifndef VORLIX_VERSION
#define VORLIX_VERSION "0"
#endif

int main(int argc, char** argv) {
  ProcessOpenStandardStreams();
  PackOptions options;
  std::string error;
  if (!ParsePackOptions(argc, argv, &options, &error)) {
    fprintf(stderr, "vorlix-pack: %s\nTry 'vorlix-pack --help'.\n", error.c_str());
    return 2;
  }
  switch (options.mode) {
    case PackMode::Help: fputs(PACK_USAGE, stdout); return 0;
    case PackMode::Version: printf("vorlix-pack %s\n", VORLIX_VERSION); return 0;
    case PackMode::EffectsHelp: PrintEffectHelp(); return 0;
    case PackMode::Info: return ShowInfo(options.inputs[0], options.json, options.infoCheck);
    case PackMode::Extract: return ShowExtract(options.inputs[0], options.extractDir, options.force);
    case PackMode::Pack: break;
  }
  return PackShow(options);
}

