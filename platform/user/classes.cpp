// Window classes, registered per module instance. A class keeps copies of
// its names, so callers may pass temporary strings.
#include <strings.h>

#include <algorithm>

#include "user/window_manager.h"

namespace vorlix {

namespace {

constexpr DWORD kErrorClassAlreadyExists = 1410;
constexpr DWORD kErrorClassDoesNotExist = 1411;
constexpr DWORD kErrorInvalidParameter = 87;

// Guards both the class list and the atom counter. FindClassLocked relies on its caller holding it
// and must not lock it again, because std::mutex is not recursive.
std::mutex g_classMutex;
std::vector<std::shared_ptr<WindowClass>> g_classes;
ATOM g_nextAtom = 0xC000;

// Names compare without regard to case, so "Main" and "MAIN" are one class. With anyInstance the
// earliest registered match wins.
std::shared_ptr<WindowClass> FindClassLocked(HINSTANCE instance, const char* name, bool anyInstance) {
  for (auto& c : g_classes)
    if (strcasecmp(c->name.c_str(), name) == 0 && (anyInstance || c->info.hInstance == instance)) return c;
  return nullptr;
}

}  // namespace

// A class of the instance given, or else one of that name from any instance.
std::shared_ptr<WindowClass> FindWindowClass(HINSTANCE instance, const char* name) {
  // A value up to 0xFFFF is an atom carried in the pointer, not an address, and strcasecmp must
  // not read it. Lookup here is by name alone.
  if (!name || reinterpret_cast<uintptr_t>(name) <= 0xFFFF) return nullptr;
  std::lock_guard<std::mutex> lock(g_classMutex);
  auto found = FindClassLocked(instance, name, false);
  return found ? found : FindClassLocked(instance, name, true);
}

}  // namespace vorlix

using namespace vorlix;

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  // The pointer tests come before the read of the name's first character. Extra bytes may run from
  // 0 to 4096 inclusive.
  if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
      reinterpret_cast<uintptr_t>(windowClass->lpszClassName) <= 0xFFFF || !*windowClass->lpszClassName ||
      windowClass->cbWndExtra < 0 || windowClass->cbWndExtra > 4096) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_classMutex);
  // Duplicates are judged per instance, so two modules may each register a class of the same name.
  if (FindClassLocked(windowClass->hInstance, windowClass->lpszClassName, false)) {
    SetLastError(kErrorClassAlreadyExists);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->info = *windowClass;
  c->name = windowClass->lpszClassName;
  if (windowClass->lpszMenuName && reinterpret_cast<uintptr_t>(windowClass->lpszMenuName) > 0xFFFF)
    c->menuName = windowClass->lpszMenuName;
  // The copied structure still points at the caller's strings here. Both names are redirected to
  // the class's own copies, which must not change afterwards or these pointers would dangle. A
  // menu given as a number leaves menuName empty and so becomes null.
  c->info.lpszClassName = c->name.c_str();
  c->info.lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
  g_classes.push_back(c);
  return g_nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  if (!className || reinterpret_cast<uintptr_t>(className) <= 0xFFFF) return FALSE;
  std::lock_guard<std::mutex> lock(g_classMutex);
  auto found = FindClassLocked(instance, className, false);
  if (!found) {
    SetLastError(kErrorClassDoesNotExist);
    return FALSE;
  }
  // Windows of the class keep their copy; new windows no longer find it.
  g_classes.erase(std::remove(g_classes.begin(), g_classes.end(), found), g_classes.end());
  return TRUE;
}

// The lookup has no fallback to other instances, unlike FindWindowClass. The names handed out
// point into the registered class's strings and last only as long as that WindowClass does.
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* windowClass) {
  if (!className || !windowClass || reinterpret_cast<uintptr_t>(className) <= 0xFFFF) return FALSE;
  std::lock_guard<std::mutex> lock(g_classMutex);
  auto found = FindClassLocked(instance, className, false);
  if (!found) {
    SetLastError(kErrorClassDoesNotExist);
    return FALSE;
  }
  *windowClass = found->info;
  return TRUE;
}
