// What the run needs from the platform, as small interfaces: COM, wide strings, the prompt and
// the application's main-window reference. Native tests put recording fakes behind them.
#pragma once

#include <memory>
#include <string_view>

#include "contract/NetMeetingControl.h"
#include "base/UniqueResource.h"

class ComRuntime {
 public:
  virtual ~ComRuntime() = default;
  virtual contract::Result Initialize() = 0;
  virtual void Uninitialize() = 0;
  virtual contract::Result CreateComponent(contract::INetMeetingControl** component) = 0;
};

class WideStrings;

// A wide string is given back to the port that made it.
struct WideStringTraits : base::NullIsEmpty<contract::WideString> {
  void Close(contract::WideString value) const;

  WideStrings* strings = nullptr;
};
using OwnedWideString = base::UniqueResource<WideStringTraits>;

// BSTRs converted from the ANSI code page.
class WideStrings {
 public:
  virtual ~WideStrings() = default;
  // Empty when memory is exhausted.
  virtual OwnedWideString Allocate(std::string_view narrow) = 0;
  // Only for OwnedWideString.
  virtual void Free(contract::WideString value) = 0;

 protected:
  // What Allocate hands out: the string, owned and given back here.
  OwnedWideString Own(contract::WideString value) {
    WideStringTraits traits;
    traits.strings = this;
    return OwnedWideString(value, traits);
  }
};

inline void WideStringTraits::Close(contract::WideString value) const { strings->Free(value); }

enum class PromptAnswer {
  Yes,
  No,
  NotShown,  // the dialog could not be created; counts as no
};

class StartPrompt {
 public:
  virtual ~StartPrompt() = default;
  virtual PromptAnswer Ask() = 0;
};

// Creating the prompt also registers it as the application's main window.
class StartPromptFactory {
 public:
  virtual ~StartPromptFactory() = default;
  virtual std::unique_ptr<StartPrompt> Create() = 0;
};

class MainWindowReference {
 public:
  virtual ~MainWindowReference() = default;
  virtual void Clear() = 0;
};
