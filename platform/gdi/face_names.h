// Which face a logical font's name stands for: the face-name table of the
// common Windows names, substitutes of the same kind, and the built-in face
// a name takes where fontconfig has no say (a machine without it, a web
// page). Names are compared in lower case.
#pragma once

#include <string>

#include "gdi/embedded_fonts.h"
#include "win32/gdi.h"

namespace vorlix {

std::string FaceNameLower(const char* name);
// Families of the same kind as `name` (lower case), best first, ending in a
// generic fontconfig name and a null.
const char* const* FaceSubstitutes(const std::string& name, BYTE pitchAndFamily);
// True when `name` (lower case) is one of the table's Windows names.
bool FaceNameInTable(const std::string& name);
// The built-in face for `name` (lower case) in the style asked for: its own
// family's, else a substitute's; with `tableOnly`, only for names the table
// holds. Null when none is built in.
const EmbeddedFace* BuiltInFaceForName(const std::string& name, BYTE pitchAndFamily, bool bold, bool italic,
                                       bool tableOnly);
// The built-in face `logical` takes where fontconfig has no say: the face a
// show's page carries for its captions. Null when nothing built in answers.
const EmbeddedFace* BuiltInFaceFor(const LOGFONTA& logical);

}  // namespace vorlix
