// SimControl.dll: a simulated NetMeeting control component, an in-process COM server whose
// results come from a script file and whose every call on the interface is appended to a log.
// Its identifiers and slot layout are its own, written from the component's documentation and
// not taken from the program's contract, so that a wrong one on either side shows.

// Also brings in the COM and automation declarations (ole2.h).
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/TextEscapes.h"
#include "base/TextRules.h"
#include "base/win/Win32Resources.h"
#include "contract/NetMeetingControl.h"
#include "contract/win/SystemGuid.h"
#include "tools/simcomponent/CallLog.h"
#include "tools/simcomponent/Probe.h"

// Exported through SimControl.def; not every toolchain's headers declare the registration pair.
STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();

namespace {

// The control component's class.
constexpr GUID kClsidNetMeetingControl = {
    0x7B956261, 0xC955, 0x11D0, {0x92, 0x25, 0x00, 0x60, 0x97, 0x49, 0x86, 0x25}};
// Its one interface, INetMeetingControl.
constexpr GUID kIidNetMeetingControl = {
    0x7B95625E, 0xC955, 0x11D0, {0x92, 0x25, 0x00, 0x60, 0x97, 0x49, 0x86, 0x25}};

// A result code: 0 alone is success. An out-flag: nonzero means yes.
using Result = int32_t;
using Flag = int32_t;

// INetMeetingControl's thirteen slots in the component's order: the three of IUnknown, four
// unused, UpdateConfiguration (7), CheckConfiguration (8), one unused, IsInstalled (10),
// Start (11) and Stop (12). The strings are BSTRs owned by the caller.
struct INetMeetingControl : IUnknown {
  virtual Result STDMETHODCALLTYPE Unused3() = 0;
  virtual Result STDMETHODCALLTYPE Unused4() = 0;
  virtual Result STDMETHODCALLTYPE Unused5() = 0;
  virtual Result STDMETHODCALLTYPE Unused6() = 0;
  virtual Result STDMETHODCALLTYPE UpdateConfiguration(BSTR p1, BSTR p2, BSTR p3, BSTR p4,
                                                       BSTR p5) = 0;
  virtual Result STDMETHODCALLTYPE CheckConfiguration(BSTR p1, BSTR p2, BSTR p3, BSTR p4, BSTR p5,
                                                      Flag* matches) = 0;
  virtual Result STDMETHODCALLTYPE Unused9() = 0;
  virtual Result STDMETHODCALLTYPE IsInstalled(Flag* installed) = 0;
  virtual Result STDMETHODCALLTYPE Start(Flag* started) = 0;
  virtual Result STDMETHODCALLTYPE Stop() = 0;

