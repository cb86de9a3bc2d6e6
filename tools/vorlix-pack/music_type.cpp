#include "music_type.h"

#include <gst/base/gsttypefindhelper.h>
#include <gst/gst.h>
#include <vector>

#include "input_file.h"

bool MusicTypeKnown(const std::string& path, std::string* type) {
  type->clear();
  std::string error;
  FILE* file = OpenInputFile(path, nullptr, &error);
  if (file == nullptr) return false;
  std::vector<uint8_t> head(1 << 20);
  head.resize(fread(head.data(), 1, head.size(), file));
  fclose(file);
  if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
  GstTypeFindProbability probability;
  GstCaps* caps = gst_type_find_helper_for_data(nullptr, head.data(), head.size(), &probability);
  if (caps == nullptr) return false;
  if (gst_caps_get_size(caps) > 0) *type = gst_structure_get_name(gst_caps_get_structure(caps, 0));
  gst_caps_unref(caps);
  return true;
}
