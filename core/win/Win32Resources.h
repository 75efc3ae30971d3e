// The Win32 and COM resources of the program and its tools, each an alias of the one owner.
// Windows only; the close function and the empty value are part of each type.
#pragma once

#include <objbase.h>
#include <windows.h>

#include "core/UniqueResource.h"

namespace win {

// Kernel handles: CreateFile fails with INVALID_HANDLE_VALUE, most other calls with NULL, so
// both mean none.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { CloseHandle(handle); }
};
using UniqueHandle = core::UniqueResource<KernelHandleTraits>;

struct HookTraits {
  using Handle = HHOOK;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr; }
  static void Close(Handle handle) { UnhookWindowsHookEx(handle); }
};
using UniqueHook = core::UniqueResource<HookTraits>;

struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr; }
  static void Close(Handle handle) { RegCloseKey(handle); }
};
using UniqueRegistryKey = core::UniqueResource<RegistryKeyTraits>;

// BeginPaint's context: EndPaint needs the window and the PAINTSTRUCT it filled.
struct PaintTraits {
  using Handle = HDC;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr; }
  void Close(Handle) const { EndPaint(window, &paint); }

  HWND window = nullptr;
  PAINTSTRUCT paint{};
};
using UniquePaint = core::UniqueResource<PaintTraits>;

inline UniquePaint BeginPaintOn(HWND window) {
  PaintTraits traits;
  traits.window = window;
  const HDC dc = BeginPaint(window, &traits.paint);
  return UniquePaint(dc, traits);
}

// GetDC's context, given back to the window it came from.
struct WindowDcTraits {
  using Handle = HDC;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr; }
  void Close(Handle dc) const { ReleaseDC(window, dc); }

  HWND window = nullptr;
};
using UniqueWindowDc = core::UniqueResource<WindowDcTraits>;

inline UniqueWindowDc GetDcOf(HWND window) { return UniqueWindowDc(GetDC(window), {window}); }

struct MemoryDcTraits {
  using Handle = HDC;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr; }
  static void Close(Handle dc) { DeleteDC(dc); }
};
using UniqueMemoryDc = core::UniqueResource<MemoryDcTraits>;

template <typename GdiHandle>
struct GdiObjectTraits {
  using Handle = GdiHandle;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr; }
  static void Close(Handle handle) { DeleteObject(handle); }
};
template <typename GdiHandle>
using UniqueGdiObject = core::UniqueResource<GdiObjectTraits<GdiHandle>>;

// An object selected into a context: closing selects back what was there before, so the
// object can be deleted afterwards.
struct SelectionTraits {
  using Handle = HGDIOBJ;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr && handle != HGDI_ERROR; }
  void Close(Handle previous) const { SelectObject(dc, previous); }

  HDC dc = nullptr;
};
using UniqueSelection = core::UniqueResource<SelectionTraits>;

inline UniqueSelection SelectInto(HDC dc, HGDIOBJ object) {
  return UniqueSelection(SelectObject(dc, object), {dc});
}

// A COM apartment entered on this thread; it exists only once entering succeeded.
struct ComApartmentTraits {
  using Handle = bool;
  static Handle Invalid() { return false; }
  static bool IsValid(Handle entered) { return entered; }
  static void Close(Handle) { CoUninitialize(); }
};
using UniqueComApartment = core::UniqueResource<ComApartmentTraits>;

}  // namespace win
