// Writing and reading form descriptions (layout in FormDescription.h).
#include "base/FormDescription.h"

#include <cstring>
#include <limits>

#include "base/LittleEndian.h"
#include "base/Paths.h"

EFormDescriptionError::EFormDescriptionError(const std::string& what)
    : EReadError("Invalid form description: " + what) {}

// Keeps two running sums modulo 65521: a is 1 plus every byte so far, and b is the sum of every
// value a has taken. They are packed as b << 16 | a. Starting from 1 gives the standard checksum;
// passing an earlier result continues it over further bytes.
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size) {
  constexpr uint32_t kBase = 65521;
  constexpr size_t kChunk = 5552;  // most bytes before the sums can overflow 32 bits
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (size > 0) {
    size_t n = size < kChunk ? size : kChunk;
    size -= n;
    while (n--) {
      a += *data++;
      b += a;
    }
    // Reducing once per chunk instead of once per byte is what the chunk bound allows; after it
    // both sums are below 65521 again.
    a %= kBase;
    b %= kBase;
  }
  return b << 16 | a;
}

namespace {
constexpr uint8_t kKindBinary = 5;
constexpr size_t kMaxNameLength = 255;
constexpr int kMaxDepth = 32;

// Names a stored kind for error messages. Indexes 1 to 5 follow the kind numbers of the layout; 0
// and anything above 5 give "?".
const char* KindName(uint8_t kind) {
  static const char* const names[] = {"?", "string", "integer", "Boolean", "enumeration", "binary"};
  return kind <= kKindBinary ? names[kind] : "?";
}

// ---- writing ----

class TOut {
public:
  // The description built so far; every helper appends to it in little-endian order.
  std::vector<uint8_t> Bytes;
  void U8(uint8_t v) { Bytes.push_back(v); }
  void U16(uint16_t v) { AppendU16(Bytes, v); }
  void U32(uint32_t v) { AppendU32(Bytes, v); }
  void I64(int64_t v) { AppendU64(Bytes, uint64_t(v)); }
  // Overwrites four bytes already appended, to back-patch a count once it is known; at must leave
  // at least four bytes before the end.
  void PutU32At(size_t at, uint32_t v) { PutU32(Bytes.data() + at, v); }
  void Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    Bytes.insert(Bytes.end(), b, b + n);
  }
  // A length-prefixed string: a u32 byte count, then the bytes with no terminator. A length past
  // 32 bits raises EWriteError instead of being cut short.
  void Str(const std::string& s) {
    if (s.size() > std::numeric_limits<uint32_t>::max()) throw EWriteError(msg::WriteError);
    U32(uint32_t(s.size()));
    Raw(s.data(), s.size());
  }
};

// Collects the declared binary properties of one component into the output.
class TDescriptionWriter : public TFiler {
public:
  TDescriptionWriter(TOut& out, uint32_t& count) : FOut(out), FCount(count) {}
  // Runs the component's writer into a memory stream and emits the result as one kind-5 property.
  // A property without data or without a writer is skipped and not counted. Each property written
  // raises the count shared with WriteObject, so the patched header field includes it.
  void DefineBinaryProperty(const std::string& name, TStreamProc, TStreamProc writeData,
                            bool hasData) override {
    if (!hasData || !writeData) return;
    TMemoryStream data;
    writeData(data);
    const auto& bytes = data.Bytes();
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) throw EWriteError(msg::WriteError);
    FOut.Str(name);
    FOut.U8(kKindBinary);
    FOut.U32(uint32_t(bytes.size()));
    FOut.Raw(bytes.data(), bytes.size());
    ++FCount;
  }

private:
  TOut& FOut;
  uint32_t& FCount;
};

