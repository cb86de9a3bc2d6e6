// The table behind every GDI handle. A handle names a slot and the slot's
// generation, so a handle that was deleted, never existed or names an
// object of another kind finds nothing: calls given one do nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "windows.h"

namespace vorlix {

enum class GdiType : uint8_t { None, Dc, Bitmap, Brush, Palette, Font };

struct GdiObject {
  virtual ~GdiObject() = default;
  GdiType type = GdiType::None;
  bool stock = false;     // shared, never deleted
  std::atomic<int> selections{0};  // device contexts holding it (bitmaps); the stock bitmap is shared by every thread
  bool orphaned = false;  // deleted while selected: freed when the last DC lets go
  // GetObjectA: writes the object's description, returns the bytes written
  // (or needed, when `buffer` is null).
  virtual int describe(int size, void* buffer) const { (void)size, (void)buffer; return 0; }
};

// Takes ownership; returns the new handle, or null when the table is full.
HGDIOBJ GdiAdd(std::unique_ptr<GdiObject> object);
// The object behind a live handle of that kind, else null.
GdiObject* GdiLookup(HGDIOBJ handle, GdiType type);
GdiType GdiTypeOf(HGDIOBJ handle);
// Ends the handle. The object is freed now, or when its last selection ends.
bool GdiRemove(HGDIOBJ handle);
// A device context stops holding `object`.
void GdiUnselect(GdiObject* object);
// Live handles, for leak checks.
size_t GdiLiveCount();

template <class T>
T* GdiGet(HGDIOBJ handle) {
  return static_cast<T*>(GdiLookup(handle, T::kType));
}

// The handle a stock object was given (created on first use).
HGDIOBJ GdiStock(int index);
// Memory DCs start with this 1 x 1 monochrome bitmap selected.
HBITMAP GdiDefaultBitmap();

}  // namespace vorlix
