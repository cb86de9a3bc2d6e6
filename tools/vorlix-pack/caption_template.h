// Captions made from the pictures: a template such as "{n}/{count} {stem}"
// or "{date:%d %B %Y} {description}". Fields are {name} (file name), {stem}
// (without extension), {path} (as given), {folder} (the folder's name),
// {date} and {date:FORMAT} (strftime, from EXIF), {description}, {n} and
// {count}; "{{" and "}}" stand for the braces themselves. Text without
// fields is a caption as it stands.
#pragma once

#include <ctime>
#include <string>

struct CaptionFields {
  std::string path;
  std::string description;
  bool hasDate = false;
  struct tm date {};
  int n = 0;
  int count = 0;
};

// What a --caption value is: one of the keywords path, name and none; a
// captions file, when it names a file that exists; else a template, plain
// text being a template without fields.
enum class CaptionKind { Keyword, File, Template };
CaptionKind CaptionKindOf(const std::string& text);

// False with `error` naming the first unknown field or unbalanced brace.
bool CaptionTemplateValid(const std::string& text, std::string* error);

std::string ExpandCaption(const std::string& pattern, const CaptionFields& fields);