void WriteObject(TOut& out, TComponent& comp) {
  out.Str(comp.ClassName());
  out.Str(comp.GetName());
  // The property count is unknown until the binary properties have been declared, so a zero goes
  // here and is patched after DefineProperties has run.
  size_t countAt = out.Bytes.size();
  out.U32(0);
  uint32_t count = 0;
  TPropList props;
  comp.GetPropertyInfo(props);
  for (const TPropInfo& p : props) {
    // Properties the component reports as not stored are left out entirely, so reading the
    // description later leaves their current values alone.
    if (!p.IsStored(comp)) continue;
    TPropValue v = p.Get(comp);
    out.Str(p.Name);
    out.U8(uint8_t(p.Kind));
    switch (p.Kind) {
      case TPropKind::String: out.Str(v.Str); break;
      case TPropKind::Integer: out.I64(v.Ord); break;
      case TPropKind::Boolean: out.U8(v.Ord ? 1 : 0); break;
      case TPropKind::Enum:
        // An enumeration is stored by its name, not its ordinal, so an ordinal with no entry in
        // EnumNames cannot be written.
        if (v.Ord < 0 || size_t(v.Ord) >= p.EnumNames.size())
          throw EWriteError(Format("Value %d of property %s has no name", {IntToStr(v.Ord), p.Name}));
        out.Str(p.EnumNames[size_t(v.Ord)]);
        break;
    }
    ++count;
  }
  TDescriptionWriter filer(out, count);
  comp.DefineProperties(filer);
  out.PutU32At(countAt, count);
  out.U32(uint32_t(comp.ComponentCount()));
  for (int i = 0; i < comp.ComponentCount(); ++i) WriteObject(out, *comp.GetComponent(i));
}

// ---- reading ----

// A cursor over the description that checks every length before use.
class TIn : public TByteReader {
public:
  using TByteReader::TByteReader;
  int64_t I64() { return int64_t(U64()); }
  // Ordinary strings have no limit beyond the bytes left; Take raises before a length larger than
  // the rest is used.
  std::string Str() {
    uint32_t n = U32();
    const uint8_t* p = Take(n);
    return std::string(reinterpret_cast<const char*>(p), n);
  }
  // Names are capped at 255 bytes, checked before the bytes are taken. The what argument labels
  // the error, for example "class name too long".
  std::string Name(const char* what) {
    uint32_t n = U32();
    if (n > kMaxNameLength) throw EFormDescriptionError(Format("%s too long", {what}));
    const uint8_t* p = Take(n);
    return std::string(reinterpret_cast<const char*>(p), n);
  }

protected:
  // Turns any read past the end into the format's own "truncated" error instead of the generic
  // read error.
  [[noreturn]] void Overrun() const override { throw EFormDescriptionError("truncated"); }
};

// A read-only stream over bytes held elsewhere: what a binary property's reader sees.
class TByteView : public TStream {
public:
  TByteView(const uint8_t* p, size_t n) : FP(p), FSize(int64_t(n)) {}
  // Copies at most what is left from the current position. A count of zero or less, or a position
  // at or past the end, returns 0.
  long Read(void* buffer, long count) override {
    if (count <= 0 || FPos >= FSize) return 0;
    long n = long(std::min<int64_t>(count, FSize - FPos));
    std::memcpy(buffer, FP + FPos, size_t(n));
    FPos += n;
    return n;
  }
  long Write(const void*, long) override { return 0; }
  // A target before the start is ignored and the position stays put. A target beyond the end is
  // accepted, and later reads just return 0.
  int64_t Seek(int64_t offset, int origin) override {
    int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? FPos : FSize;
    int64_t pos = base + offset;
    if (pos >= 0) FPos = pos;
    return FPos;
  }
  int64_t GetSize() override { return FSize; }

private:
  const uint8_t* FP;
  int64_t FSize;
  int64_t FPos = 0;
};

// Finds the reader of one declared binary property.
class TDefinedLookup : public TFiler {
public:
  explicit TDefinedLookup(const std::string& name) : FName(name) {}
  // Only the first declaration whose name matches, ignoring letter case, is kept; later
  // declarations of the same name are ignored.
  void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc,
                            bool) override {
    if (!Found && SameText(name, FName)) {
      Found = true;
      Reader = std::move(readData);
    }
  }
  bool Found = false;
  TStreamProc Reader;

private:
  std::string FName;
};

// An unnamed component is labelled by its class name, so messages read like "TMyForm.Caption" or
// "Button1.Caption".
std::string Dotted(const TComponent& comp, const std::string& prop) {
  return (comp.GetName().empty() ? comp.ClassName() : comp.GetName()) + "." + prop;
}

