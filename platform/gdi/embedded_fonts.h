// Caption faces built into the program, so text looks the same on a machine
// with no fonts installed: the families the face-name table substitutes for
// the common Windows names, each in its four styles. Their files are stored
// gzip-compressed and inflated on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlix {

struct EmbeddedFace {
  const char* family;  // as the face names itself, "Liberation Sans"
  bool bold, italic;
  const char* file;    // the font file it was made from, for messages
  const uint8_t* begin;
  const uint8_t* end;  // the compressed bytes
};

// The built-in face of `family` (any case) in the style asked for; null when
// the family is not built in.
const EmbeddedFace* FindEmbeddedFace(const std::string& family, bool bold, bool italic);

// Every built-in face, the table's and the carried ones, in that order.
std::vector<const EmbeddedFace*> AllEmbeddedFaces();

// Adds a face the program is handed when it starts instead of having it
// built in (a web page carries only the faces its show uses): `packed` is
// the gzip-compressed font file. Kept for the life of the process.
void AddCarriedFace(const std::string& family, bool bold, bool italic, const std::string& file,
                    std::vector<uint8_t> packed);

// The face's font file inflated, kept for the life of the process; null when
// it cannot be inflated.
const std::vector<uint8_t>* EmbeddedFaceBytes(const EmbeddedFace& face);

// The table itself, generated when the program is built.
extern const EmbeddedFace kEmbeddedFaces[];
extern const size_t kEmbeddedFaceCount;

}  // namespace vorlix
