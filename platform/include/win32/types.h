// Basic Win32 types, handles and records shared by every group of services.
// Values and layouts follow the documented Win32 ones where callers see them.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Fixed at 32 bits because long has 64 on 64-bit Linux, which would break record layouts such as
// the 40-byte BITMAPINFOHEADER.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef wchar_t WCHAR;
typedef uint16_t ATOM;
typedef uintptr_t WPARAM;
// As wide as a pointer, so a message can carry the address of a record; passing it through a LONG
// would cut off the upper half on a 64-bit system.
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t DWORD_PTR;
typedef DWORD COLORREF;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Distinct handle types, so that a brush cannot be passed where a window goes.
#define VORLIX_DECLARE_HANDLE(name) typedef struct name##__* name
VORLIX_DECLARE_HANDLE(HWND);
VORLIX_DECLARE_HANDLE(HINSTANCE);
VORLIX_DECLARE_HANDLE(HDC);
VORLIX_DECLARE_HANDLE(HBITMAP);
VORLIX_DECLARE_HANDLE(HBRUSH);
VORLIX_DECLARE_HANDLE(HFONT);
VORLIX_DECLARE_HANDLE(HPALETTE);
VORLIX_DECLARE_HANDLE(HPEN);
VORLIX_DECLARE_HANDLE(HRGN);
VORLIX_DECLARE_HANDLE(HICON);
VORLIX_DECLARE_HANDLE(HCURSOR_);
VORLIX_DECLARE_HANDLE(HMENU);
#undef VORLIX_DECLARE_HANDLE
// Cursors and icons share one type, so the compiler does not catch one passed for the other,
// unlike the other handle pairs.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HANDLE;
typedef void* HGDIOBJ;

typedef intptr_t (*FARPROC)();

typedef struct tagPOINT { LONG x; LONG y; } POINT, *LPPOINT;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE, *LPSIZE;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *LPRECT;
typedef const RECT* LPCRECT;

#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
// The step through DWORD stops sign extension: a high word of 0x8000 gives 0x80000000 in a 64-bit
// WPARAM, not 0xFFFFFFFF80000000.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// The cast to short keeps coordinates left of or above the origin negative: a low word of 0xFFFF
// gives -1, where plain LOWORD would give 65535.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))

// Red lies in the lowest byte, so RGB(0x12, 0x34, 0x56) is 0x00563412. RGBQUAD stores blue first,
// so the two cannot be copied onto each other.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) (LOBYTE(c))
#define GetGValue(c) (LOBYTE(((WORD)(c)) >> 8))
#define GetBValue(c) (LOBYTE((c) >> 16))
// The top byte tells how to read the rest: 1 marks a palette index and 2 a colour to match in the
// palette, so PALETTEINDEX(5) is 0x01000005.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

#define MAX_PATH 260