void ReadProperty(TIn& in, TComponent& comp) {
  std::string name = in.Name("property name");
  if (name.empty()) throw EFormDescriptionError("empty property name");
  uint8_t kind = in.U8();
  // The payload is taken first, so its length is checked against what is left before any lookup.
  // The reader then sees a view of exactly those n bytes, and the cursor has already moved past
  // them whatever the reader leaves unread.
  if (kind == kKindBinary) {
    uint32_t n = in.U32();
    const uint8_t* bytes = in.Take(n);
    TDefinedLookup lookup(name);
    comp.DefineProperties(lookup);
    if (!lookup.Found || !lookup.Reader)
      throw EFormDescriptionError(Format("unknown property %s", {Dotted(comp, name)}));
    TByteView view(bytes, n);
    lookup.Reader(view);
    return;
  }
  // Kinds outside the published range are rejected before any value bytes are read, because the
  // kind decides how many bytes follow.
  if (kind < uint8_t(TPropKind::String) || kind > uint8_t(TPropKind::Enum))
    throw EFormDescriptionError(Format("unknown value kind %d of %s", {IntToStr(kind), Dotted(comp, name)}));
  TPropValue v;
  // The value is decoded before the property is looked up, so the stored kind alone fixes how far
  // the cursor moves.
  switch (TPropKind(kind)) {
    case TPropKind::String: v.Str = in.Str(); break;
    case TPropKind::Integer: v.Ord = in.I64(); break;
    case TPropKind::Boolean: {
      uint8_t b = in.U8();
      if (b > 1) throw EFormDescriptionError(Format("bad Boolean value of %s", {Dotted(comp, name)}));
      v.Ord = b;
      break;
    }
    case TPropKind::Enum: v.Str = in.Name("enumeration value"); break;
  }
  TPropList props;
  comp.GetPropertyInfo(props);
  const TPropInfo* info = nullptr;
  // Every entry is compared, so when several names match ignoring case, the last one wins.
  for (const TPropInfo& p : props)
    if (SameText(p.Name, name)) info = &p;
  if (!info) throw EFormDescriptionError(Format("unknown property %s", {Dotted(comp, name)}));
  // The stored kind must equal the property's own kind. An integer stored for a string property,
  // for example, is rejected rather than converted.
  if (uint8_t(info->Kind) != kind)
    throw EFormDescriptionError(Format("%s is not of the %s kind", {Dotted(comp, name), KindName(kind)}));
  // Enumeration names compare exactly, case included. The name becomes its index (the third name
  // gives Ord 2), and Str is cleared so the setter sees only the ordinal.
  if (info->Kind == TPropKind::Enum) {
    size_t i = 0;
    while (i < info->EnumNames.size() && info->EnumNames[i] != v.Str) ++i;
    if (i == info->EnumNames.size())
      throw EFormDescriptionError(Format("unknown value %s of %s", {v.Str, Dotted(comp, name)}));
    v.Ord = int64_t(i);
    v.Str.clear();
  }
  info->Set(comp, v);
}

void ReadObjectBody(TIn& in, TComponent& comp, std::vector<TComponent*>& loaded, int depth);

void ReadChild(TIn& in, TComponent& owner, std::vector<TComponent*>& loaded, int depth) {
  // The root is at depth 0 and each child level adds one, so objects down to depth 32 are read and
  // a 33rd level raises.
  if (depth > kMaxDepth) throw EFormDescriptionError("components nested too deep");
  std::string className = in.Name("class name");
  std::string name = in.Name("component name");
  if (className.empty() || name.empty()) throw EFormDescriptionError("component without a class or name");
  // A component the owner already holds under that name is reused, and its class name must match
  // exactly. Only a missing one is created through the registry, owned by owner and named before
  // its properties are read.
  TComponent* comp = owner.FindComponent(name);
  if (comp) {
    if (comp->ClassName() != className)
      throw EFormDescriptionError(Format("%s is a %s, not a %s", {name, comp->ClassName(), className}));
  } else {
    TComponentFactory factory = FindComponentClass(className);
    if (!factory) throw EFormDescriptionError(Format("class %s is not registered", {className}));
    comp = factory(&owner);
    comp->SetName(name);
  }
  ReadObjectBody(in, *comp, loaded, depth);
}

void ReadObjectBody(TIn& in, TComponent& comp, std::vector<TComponent*>& loaded, int depth) {
  // Recorded before its properties and children, so loaded lists each parent before its children,
  // in the order they occur.
  loaded.push_back(&comp);
  uint32_t props = in.U32();
  for (uint32_t i = 0; i < props; ++i) ReadProperty(in, comp);
  uint32_t children = in.U32();
  for (uint32_t i = 0; i < children; ++i) ReadChild(in, comp, loaded, depth + 1);
}
}  // namespace

