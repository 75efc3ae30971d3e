// Icon detection: the icon control is copied off the screen and compared with each system icon
// drawn on its background, in buffers whose pixels are read directly.
#include "tools/uidriver/IconDetection.h"

#include <cstdlib>

#include "base/win/Win32Resources.h"
#include "tools/uidriver/WindowInspection.h"

namespace uidriver {
namespace {

// A top-down 32-bit DIB selected into its own memory DC, so pixels can be read directly.
// Members in acquisition order: the bitmap is selected out, then deleted, then the DC.
class PixelBuffer {
 public:
  PixelBuffer(HDC compatible, int width, int height)
      : m_dc(CreateCompatibleDC(compatible)), m_width(width) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap.Reset(CreateDIBSection(m_dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    m_bits = static_cast<const DWORD*>(bits);
    if (m_bitmap && m_dc) m_selection = win::SelectInto(m_dc.Get(), m_bitmap.Get());
  }
  bool Valid() const { return m_bits != nullptr && m_selection; }
  HDC Dc() const { return m_dc.Get(); }
  DWORD Pixel(int x, int y) const { return m_bits[y * m_width + x] & 0x00FFFFFF; }

 private:
  win::UniqueMemoryDc m_dc;
  win::UniqueGdiObject<HBITMAP> m_bitmap;
  win::UniqueSelection m_selection;
  int m_width;
  const DWORD* m_bits = nullptr;
};

struct Candidate {
  const char* name;
  LPCTSTR id;
};

}  // namespace

std::string DetectIcon(HWND box, ULONGLONG deadline) {
  HWND iconControl = nullptr;
  for (HWND child : Children(box)) {
    if (GetParent(child) == box && IsIconStatic(child)) iconControl = child;
  }
  if (!iconControl || !IsWindowVisible(iconControl)) return "none";
  // A box without an icon may keep an empty icon control, even over its text.
  DWORD_PTR icon = 0;
  if (SendMessageTimeoutW(iconControl, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 1000, &icon) && !icon) {
    return "none";
  }
  RECT client{};
  GetClientRect(iconControl, &client);
  POINT origin{0, 0};
  ClientToScreen(iconControl, &origin);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return "none";
  if (width > 256 || height > 256) return "unknown";

  const Candidate candidates[] = {{"information", IDI_INFORMATION},
                                  {"exclamation", IDI_EXCLAMATION},
                                  {"error", IDI_ERROR},
                                  {"question", IDI_QUESTION}};
  const win::UniqueWindowDc screen = win::GetDcOf(nullptr);
  for (;;) {
    PixelBuffer shot(screen.Get(), width, height);
    if (!shot.Valid()) return "unknown";
    BitBlt(shot.Dc(), 0, 0, width, height, screen.Get(), origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const DWORD background = shot.Pixel(0, 0);
    const COLORREF fill =
        RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF);
    const char* best = nullptr;
    double bestScore = 1e9;
    for (const Candidate& candidate : candidates) {
      PixelBuffer drawn(screen.Get(), width, height);
      if (!drawn.Valid()) return "unknown";
      const win::UniqueGdiObject<HBRUSH> brush(CreateSolidBrush(fill));
      RECT all{0, 0, width, height};
      FillRect(drawn.Dc(), &all, brush.Get());
      DrawIconEx(drawn.Dc(), 0, 0, LoadIcon(nullptr, candidate.id), width, height, 0, nullptr,
                 DI_NORMAL);
      GdiFlush();
      double total = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const DWORD a = shot.Pixel(x, y);
          const DWORD b = drawn.Pixel(x, y);
          for (int shift = 0; shift < 24; shift += 8) {
            total += std::abs(static_cast<int>((a >> shift) & 0xFF) -
                              static_cast<int>((b >> shift) & 0xFF));
          }
        }
      }
      const double score = total / (3.0 * width * height);
      if (score < bestScore) {
        bestScore = score;
        best = candidate.name;
      }
    }
    // A few levels per channel absorb anti-aliasing; a wrong icon differs by tens.
    if (best && bestScore < 4.0) return best;
    if (GetTickCount64() >= deadline) return "unknown";
    Sleep(20);  // The box may not be painted yet.
  }
}

}  // namespace uidriver
