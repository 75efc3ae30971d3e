// The Win32 ports: CStdioFile's own open with the program's flags, the file's size so a small
// file comes in one read, MultiByteToWideChar with and without MB_ERR_INVALID_CHARS.
#include "check/win/WindowsCheckPorts.h"

#include <climits>

#include "base/win/Win32Resources.h"
#include "check/Unicode.h"
#include "command/win/StdioCommandFile.h"
#include "framework/win/StdioFile.h"

namespace check {

namespace {

// The reading half of the file, owning its handle.
class OwnedHandleSource : public ByteSource {
 public:
  explicit OwnedHandleSource(win::UniqueHandle handle)
      : m_handle(std::move(handle)), m_source(m_handle.Get()) {}
  size_t Read(char* buffer, size_t capacity) override { return m_source.Read(buffer, capacity); }

 private:
  win::UniqueHandle m_handle;
  HandleByteSource m_source;
};

std::u16string Convert(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::u16string text(static_cast<size_t>(length), u'\0');
  if (length > 0) {
    MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(&text[0]),
                        length);
  }
  return text;
}

class MultiByteConverter : public CodePageConverter {
 public:
  explicit MultiByteConverter(uint32_t codePage) : m_codePage(codePage) {}

  uint32_t CodePage() const override { return m_codePage; }
  std::u16string ToUtf16(std::string_view bytes) const override {
    return Convert(m_codePage, bytes);
  }
  bool IsLeadByte(unsigned char byte) const override {
    return IsDBCSLeadByteEx(m_codePage, byte) != FALSE;
  }
  bool MapsCharacter(std::string_view character) const override {
    return MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, character.data(),
                               static_cast<int>(character.size()), nullptr, 0) != 0;
  }

 private:
  uint32_t m_codePage;
};

}  // namespace

OpenedCommandFile WindowsCommandFiles::Open(const std::string& path) {
  CFileException error;
  win::UniqueHandle handle = CStdioFile::OpenHandle(path.c_str(), kCommandFileOpenFlags, &error);
  if (!handle) throw error;
  OpenedCommandFile opened;
  LARGE_INTEGER size;
  if (GetFileType(handle.Get()) == FILE_TYPE_DISK && GetFileSizeEx(handle.Get(), &size)) {
    opened.size = static_cast<uint64_t>(size.QuadPart);
  }
  opened.bytes = std::make_unique<OwnedHandleSource>(std::move(handle));
  return opened;
}

std::unique_ptr<CodePageConverter> MultiByteCodePages::Open(uint32_t codePage) const {
  if (!IsAnsiCodePage(codePage) || !IsValidCodePage(codePage)) return nullptr;
  return std::make_unique<MultiByteConverter>(codePage);
}

std::string AnsiSystemText::ToUtf8(std::string_view text) const {
  return Utf8FromUtf16(Convert(CP_ACP, text));
}

void StandardHandles::Write(DWORD which, std::string_view text) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::u16string wide = Utf16FromUtf8Replacing(text);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  for (size_t done = 0; done < text.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, INT_MAX));
    DWORD written = 0;
    if (!WriteFile(handle, text.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

}  // namespace check