// The body is built first because the header needs its length and checksum. The header holds
// signature, version, a zero reserved field, length and Adler-32: 4+2+2+4+4 = 16 bytes.
std::vector<uint8_t> SaveComponentDescription(TComponent& root) {
  TOut body;
  WriteObject(body, root);
  if (body.Bytes.size() > std::numeric_limits<uint32_t>::max()) throw EWriteError(msg::WriteError);
  TOut out;
  out.Raw(kFormSignature, sizeof kFormSignature);
  out.U16(kFormVersion);
  out.U16(0);
  out.U32(uint32_t(body.Bytes.size()));
  out.U32(Adler32(1, body.Bytes.data(), body.Bytes.size()));
  out.Bytes.insert(out.Bytes.end(), body.Bytes.begin(), body.Bytes.end());
  return std::move(out.Bytes);
}

void WriteComponentDescription(TStream& dest, TComponent& root) {
  // The whole description is built in memory before anything reaches dest, so an exception while
  // building leaves dest untouched.
  std::vector<uint8_t> bytes = SaveComponentDescription(root);
  dest.WriteBuffer(bytes.data(), long(bytes.size()));
}

void SaveComponentDescriptionToFile(const std::string& path, TComponent& root) {
  std::vector<uint8_t> bytes = SaveComponentDescription(root);
  WriteFileBytes(path, bytes);
}

void ReadComponentDescription(const uint8_t* data, size_t size, TComponent& root) {
  // The signature is compared before any field is read, so a short or foreign input fails as "not
  // a form description".
  if (size < sizeof kFormSignature || std::memcmp(data, kFormSignature, sizeof kFormSignature) != 0)
    throw EFormDescriptionError("not a form description");
  TIn header(data, size);
  header.Take(sizeof kFormSignature);
  uint16_t version = header.U16();
  if (version != kFormVersion)
    throw EFormDescriptionError(Format("version %d is not supported", {IntToStr(version)}));
  header.U16();
  uint32_t bodySize = header.U32();
  uint32_t adler = header.U32();
  // The body must fill exactly what follows the header: fewer bytes mean truncation, more mean
  // trailing data.
  if (header.Left() < bodySize) throw EFormDescriptionError("truncated");
  if (header.Left() > bodySize) throw EFormDescriptionError("unexpected bytes after the end");
  // The header reader has consumed exactly 16 bytes at this point, so the body begins at
  // kFormHeaderSize.
  const uint8_t* body = data + kFormHeaderSize;
  // The checksum is verified before parsing, so a damaged body is reported as damage rather than
  // as some structural error.
  if (Adler32(1, body, bodySize) != adler) throw EFormDescriptionError("damaged (checksum mismatch)");

  TIn in(body, bodySize);
  std::string className = in.Name("class name");
  std::string name = in.Name("component name");
  if (className != root.ClassName())
    throw EFormDescriptionError(Format("it describes a %s, not a %s", {className, root.ClassName()}));
  // The stored name is applied only to an unnamed root; a root that already has a name keeps it.
  if (root.GetName().empty() && !name.empty()) root.SetName(name);
  std::vector<TComponent*> loaded;
  ReadObjectBody(in, root, loaded, 0);
  if (in.Left() != 0) throw EFormDescriptionError("unexpected bytes after the form");
  // Loaded runs only after the whole description has been read and checked, in the recorded order.
  // If anything raised earlier, no component gets Loaded.
  for (TComponent* c : loaded) c->Loaded();
}

void ReadComponentDescription(TStream& source, TComponent& root) {
  // Reads from the current position to the end. A position at or past the end yields no bytes,
  // which then fails the signature check.
  int64_t left = source.GetSize() - source.GetPosition();
  std::vector<uint8_t> bytes(size_t(left > 0 ? left : 0));
  source.ReadBuffer(bytes.data(), long(bytes.size()));
  ReadComponentDescription(bytes.data(), bytes.size(), root);
}

void LoadComponentDescriptionFromFile(const std::string& path, TComponent& root) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  ReadComponentDescription(bytes.data(), bytes.size(), root);
}
