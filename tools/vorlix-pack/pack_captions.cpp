/*
 * Gives the pictures their stored names and captions, working through them in the order they
 * already have. The caption text comes from the path, the file name, an expanded template or a
 * table read once from the captions file; name and caption then go through the same ANSI
 * conversion and length check. Pictures that pass are moved to a new list that replaces the old
 * one, so a refused picture drops out. Lines of the captions file that no picture used are warned
 * about at the end.
 */
#include "pack_captions.h"

#include <map>

#include "ansi_text.h"
#include "camera_boilerplate.h"
#include "caption_template.h"
#include "captions_file.h"
#include "input_file.h"
#include "path_names.h"

namespace {

// Lines "PICTURE<TAB>CAPTION" (see captions_file.h), PICTURE being a source
// path, the path inside the folder given, or a file name.
bool LoadCaptions(const std::string& file, std::map<std::string, std::string>* captions, std::string* error) {
  FILE* in = OpenInputFile(file, nullptr, error);
  if (in == nullptr) return false;
  std::string text;
  char buffer[65536];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, got);
  fclose(in);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the first tab splits the line. With | for a tab, a.jpg|Beach|5 is stored under the key
    // a.jpg as Beach|5, and ParseStoryColumns takes the further columns apart later. A line
    // without a tab is passed over, and a repeated key keeps its last line.
    size_t tab = line.find('\t');
    if (tab != std::string::npos) (*captions)[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return true;
}

// Converts one text to ANSI; false when it does not fit `limit` bytes.
bool ToAnsi(Packer* p, const std::string& path, const char* what, const std::string& text, size_t limit,
            std::string* ansi) {
  if (!Utf8ToAnsi(text, ansi)) p->Warn(path + ": characters of the " + what + " not in Windows-1252 became '?'");
  if (ansi->size() <= limit) return true;
  p->Refuse(path + ": the " + what + " is " + std::to_string(ansi->size()) + " bytes, longer than the " +
            std::to_string(limit) + " a show can hold");
  return false;
}

// The fields of a template: a camera's stock description is no description,
// and without an EXIF date the file's own time stands in, as for --sort date.
CaptionFields FieldsOf(const Picture& picture, int n, int count) {
  CaptionFields fields;
  const PreparedPicture& prepared = picture.prepared;
  fields.path = picture.path;
  if (!IsCameraBoilerplate(prepared.meta.description)) fields.description = prepared.meta.description;
  fields.hasDate = prepared.meta.hasDate;
  fields.date = prepared.meta.date;
  time_t modified = static_cast<time_t>(prepared.modified);
  if (!fields.hasDate) fields.hasDate = localtime_r(&modified, &fields.date) != nullptr;
  fields.n = n;
  fields.count = count;
  return fields;
}

}  // namespace

bool CaptionsFromFile(const std::string& caption) { return CaptionKindOf(caption) == CaptionKind::File; }

bool PackCaptions(Packer* p) {
  const PackOptions& o = p->options;
  std::map<std::string, std::string> captions;
  std::string error;
  if (CaptionsFromFile(o.caption) && !LoadCaptions(o.caption, &captions, &error)) {
    Packer::Error(error + " (the captions file)");
    return false;
  }
  std::map<std::string, bool> used;
  std::vector<Picture> kept;
  int count = static_cast<int>(p->pictures.size());
  for (Picture& picture : p->pictures) {
    std::string caption;
    if (o.caption == "path") {
      caption = WithoutExtension(picture.path);
    } else if (o.caption == "name") {
      caption = WithoutExtension(BaseName(picture.path));
    } else if (CaptionKindOf(o.caption) == CaptionKind::Template) {
      // The number is one more than the pictures kept so far, so a refused picture leaves no gap
      // in {n}.
      caption = ExpandCaption(o.caption, FieldsOf(picture, static_cast<int>(kept.size()) + 1, count));
    } else if (o.caption != "none") {
      // The most exact key wins, and a line that gives just a file name can serve pictures of that
      // name from several folders.
      auto it = captions.find(picture.path);
      if (it == captions.end()) it = captions.find(picture.shown);
      if (it == captions.end()) it = captions.find(BaseName(picture.path));
      if (it != captions.end()) {
        if (!ParseStoryColumns(it->second, &caption, &picture.columns, &error)) {
          Packer::Error(o.caption + ": the line for '" + it->first + "': " + error);
          return false;
        }
        caption = UnescapeCaption(caption);
        // Marked before the length checks below, so a picture refused there does not also have its
        // line reported as matching nothing.
        used[it->first] = true;
      }
    }
    if (!ToAnsi(p, picture.path, "name", picture.shown, SHOW_NAME_SIZE - 1, &picture.name)) continue;
    if (!ToAnsi(p, picture.path, "caption", caption, SHOW_CAPTION_SIZE - 1, &picture.caption)) continue;
    kept.push_back(std::move(picture));
  }
  p->pictures.swap(kept);
  for (const auto& [key, caption] : captions) {
    if (!used.count(key)) p->Warn(o.caption + ": the line for '" + key + "' matches no picture");
  }
  return true;
}
