// The system palette of an 8-bit screen: 256 entries, the first and last ten
// holding the static colours that every program can count on, the 236 in
// between given out to logical palettes as they are realised. Realising in
// the foreground first frees those 236 entries, so the active window's
// palette lands in full and its colours show exactly; in the background a
// palette takes the entries still free and maps the rest to the nearest
// colours already there. Entries with PC_NOCOLLAPSE always get an entry of
// their own; the others first reuse an entry of exactly their colour.
#include "gdi/palette.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gdi/dc.h"
#include "internal/bridge.h"
#include "internal/gdi_bridge.h"

namespace vorlix {
namespace {

constexpr int kStatic = 10;  // static colours at each end

const uint32_t kStaticColours[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
    0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

struct SystemPalette {
  ColourTable table;
  bool used[256] = {};
  PALETTEENTRY entries[256] = {};
  HPALETTE foreground = nullptr;  // the palette realised last in the foreground
  SystemPalette() { reset(); }
  void reset() {
    std::memset(used, 0, sizeof used);
    std::memset(table.colours, 0, sizeof table.colours);
    for (int i = 0; i < kStatic; ++i) {
      table.colours[i] = kStaticColours[i];
      table.colours[256 - kStatic + i] = kStaticColours[kStatic + i];
      used[i] = used[256 - kStatic + i] = true;
    }
    table.count = 256;
    publish();
    foreground = nullptr;
  }
  void publish() {
    table.update();
    for (int i = 0; i < 256; ++i) {
      uint32_t c = table.colours[i];
      entries[i] = PALETTEENTRY{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
    }
  }
};

SystemPalette& System() {
  static SystemPalette* palette = new SystemPalette;
  return *palette;
}

uint32_t EntryColour(const PALETTEENTRY& e) { return uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue; }

int ExactMatch(const SystemPalette& s, uint32_t colour) {
  for (int i = 0; i < 256; ++i)
    if (s.used[i] && s.table.colours[i] == colour) return i;
  return -1;
}

int FreeEntry(const SystemPalette& s) {
  for (int i = kStatic; i < 256 - kStatic; ++i)
    if (!s.used[i]) return i;
  return -1;
}

// Places one logical entry; returns true when it took a system entry.
bool Place(SystemPalette& s, const PALETTEENTRY& e) {
  uint32_t colour = EntryColour(e);
  if (e.peFlags & PC_EXPLICIT) return false;
  if (!(e.peFlags & (PC_NOCOLLAPSE | PC_RESERVED)) && ExactMatch(s, colour) >= 0) return false;
  int slot = FreeEntry(s);
  if (slot < 0) return false;
  s.used[slot] = true;
  s.table.colours[slot] = colour;
  return true;
}

}  // namespace

const ColourTable& SystemColourTable() { return System().table; }

const PALETTEENTRY* SystemPaletteEntries() { return System().entries; }

void GdiResetSystemPalette() { System().reset(); }

int PaletteObject::describe(int size, void* buffer) const {
  if (!buffer) return int(sizeof(WORD));
  if (size < int(sizeof(WORD))) return 0;
  WORD count = WORD(entries.size());
  std::memcpy(buffer, &count, sizeof count);
  return int(sizeof(WORD));
}

std::unique_ptr<GdiObject> MakeDefaultPalette() {
  auto palette = std::unique_ptr<PaletteObject>(new (std::nothrow) PaletteObject);
  if (!palette) return nullptr;
  for (uint32_t c : kStaticColours) palette->entries.push_back(PALETTEENTRY{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
  return palette;
}

UINT PaletteRealise(HPALETTE handle, Realisation how) {
  PaletteObject* palette = GdiGet<PaletteObject>(handle);
  if (!palette) return 0;
  SystemPalette& s = System();
  // The static colours need no entries; the stock palette changes nothing.
  if (palette->stock) return UINT(palette->entries.size());
  uint32_t before[256];
  std::memcpy(before, s.table.colours, sizeof before);
  if (how == Realisation::Foreground) {
    if (s.foreground == handle) return UINT(palette->entries.size());
    for (int i = kStatic; i < 256 - kStatic; ++i) s.used[i] = false, s.table.colours[i] = 0;
    s.foreground = handle;
  }
  for (const PALETTEENTRY& e : palette->entries) Place(s, e);
  if (std::memcmp(before, s.table.colours, sizeof before) != 0) {
    s.publish();
    ScreenSystemPaletteChanged();
  }
  return UINT(palette->entries.size());
}

}  // namespace vorlix

using namespace vorlix;

HPALETTE CreatePalette(const LOGPALETTE* logical) {
  if (!logical || logical->palVersion != 0x300 || logical->palNumEntries == 0) return nullptr;
  auto palette = std::unique_ptr<PaletteObject>(new (std::nothrow) PaletteObject);
  if (!palette) return nullptr;
  palette->entries.assign(logical->palPalEntry, logical->palPalEntry + logical->palNumEntries);
  return static_cast<HPALETTE>(GdiAdd(std::move(palette)));
}

UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* entries) {
  PaletteObject* palette = GdiGet<PaletteObject>(handle);
  if (!palette) return 0;
  UINT total = UINT(palette->entries.size());
  if (!entries) return total;
  if (start >= total) return 0;
  count = std::min(count, total - start);
  std::memcpy(entries, palette->entries.data() + start, count * sizeof(PALETTEENTRY));
  return count;
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
  // A true-colour device has no system palette: nothing is read.
  DeviceContext* context = DcGet(dc);
  if (!context || !context->paletteDevice) return 0;
  if (!entries) return 256;
  if (start >= 256) return 0;
  count = std::min(count, 256u - start);
  std::memcpy(entries, SystemPaletteEntries() + start, count * sizeof(PALETTEENTRY));
  return count;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  DeviceContext* context = DcGet(dc);
  if (!context || !GdiGet<PaletteObject>(palette)) return nullptr;
  HPALETTE previous = static_cast<HPALETTE>(DcCurrent(*context, GdiType::Palette));
  context->palette = palette;
  context->paletteForcedBackground = forceBackground != FALSE;
  // The active window's palette is realised in the foreground as soon as it
  // is chosen, so its colours show exactly whether or not the program
  // realises it itself.
  if (!forceBackground && DcIsForeground(*context)) PaletteRealise(palette, Realisation::Foreground);
  return previous;
}

UINT RealizePalette(HDC dc) {
  DeviceContext* context = DcGet(dc);
  if (!context) return GDI_ERROR;
  if (!context->paletteDevice) return 0;
  HPALETTE palette = static_cast<HPALETTE>(DcCurrent(*context, GdiType::Palette));
  bool foreground = !context->paletteForcedBackground && DcIsForeground(*context);
  return PaletteRealise(palette, foreground ? Realisation::Foreground : Realisation::Background);
}
