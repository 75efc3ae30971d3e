// The Win32 and COM resources of the program and its tools, each an alias of the one owner.
// Windows only; the close function and the empty value are part of each type.
#pragma once

#include <objbase.h>
#include <windows.h>

#include "base/UniqueResource.h"

namespace win {

// Kernel handles: CreateFile fails with INVALID_HANDLE_VALUE, most other calls with NULL, so
// both mean none.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { CloseHandle(handle); }
};
using UniqueHandle = base::UniqueResource<KernelHandleTraits>;

using UniqueHook = base::UniqueResource<base::ClosedBy<HHOOK, UnhookWindowsHookEx>>;
using UniqueWindow = base::UniqueResource<base::ClosedBy<HWND, DestroyWindow>>;
using UniqueModule = base::UniqueResource<base::ClosedBy<HMODULE, FreeLibrary>>;
using UniqueRegistryKey = base::UniqueResource<base::ClosedBy<HKEY, RegCloseKey>>;
using UniqueMemoryDc = base::UniqueResource<base::ClosedBy<HDC, DeleteDC>>;
template <typename GdiHandle>
using UniqueGdiObject = base::UniqueResource<base::ClosedBy<GdiHandle, DeleteObject>>;

// BeginPaint's context: EndPaint needs the window and the PAINTSTRUCT it filled.
struct PaintTraits : base::NullIsEmpty<HDC> {
  void Close(HDC) const { EndPaint(window, &paint); }

  HWND window = nullptr;
  PAINTSTRUCT paint{};
};
using UniquePaint = base::UniqueResource<PaintTraits>;

inline UniquePaint BeginPaintOn(HWND window) {
  PaintTraits traits;
  traits.window = window;
  const HDC dc = BeginPaint(window, &traits.paint);
  return UniquePaint(dc, traits);
}

// GetDC's context, given back to the window it came from.
struct WindowDcTraits : base::NullIsEmpty<HDC> {
  void Close(HDC dc) const { ReleaseDC(window, dc); }

  HWND window = nullptr;
};
using UniqueWindowDc = base::UniqueResource<WindowDcTraits>;

inline UniqueWindowDc GetDcOf(HWND window) {
  WindowDcTraits traits;
  traits.window = window;
  return UniqueWindowDc(GetDC(window), traits);
}

// An object selected into a context: closing selects back what was there before, so the
// object can be deleted afterwards.
struct SelectionTraits : base::NullIsEmpty<HGDIOBJ> {
  static bool IsValid(HGDIOBJ previous) { return previous != nullptr && previous != HGDI_ERROR; }
  void Close(HGDIOBJ previous) const { SelectObject(dc, previous); }

  HDC dc = nullptr;
};
using UniqueSelection = base::UniqueResource<SelectionTraits>;

inline UniqueSelection SelectInto(HDC dc, HGDIOBJ object) {
  SelectionTraits traits;
  traits.dc = dc;
  return UniqueSelection(SelectObject(dc, object), traits);
}

// A COM apartment entered on this thread; it exists only once entering succeeded.
struct ComApartmentTraits {
  using Handle = bool;
  static Handle Invalid() { return false; }
  static bool IsValid(Handle entered) { return entered; }
  static void Close(Handle) { CoUninitialize(); }
};
using UniqueComApartment = base::UniqueResource<ComApartmentTraits>;

}  // namespace win