 protected:
  ~INetMeetingControl() = default;
};

constexpr wchar_t kFriendlyName[] = L"Sarnivox simulated NetMeeting control";
using simcomponent::CallLog;
using simcomponent::EnvironmentValue;

constexpr wchar_t kScriptVariable[] = L"SARNIVOX_SIM_SCRIPT";
constexpr wchar_t kLogVariable[] = L"SARNIVOX_SIM_LOG";
constexpr wchar_t kProbeVariable[] = L"SARNIVOX_SIM_PROBE";

// Live objects, factory references and server locks: the DLL may unload only at zero.
LONG g_moduleRefs = 0;

std::string HexResult(Result result) { return text::LowerHex(static_cast<uint32_t>(result)); }

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper case, as the registry spells a class.
std::wstring GuidText(const GUID& guid) {
  wchar_t text[40] = {};
  const int length = StringFromGUID2(guid, text, 40);
  return std::wstring(text, length > 0 ? static_cast<size_t>(length - 1) : 0);
}

std::string Narrow(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

// Length from the BSTR's prefix, so embedded NULs are shown rather than ending the string.
std::string BstrText(BSTR text) {
  if (text == nullptr) return "null";
  const UINT length = SysStringLen(text);
  return std::to_string(length) + ":\"" +
         text::EscapedAscii(std::u16string_view(reinterpret_cast<const char16_t*>(text), length)) +
         "\"";
}

enum class Operation {
  kCreate,
  kIsInstalled,
  kCheckConfiguration,
  kUpdateConfiguration,
  kStart,
  kStop
};

struct OperationName {
  const char* name;
  Operation operation;
  bool hasFlag;
};

constexpr OperationName kOperations[] = {
    {"Create", Operation::kCreate, false},
    {"IsInstalled", Operation::kIsInstalled, true},
    {"CheckConfiguration", Operation::kCheckConfiguration, true},
    {"UpdateConfiguration", Operation::kUpdateConfiguration, false},
    {"Start", Operation::kStart, true},
    {"Stop", Operation::kStop, false},
};
constexpr size_t kOperationCount = sizeof kOperations / sizeof kOperations[0];

bool HasFlag(Operation operation) {
  for (const OperationName& entry : kOperations)
    if (entry.operation == operation) return entry.hasFlag;
  return false;
}

struct Behaviour {
  uint32_t result = 0;
  bool flagGiven = false;
  uint32_t flag = 1;
};

// Whole token as strtoul base 0 reads it, within 32 bits.
bool ParseNumber(const std::string& token, uint32_t* value) {
  errno = 0;
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(token.c_str(), &end, 0);
  if (end == token.c_str() || *end != '\0' || errno == ERANGE || parsed > 0xFFFFFFFFul)
    return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

class Script {
 public:
  static Script FromEnvironment() {
    Script script;
    const std::wstring path = EnvironmentValue(kScriptVariable);
    if (!path.empty()) script.Parse(ReadWholeFile(path));
    return script;
  }

  const Behaviour& For(Operation operation) const {
    return m_behaviours[static_cast<size_t>(operation)];
  }
  const std::optional<RECT>& WorkArea() const { return m_workArea; }
  const std::vector<std::string>& Errors() const { return m_errors; }

 private:
  // An unreadable file reads as empty, which leaves every operation succeeding.
  static std::string ReadWholeFile(const std::wstring& path) {
    const win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string text;
    if (!file) return text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
      text.append(buffer, got);
    return text;
  }

  void Parse(const std::string& text) {
    // Editors on Windows may save a UTF-8 byte order mark; it is not part of the first line.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (int lineNumber = 1; start < text.size(); ++lineNumber) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!ParseLine(line))
        m_errors.push_back("script-error " + std::to_string(lineNumber) + " " + line);
      start = end + 1;
    }
  }

  bool ParseLine(const std::string& line) {
    std::vector<std::string> tokens;
    const std::string content = line.substr(0, line.find('#'));
    size_t position = 0;
    for (;;) {
      position = content.find_first_not_of(" \t", position);
      if (position == std::string::npos) break;
      const size_t end = content.find_first_of(" \t", position);
      tokens.push_back(content.substr(position, end - position));
      position = end;
    }
    if (tokens.empty()) return true;
    if (tokens[0] == "WorkArea") return ParseWorkArea(tokens);
    if (tokens.size() < 2 || tokens.size() > 3) return false;
    for (const OperationName& entry : kOperations) {
      if (tokens[0] != entry.name) continue;
      Behaviour behaviour;
      if (!ParseNumber(tokens[1], &behaviour.result)) return false;
      if (tokens.size() == 3) {
        // A flag on an operation without one is a mistake the tester should hear about.
        if (!entry.hasFlag || !ParseNumber(tokens[2], &behaviour.flag)) return false;
        behaviour.flagGiven = true;
      }
      m_behaviours[static_cast<size_t>(entry.operation)] = behaviour;
      return true;
    }
    return false;
  }

  // WorkArea left top right bottom, in screen pixels.
  bool ParseWorkArea(const std::vector<std::string>& tokens) {
    if (tokens.size() != 5) return false;
    long edges[4];
    for (size_t i = 0; i < 4; ++i) {
      errno = 0;
      char* end = nullptr;
      edges[i] = std::strtol(tokens[i + 1].c_str(), &end, 10);
      if (end == tokens[i + 1].c_str() || *end != '\0' || errno == ERANGE) return false;
    }
    m_workArea = RECT{edges[0], edges[1], edges[2], edges[3]};
    return true;
  }

  Behaviour m_behaviours[kOperationCount];
  std::optional<RECT> m_workArea;
  std::vector<std::string> m_errors;
};

class SimulatedControl final : public INetMeetingControl {
 public:
  SimulatedControl(Script script, CallLog log)
      : m_script(std::move(script)), m_log(std::move(log)) {
    InterlockedIncrement(&g_moduleRefs);
  }

  // Once the Create line is logged, since both log what they do: the work area the script
  // gives, and the probe when one is asked for.
  void SetUpTheProcess() {
    if (m_script.WorkArea()) {
      m_workArea = std::make_unique<simcomponent::WorkAreaOverride>(m_log, *m_script.WorkArea());
    }
    const std::wstring probed = EnvironmentValue(kProbeVariable);
    if (!probed.empty()) m_probe = std::make_unique<simcomponent::Probe>(m_log, probed);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    HRESULT result = E_NOINTERFACE;
    if (object == nullptr) {
      result = E_POINTER;
    } else if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIidNetMeetingControl)) {
      InterlockedIncrement(&m_refs);
      *object = static_cast<INetMeetingControl*>(this);
      result = S_OK;
    } else {
      *object = nullptr;
    }
    m_log.Write("QueryInterface " + Narrow(GuidText(iid)) + " -> " + HexResult(result));
    return result;
  }

