// What the prefix's fonts make of face names, the stock GUI font as Windows describes it, and
// the outer size the start prompt takes in a given font, from the driver's own template.
#pragma once

#include "tools/uidriver/PromptTemplate.h"
#include "tools/uidriver/Report.h"

namespace uidriver {

// `faces`: the face GetTextFace reports for each face asked for, whether double-byte support is
// on, the ANSI code page, and the stock GUI font's face and height with the screen's pixels per
// inch, as they come (no conversion to points here: that rule belongs to the tests).
Record FacesRecord();

// `template`: the outer size of the start prompt made here in `font`; `none` when it cannot
// be made.
Record TemplateRecord(const DialogFont& font);

}  // namespace uidriver
