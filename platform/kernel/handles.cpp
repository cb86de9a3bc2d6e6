// The shared handle counter and CloseHandle, which serves every kind.
#include "kernel/handles.h"

#include <atomic>

namespace {

// Multiples of 4, as Win32's are, starting above the small values that are
// sometimes mistaken for handles.
std::atomic<uintptr_t> g_nextHandle{0x1000};

}  // namespace

namespace vorlix {

HANDLE NewKernelHandle() { return reinterpret_cast<HANDLE>(g_nextHandle.fetch_add(4)); }

}  // namespace vorlix

BOOL CloseHandle(HANDLE handle) {
  using vorlix::HandleClose;
  HandleClose result = vorlix::CloseThreadHandle(handle);
  if (result == HandleClose::notMine) result = vorlix::CloseFileHandle(handle);
  if (result == HandleClose::closed) return TRUE;
  if (result == HandleClose::notMine) SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}
