// SDL keys to Win32 virtual keys. Letters and digits follow the key's meaning
// in the active layout (SDL's keycode, as Win32's VK does), falling back to
// the key's position for layouts whose letters are not ASCII; everything else
// comes from one table. Keys with no VK of ours map to 0 and are dropped.
#include "screen/sdl/sdl_backend.h"
#include "windows.h"

namespace vorlix {

namespace {

struct KeyMapping {
  SDL_Keycode key;
  unsigned virtualKey;
};

// Win32's punctuation keys of a US keyboard (VK_OEM_*), by their values.
constexpr KeyMapping kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},     {SDLK_TAB, VK_TAB},           {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},    {SDLK_ESCAPE, VK_ESCAPE},     {SDLK_SPACE, VK_SPACE},
    {SDLK_PAUSE, VK_PAUSE},        {SDLK_PAGEUP, VK_PRIOR},      {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},            {SDLK_HOME, VK_HOME},         {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},              {SDLK_RIGHT, VK_RIGHT},       {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, VK_INSERT},      {SDLK_DELETE, VK_DELETE},     {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_F1, VK_F1},              {SDLK_F2, VK_F2},             {SDLK_F3, VK_F3},
    {SDLK_F4, VK_F4},              {SDLK_F5, VK_F5},             {SDLK_F6, VK_F6},
    {SDLK_F7, VK_F7},              {SDLK_F8, VK_F8},             {SDLK_F9, VK_F9},
    {SDLK_F10, VK_F10},            {SDLK_F11, VK_F11},           {SDLK_F12, VK_F12},
    {SDLK_LSHIFT, VK_SHIFT},       {SDLK_RSHIFT, VK_SHIFT},      {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},      {SDLK_LALT, VK_MENU},         {SDLK_RALT, VK_MENU},
    {SDLK_CAPSLOCK, VK_CAPITAL},   {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_KP_0, VK_NUMPAD0},       {SDLK_KP_1, VK_NUMPAD0 + 1},  {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},   {SDLK_KP_4, VK_NUMPAD0 + 4},  {SDLK_KP_5, VK_NUMPAD0 + 5},
    {SDLK_KP_6, VK_NUMPAD0 + 6},   {SDLK_KP_7, VK_NUMPAD0 + 7},  {SDLK_KP_8, VK_NUMPAD0 + 8},
    {SDLK_KP_9, VK_NUMPAD0 + 9},   {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},  {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_SEMICOLON, 0xBA},        {SDLK_EQUALS, 0xBB},          {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},            {SDLK_PERIOD, 0xBE},          {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},        {SDLK_LEFTBRACKET, 0xDB},     {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD},     {SDLK_QUOTE, 0xDE},
};

}  // namespace

unsigned VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
  if (key >= SDLK_a && key <= SDLK_z) return unsigned('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return unsigned('0' + (key - SDLK_0));
  for (const KeyMapping& m : kKeys)
    if (m.key == key) return m.virtualKey;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return unsigned('A' + (scancode - SDL_SCANCODE_A));
  // SDL numbers the digit row 1..9 then 0.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return unsigned('1' + (scancode - SDL_SCANCODE_1));
  if (scancode == SDL_SCANCODE_0) return '0';
  return 0;
}

}  // namespace vorlix
