// What the prefix's fonts make of face names, and the sizes the program's dialog template takes
// in its own font and in the system font, built here from the program file itself.
#pragma once

#include <optional>
#include <string>

#include "tools/uidriver/Report.h"

namespace uidriver {

// `faces`: the face GetTextFace reports for each face asked for, and whether double-byte
// support is on. A prefix without Wine's own fonts answers with a fallback face.
Record FacesRecord();

// `template`: the outer size of dialogs created here from template `templateId` of `exe`, as it
// stands and with the system font in place of its own; nothing when the template is not there.
std::optional<Record> TemplateSizesRecord(const std::string& exe, int templateId);

}  // namespace uidriver