  ULONG STDMETHODCALLTYPE AddRef() override {
    const auto refs = static_cast<ULONG>(InterlockedIncrement(&m_refs));
    m_log.Write("AddRef refs=" + std::to_string(refs));
    return refs;
  }

  ULONG STDMETHODCALLTYPE Release() override {
    const auto refs = static_cast<ULONG>(InterlockedDecrement(&m_refs));
    m_log.Write("Release refs=" + std::to_string(refs));
    if (refs == 0) delete this;
    return refs;
  }

  Result STDMETHODCALLTYPE Unused3() override { return Unused("Unused3"); }
  Result STDMETHODCALLTYPE Unused4() override { return Unused("Unused4"); }
  Result STDMETHODCALLTYPE Unused5() override { return Unused("Unused5"); }
  Result STDMETHODCALLTYPE Unused6() override { return Unused("Unused6"); }
  Result STDMETHODCALLTYPE Unused9() override { return Unused("Unused9"); }

  Result STDMETHODCALLTYPE UpdateConfiguration(BSTR p1, BSTR p2, BSTR p3, BSTR p4,
                                               BSTR p5) override {
    return Answer(Operation::kUpdateConfiguration,
                  "UpdateConfiguration" + Arguments(p1, p2, p3, p4, p5), nullptr);
  }

  Result STDMETHODCALLTYPE CheckConfiguration(BSTR p1, BSTR p2, BSTR p3, BSTR p4, BSTR p5,
                                              Flag* matches) override {
    return Answer(Operation::kCheckConfiguration,
                  "CheckConfiguration" + Arguments(p1, p2, p3, p4, p5), matches);
  }

  Result STDMETHODCALLTYPE IsInstalled(Flag* installed) override {
    return Answer(Operation::kIsInstalled, "IsInstalled", installed);
  }

  Result STDMETHODCALLTYPE Start(Flag* started) override {
    return Answer(Operation::kStart, "Start", started);
  }

  Result STDMETHODCALLTYPE Stop() override { return Answer(Operation::kStop, "Stop", nullptr); }

 private:
  ~SimulatedControl() { InterlockedDecrement(&g_moduleRefs); }

  static std::string Arguments(BSTR p1, BSTR p2, BSTR p3, BSTR p4, BSTR p5) {
    std::string text;
    for (BSTR argument : {p1, p2, p3, p4, p5}) text += " " + BstrText(argument);
    return text;
  }

  Result Unused(const char* name) {
    m_log.Write(std::string(name) + " -> " + HexResult(E_NOTIMPL));
    return E_NOTIMPL;
  }

  // flagOut is null for operations without an out-flag.
  Result Answer(Operation operation, std::string line, Flag* flagOut) {
    // The program's first call comes once its command file is open.
    if (m_probe) m_probe->LookAtTheFile();
    const Behaviour& behaviour = m_script.For(operation);
    auto result = static_cast<Result>(behaviour.result);
    bool writeFlag = HasFlag(operation) && (behaviour.result == 0 || behaviour.flagGiven);
    if (writeFlag && flagOut == nullptr) {
      result = E_POINTER;
      writeFlag = false;
    }
    line += " -> " + HexResult(result);
    if (writeFlag) {
      *flagOut = static_cast<Flag>(behaviour.flag);
      line += " flag=" + std::to_string(*flagOut);
    }
    m_log.Write(line);
    return result;
  }

