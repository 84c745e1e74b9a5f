// Form descriptions: the binary form in which a form and its components are stored with their
// published and binary properties, and compiled into the programs as resources.
//
// Layout (integers little-endian):
//   header, 16 bytes:
//     0  4  signature "IKFD" (49 4B 46 44)
//     4  2  version, 1
//     6  2  reserved, 0
//     8  4  B: length of the body that follows
//    12  4  Adler-32 of the body (RFC 1950), so that damage is told from a foreign file
//   body: exactly one object, the form (B bytes, nothing after it)
//   object:
//     str  class name (1 to 255 bytes)
//     str  component name (0 to 255 bytes; the form's own name may be empty)
//     u32  property count, then the properties in the order the writer met them:
//          published properties in table order, then the declared binary properties
//     u32  child count, then the owned components as objects, in creation order
//   property:
//     str  name (1 to 255 bytes)
//     u8   kind: 1 string (str), 2 integer (i64), 3 Boolean (u8 0 or 1),
//               4 enumeration (str: the value's name), 5 binary (u32 length + bytes)
//   str: u32 length + UTF-8 bytes
// Reading checks every length against what is left before using it; a damaged, truncated or
// foreign description raises EFormDescriptionError and never reads out of bounds. Objects
// nest at most 32 deep.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Components.h"
#include "base/Exceptions.h"
#include "base/Streams.h"

// "Invalid form description: <what>"
class EFormDescriptionError : public EReadError {
public:
  explicit EFormDescriptionError(const std::string& what);
};

constexpr char kFormSignature[4] = {'I', 'K', 'F', 'D'};
constexpr uint16_t kFormVersion = 1;
constexpr size_t kFormHeaderSize = 16;

// Writes root and every component it owns (recursively) as one description. Exceptions of a
// component's binary writer pass on unchanged; nothing is written to dest then.
std::vector<uint8_t> SaveComponentDescription(TComponent& root);
void WriteComponentDescription(TStream& dest, TComponent& root);
void SaveComponentDescriptionToFile(const std::string& path, TComponent& root);

// Reads a description into root. The description's form class must be root's ClassName().
// Each child object is looked up by name among its owner's components and created through the
// class registry when missing; its properties are then set in stored order (a binary
// property's reader sees exactly its bytes). Loaded() is called on every component read,
// once all is read. Errors of the description raise EFormDescriptionError; exceptions of a
// component's setter or binary reader pass on unchanged. Components created before an error
// stay owned (and so are destroyed) by their owners.
void ReadComponentDescription(const uint8_t* data, size_t size, TComponent& root);
void ReadComponentDescription(TStream& source, TComponent& root);  // from the position to the end
void LoadComponentDescriptionFromFile(const std::string& path, TComponent& root);

// Adler-32 (RFC 1950) of a byte range, continuing from adler (start with 1).
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);
