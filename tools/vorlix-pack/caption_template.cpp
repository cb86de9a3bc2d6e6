#include "caption_template.h"

#include <algorithm>
#include <sys/stat.h>

#include "path_names.h"

namespace {

std::string FolderName(const std::string& path) {
  std::string folder = path;
  size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos) return "";
  folder.resize(slash);
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return BaseName(folder);
}

// strftime says 0 both for a result that does not fit and for an empty one;
// a character after the format tells them apart, and the buffer grows until
// the whole text fits: 64 bytes for each of the format's is more than any
// conversion gives for the two characters that ask for it.
std::string FormatDate(const struct tm& date, const std::string& format) {
  const std::string marked = format + "|";
  const size_t most = 256 + 64 * marked.size();
  for (size_t size = 256;; size = std::min(size * 4, most)) {
    std::string text(size, '\0');
    size_t length = strftime(text.data(), text.size(), marked.c_str(), &date);
    if (length > 0) return text.substr(0, length - 1);
    if (size == most) return "";
  }
}

// Calls `field(name, argument)` for each field and `literal(text)` between
// them; false at the first unbalanced brace.
template <typename Field, typename Literal>
bool Walk(const std::string& pattern, Field field, Literal literal) {
  for (size_t at = 0; at < pattern.size();) {
    char c = pattern[at];
    if ((c == '{' || c == '}') && at + 1 < pattern.size() && pattern[at + 1] == c) {
      literal(std::string(1, c));
      at += 2;
    } else if (c == '{') {
      size_t close = pattern.find('}', at);
      if (close == std::string::npos) return false;
      std::string inside = pattern.substr(at + 1, close - at - 1);
      size_t colon = inside.find(':');
      if (!field(inside.substr(0, colon), colon == std::string::npos ? std::string() : inside.substr(colon + 1),
                 colon != std::string::npos)) {
        return false;
      }
      at = close + 1;
    } else if (c == '}') {
      return false;
    } else {
      size_t next = pattern.find_first_of("{}", at);
      if (next == std::string::npos) next = pattern.size();
      literal(pattern.substr(at, next - at));
      at = next;
    }
  }
  return true;
}

bool KnownField(const std::string& name, bool hasArgument) {
  if (name == "date") return true;
  if (hasArgument) return false;
  for (const char* known : {"name", "stem", "path", "folder", "description", "n", "count"}) {
    if (name == known) return true;
  }
  return false;
}

}  // namespace

// A folder is never a captions file: "--caption Paris" beside a folder
// Paris is a caption.
CaptionKind CaptionKindOf(const std::string& text) {
  if (text == "path" || text == "name" || text == "none") return CaptionKind::Keyword;
  struct stat info;
  if (stat(text.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return CaptionKind::File;
  return CaptionKind::Template;
}

bool CaptionTemplateValid(const std::string& text, std::string* error) {
  std::string unknown;
  bool ok = Walk(
      text,
      [&](const std::string& name, const std::string&, bool hasArgument) {
        if (KnownField(name, hasArgument)) return true;
        unknown = name;
        return false;
      },
      [](const std::string&) {});
  if (ok) return true;
  *error = unknown.empty() ? "invalid caption template '" + text + "': unbalanced brace"
                           : "invalid caption template '" + text + "': unknown field {" + unknown + "}";
  return false;
}

std::string ExpandCaption(const std::string& pattern, const CaptionFields& f) {
  std::string out;
  Walk(
      pattern,
      [&](const std::string& name, const std::string& argument, bool hasArgument) {
        if (name == "name") out += BaseName(f.path);
        else if (name == "stem") out += WithoutExtension(BaseName(f.path));
        else if (name == "path") out += f.path;
        else if (name == "folder") out += FolderName(f.path);
        else if (name == "description") out += f.description;
        else if (name == "n") out += std::to_string(f.n);
        else if (name == "count") out += std::to_string(f.count);
        else if (name == "date" && f.hasDate) out += FormatDate(f.date, hasArgument ? argument : "%Y-%m-%d");
        return true;
      },
      [&](const std::string& text) { out += text; });
  return out;
}