  LONG m_refs = 1;
  Script m_script;
  CallLog m_log;
  std::unique_ptr<simcomponent::WorkAreaOverride> m_workArea;
  std::unique_ptr<simcomponent::Probe> m_probe;  // after the work area: it goes first
};

class ClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  // A single static factory: its references only keep the DLL loaded.
  ULONG STDMETHODCALLTYPE AddRef() override {
    InterlockedIncrement(&g_moduleRefs);
    return 2;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    InterlockedDecrement(&g_moduleRefs);
    return 1;
  }

  // The object starts with the caller's one reference, taken here directly rather than
  // through the logged AddRef/QueryInterface, so only the client's own calls are logged.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    Script script = Script::FromEnvironment();
    CallLog log(EnvironmentValue(kLogVariable));
    for (const std::string& error : script.Errors()) log.Write(error);
    auto result = static_cast<HRESULT>(script.For(Operation::kCreate).result);
    if (result == S_OK && outer != nullptr) result = CLASS_E_NOAGGREGATION;
    if (result == S_OK && !IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kIidNetMeetingControl))
      result = E_NOINTERFACE;
    SimulatedControl* control = nullptr;
    if (result == S_OK) {
      control = new (std::nothrow) SimulatedControl(std::move(script), log);
      if (control == nullptr) result = E_OUTOFMEMORY;
    }
    // The process's error mode, as the component inherits it: its own file and drive access must
    // fail with a code, never with a system box (SEM_FAILCRITICALERRORS, SEM_NOOPENFILEERRORBOX).
    log.Write("Create -> " + HexResult(result) + " errormode=" + text::LowerHex(GetErrorMode()));
    if (control != nullptr) {
      control->SetUpTheProcess();
      *object = static_cast<INetMeetingControl*>(control);
    }
    return result;
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      InterlockedIncrement(&g_moduleRefs);
    else
      InterlockedDecrement(&g_moduleRefs);
    return S_OK;
  }
};

ClassFactory g_factory;

// Per user: HKCU\Software\Classes\CLSID\{...}, the class spelled from its own GUID.
std::wstring ClassKey() {
  return L"Software\\Classes\\CLSID\\" + GuidText(kClsidNetMeetingControl);
}

LSTATUS CreateKey(HKEY parent, const std::wstring& subKey, win::UniqueRegistryKey& key) {
  HKEY created = nullptr;
  const LSTATUS status =
      RegCreateKeyExW(parent, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &created, nullptr);
  key.Reset(status == ERROR_SUCCESS ? created : nullptr);
  return status;
}

LSTATUS SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// The full path of this DLL, whatever process loaded it.
bool OwnPath(std::wstring* path) {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&g_moduleRefs), &self))
    return false;
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(self, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return false;
    if (length < buffer.size()) {
      buffer.resize(length);
      *path = buffer;
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, kClsidNetMeetingControl)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() {
  return InterlockedCompareExchange(&g_moduleRefs, 0, 0) == 0 ? S_OK : S_FALSE;
}

// Per user, so registering needs no administrator.
STDAPI DllRegisterServer() {
  std::wstring path;
  if (!OwnPath(&path)) return HRESULT_FROM_WIN32(GetLastError());
  win::UniqueRegistryKey classKey;
  LSTATUS status = CreateKey(HKEY_CURRENT_USER, ClassKey(), classKey);
  if (status == ERROR_SUCCESS) status = SetString(classKey.Get(), nullptr, kFriendlyName);
  win::UniqueRegistryKey serverKey;
  if (status == ERROR_SUCCESS) status = CreateKey(classKey.Get(), L"InprocServer32", serverKey);
  if (status == ERROR_SUCCESS) status = SetString(serverKey.Get(), nullptr, path);
  if (status == ERROR_SUCCESS) status = SetString(serverKey.Get(), L"ThreadingModel", L"Apartment");
  return HRESULT_FROM_WIN32(status);
}

STDAPI DllUnregisterServer() {
  const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, ClassKey().c_str());
  // Already gone is what unregistering wants.
  return status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}
