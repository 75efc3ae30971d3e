// The driver's own copy of the start prompt's dialog template (template 102 of ui/Sarnivox.rc),
// kept as data here so that the size the tests expect never comes from the program's code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace uidriver {

struct DialogFont {
  std::wstring face;
  uint16_t points;
};

// The font the template asks for.
const DialogFont& PromptTemplateFont();

// An extended dialog template with the start prompt's styles, size and font block, in `font`.
// It has no controls and is not visible: the outer size depends on the header alone, and a
// shown window of the driver would take the activation from the program's dialog.
std::vector<uint8_t> PromptTemplate(const DialogFont& font);

}  // namespace uidriver
