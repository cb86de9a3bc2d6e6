/*
 * Chooses the player or page template a show is built on, then opens it and checks it against the
 * target. FindPlayer comes first and settles the path and a first answer for windows, from the
 * target or the output's name. OpenPlayer takes both, looks into the file itself, and may correct
 * windows when no target was given. The PlayerFile it fills keeps the stream open for the writing
 * and closes it when destroyed.
 */
#include "pack_player.h"

#include <algorithm>
#include <filesystem>

#include "image_end.h"
#include "input_file.h"
#include "packer.h"
#include "player_kind.h"
#include "web_page.h"

namespace fs = std::filesystem;

namespace {

bool EndsWithIgnoringCase(const std::string& path, const std::string& tail) {
  // Without this check a path shorter than the tail would put the iterator below before its
  // beginning.
  if (path.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), path.end() - tail.size(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

bool EndsWithExe(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".exe";
}

// The machine a Linux target names; Unknown for linux (whichever player is
// given) and windows.
PlayerKind TargetKind(PackTarget target) {
  if (target == PackTarget::LinuxX8664) return PlayerKind::LinuxX8664;
  if (target == PackTarget::LinuxArm64) return PlayerKind::LinuxArm64;
  // Callers read Unknown as no particular machine: FindPlayer then keeps the plain name and
  // OpenPlayer skips the machine check.
  return PlayerKind::Unknown;
}

// These names also form the file names FindPlayer looks for, as in vorlix-linux-arm64, so changing
// one changes which player is found.
const char* TargetName(PackTarget target) {
  switch (target) {
    case PackTarget::LinuxX8664: return "linux-x86-64";
    case PackTarget::LinuxArm64: return "linux-arm64";
    case PackTarget::Windows: return "windows";
    case PackTarget::Web: return "web";
    default: return "linux";
  }
}

}  // namespace

PlayerFile::~PlayerFile() {
  if (file != nullptr) fclose(file);
}

std::string BesideTool(const std::string& name) {
  std::error_code code;
  // The link leads to the running program's real location, whatever the working directory or PATH.
  fs::path self = fs::read_symlink("/proc/self/exe", code);
  if (code) return "";
  fs::path player = self.parent_path() / name;
  return fs::is_regular_file(player, code) ? player.string() : "";
}

// The output's name counts only without a target: show.HTML alone makes a page, but with a Linux
// target it stays a program.
bool TargetIsWeb(const PackOptions& o) {
  return o.target == PackTarget::Web ||
         (o.target == PackTarget::Default && (EndsWithIgnoringCase(o.output, ".html") || EndsWithIgnoringCase(o.output, ".htm")));
}

// A player named by the user is returned unchecked, even for a page; OpenPlayer judges it later.
bool FindPlayer(const PackOptions& o, std::string* path, bool* windows) {
  *windows = o.target == PackTarget::Windows || (o.target == PackTarget::Default && EndsWithExe(o.output));
  if (!o.player.empty()) {
    *path = o.player;
    return true;
  }
  if (TargetIsWeb(o)) {
    *path = BesideTool("vorlix.html");
    if (!path->empty()) return true;
    Packer::Error("no web page template (vorlix.html) beside vorlix-pack; build it (scripts/web/build.sh), "
                  "or name one with --player FILE");
    return false;
  }
  const PlayerKind kind = TargetKind(o.target);
  std::string name = *windows ? "vorlix.exe" : "vorlix";
  // On an x86-64 machine the x86-64 target therefore finds vorlix, while the arm64 one needs
  // vorlix-linux-arm64.
  if (kind != PlayerKind::Unknown && kind != OwnPlayerKind()) name = std::string("vorlix-") + TargetName(o.target);
  *path = BesideTool(name);
  if (!path->empty()) return true;
  const std::string what = kind != PlayerKind::Unknown ? PlayerKindName(kind) : *windows ? "Windows" : "Linux";
  Packer::Error("no " + what + " player (" + name + ") beside vorlix-pack; build it, or name one with --player FILE");
  return false;
}

bool OpenPlayer(const std::string& path, PackTarget target, bool web, bool* windows, PlayerFile* opened) {
  const bool targetGiven = target != PackTarget::Default;
  std::string error;
  // Stored in opened at once, so its destructor closes the file on each failure below.
  opened->file = OpenInputFile(path, nullptr, &error);
  FILE* player = opened->file;
  if (player == nullptr) {
    Packer::Error(error + " (the player)");
    return false;
  }
  if (web) {
    // A template has no image to copy, so the size stays 0 and the executable checks are passed
    // over.
    opened->size = 0;
    if (WebPageIs(player)) return true;
    Packer::Error(path + ": not a web page template (vorlix.html), cannot be the player of a page");
    return false;
  }
  opened->size = ExecutableImageEnd(player);
  if (opened->size < 0) {
    Packer::Error(path + ": not an ELF or PE executable, cannot be the player");
    return false;
  }
  fseeko(player, 0, SEEK_SET);
  // The image is already known to be ELF or PE, so one byte tells them apart: PE files begin with
  // MZ, ELF files with 0x7F.
  bool pe = getc(player) == 'M';
  // The file overrules the guess from the output's name: show.exe made from a Linux player turns
  // windows to false, and PackShow prepares the music accordingly.
  if (!targetGiven) *windows = pe;
  if (targetGiven && pe != *windows) {
    Packer::Error(path + ": a " + (pe ? "Windows" : "Linux") + " program, but the target is " +
                  TargetName(target));
    return false;
  }
  const PlayerKind kind = PlayerKindOf(player);
  if (TargetKind(target) != PlayerKind::Unknown && kind != TargetKind(target)) {
    Packer::Error(path + ": a " + PlayerKindName(kind) + " program, but the target is " + TargetName(target));
    return false;
  }
  return true;
}
