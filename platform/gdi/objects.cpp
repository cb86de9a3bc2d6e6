// The handle table. Handles are (slot + 1) << 16 | generation, so they are
// never null, never small integers, and a slot reused after a delete gives
// a different handle. One lock guards the table; objects themselves are
// used by one thread at a time, as GDI objects are.
#include "gdi/objects.h"

#include <mutex>
#include <vector>

namespace vorlix {
namespace {

struct Slot {
  std::unique_ptr<GdiObject> object;
  uint16_t generation = 1;
};

struct Table {
  std::recursive_mutex lock;
  std::vector<Slot> slots;
  std::vector<uint32_t> free;
  size_t live = 0;
};

Table& TheTable() {
  static Table* table = new Table;  // lives to the end, after every static user
  return *table;
}

constexpr size_t kMaxSlots = size_t(1) << 24;

uintptr_t Encode(size_t slot, uint16_t generation) { return (uintptr_t(slot + 1) << 16) | generation; }

Slot* Find(Table& t, HGDIOBJ handle) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  size_t slot = (v >> 16);
  if (slot == 0 || slot > t.slots.size()) return nullptr;
  Slot& s = t.slots[slot - 1];
  if (!s.object || s.generation != uint16_t(v & 0xFFFF)) return nullptr;
  return &s;
}

}  // namespace

HGDIOBJ GdiAdd(std::unique_ptr<GdiObject> object) {
  if (!object) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  size_t slot;
  if (!t.free.empty()) {
    slot = t.free.back();
    t.free.pop_back();
  } else {
    if (t.slots.size() >= kMaxSlots) return nullptr;
    t.slots.emplace_back();
    slot = t.slots.size() - 1;
  }
  Slot& s = t.slots[slot];
  s.object = std::move(object);
  ++t.live;
  return reinterpret_cast<HGDIOBJ>(Encode(slot, s.generation));
}

GdiObject* GdiLookup(HGDIOBJ handle, GdiType type) {
  Table& t = TheTable();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  Slot* s = Find(t, handle);
  if (!s || s->object->type != type) return nullptr;
  return s->object.get();
}

GdiType GdiTypeOf(HGDIOBJ handle) {
  Table& t = TheTable();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  Slot* s = Find(t, handle);
  return s ? s->object->type : GdiType::None;
}

bool GdiRemove(HGDIOBJ handle) {
  Table& t = TheTable();
  std::unique_ptr<GdiObject> doomed;
  {
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    Slot* s = Find(t, handle);
    if (!s || s->object->stock) return false;
    doomed = std::move(s->object);
    s->generation = uint16_t(s->generation + 1 == 0 ? 1 : s->generation + 1);
    t.free.push_back(uint32_t(s - t.slots.data()));
    --t.live;
    if (doomed->selections > 0) {
      doomed->orphaned = true;
      doomed.release();  // the last GdiUnselect frees it
    }
  }
  return true;
}

void GdiUnselect(GdiObject* object) {
  if (!object) return;
  if (--object->selections == 0 && object->orphaned) delete object;
}

size_t GdiLiveCount() {
  Table& t = TheTable();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  return t.live;
}

}  // namespace vorlix

using namespace vorlix;

BOOL DeleteObject(HGDIOBJ object) {
  GdiType type = GdiTypeOf(object);
  // Device contexts end through DeleteDC or ReleaseDC, never here.
  if (type == GdiType::None || type == GdiType::Dc) return FALSE;
  if (GdiLookup(object, type)->stock) return TRUE;
  return GdiRemove(object) ? TRUE : FALSE;
}

int GetObjectA(HANDLE object, int size, LPVOID buffer) {
  GdiType type = GdiTypeOf(object);
  if (type == GdiType::None || type == GdiType::Dc || size < 0) return 0;
  return GdiLookup(object, type)->describe(size, buffer);
}

DWORD GetObjectType(HGDIOBJ object) {
  switch (GdiTypeOf(object)) {
    case GdiType::Dc: return OBJ_DC;
    case GdiType::Bitmap: return OBJ_BITMAP;
    case GdiType::Brush: return OBJ_BRUSH;
    case GdiType::Palette: return OBJ_PAL;
    case GdiType::Font: return OBJ_FONT;
    default: return 0;
  }
}
