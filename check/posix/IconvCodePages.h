// The native converter: the C library's iconv, with the bytes it rejects given the values
// Windows' tables give them, so that it agrees with MultiByteToWideChar.
#pragma once

#include "check/CodePage.h"

namespace check {

class IconvCodePages : public CodePages {
 public:
  // nullptr for a code page that is not an ANSI code page or that iconv does not have.
  std::unique_ptr<CodePageConverter> Open(uint32_t codePage) const override;
};

}  // namespace check
