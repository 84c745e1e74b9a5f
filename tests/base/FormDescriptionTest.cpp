// Component persistence: ownership, the property table kinds, binary properties, and form
// descriptions refused when damaged, truncated or foreign.
#include "base/FormDescription.h"

#include <gtest/gtest.h>

#include <random>

namespace {
using Bytes = std::vector<uint8_t>;

enum class TShape { Circle, Square, Star };

// A component with one property of every kind and a binary property "Blob".
class TThing : public TComponent {
public:
  using TComponent::TComponent;
  // Counts the destructor calls of every TThing; the ownership test resets it before counting.
  ~TThing() override { ++Destroyed; }
  std::string ClassName() const override { return "TThing"; }
  void GetPropertyInfo(TPropList& props) const override {
    TComponent::GetPropertyInfo(props);
    props.push_back(StringProperty<TThing>("Text", [](const TThing& t) { return t.Text; },
                                           [](TThing& t, const std::string& v) { t.Text = v; })
                        .NotEmpty());
    props.push_back(IntegerProperty<TThing>("Count", [](const TThing& t) { return t.Count; },
                                            [](TThing& t, int64_t v) { t.Count = v; }));
    // Visible defaults to true (1), so a TThing whose Visible is true stores no value for it. The
    // round-trip test relies on this for b.
    props.push_back(BooleanProperty<TThing>("Visible", [](const TThing& t) { return t.Visible; },
                                            [](TThing& t, bool v) { t.Visible = v; })
                        .DefaultValue(TPropValue{"", 1}));
    props.push_back(EnumProperty<TThing, TShape>(
        "Shape", {"shCircle", "shSquare", "shStar"}, [](const TThing& t) { return t.Shape; },
        [](TThing& t, TShape v) { t.Shape = v; }));
  }
  void DefineProperties(TFiler& filer) override {
    // The reader sizes Blob from the stream it is handed before reading into it, and the writer
    // copies Blob out. The last argument tells the filer whether Blob holds any data.
    filer.DefineBinaryProperty(
        "Blob", [this](TStream& s) { Blob.resize(size_t(s.GetSize())); s.ReadBuffer(Blob.data(), long(Blob.size())); },
        [this](TStream& s) { s.WriteBuffer(Blob.data(), long(Blob.size())); }, !Blob.empty());
  }
  // Sets the flag the round-trip test checks to see that reading ends by calling Loaded.
  void Loaded() override { WasLoaded = true; }

  std::string Text;
  int64_t Count = 0;
  bool Visible = true;
  TShape Shape = TShape::Circle;
  std::string Blob;
  bool WasLoaded = false;
  static int Destroyed;
};
int TThing::Destroyed = 0;

// The root class of every description built here. A description whose root is another class
// (Tfother) is refused when read into it.
class Tfform : public TComponent {
public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "Tfform"; }
};

// Registers TThing by class name so that reading can create it; the unregistered TGhost is
// refused.
const TComponentClassRegistration<TThing> kThingClass;

// Builds a form named fform that owns a, with every property away from its default, and b, which
// owns inner. This gives the description a nested child.
Bytes SampleDescription() {
  Tfform form;
  form.SetName("fform");
  auto* a = new TThing(&form);
  a->SetName("a");
  a->Text = "h\xC3\xA9llo";
  // This value lies beyond the range of 32 bits, so a narrower integer would lose it.
  a->Count = -123456789012;
  a->Visible = false;
  a->Shape = TShape::Star;
  // The explicit length 9 keeps the leading zero byte and the bytes after it, where a constructor
  // without a length would stop at once.
  a->Blob = std::string("\0\1\2binary", 9);
  auto* b = new TThing(&form);
  b->SetName("b");
  auto* inner = new TThing(b);
  inner->SetName("inner");
  inner->Count = 7;
  return SaveComponentDescription(form);
}
}  // namespace

TEST(Components, OwnerDestroysWhatItOwns) {
  TThing::Destroyed = 0;
  {
    Tfform form;
    // The form owns a and c directly, and a owns the third TThing. ComponentCount counts only
    // direct children, hence 2.
    auto* a = new TThing(&form);
    new TThing(a);
    auto* c = new TThing(&form);
    EXPECT_EQ(form.ComponentCount(), 2);
    delete c;  // a component destroyed on its own leaves its owner's list
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(TThing::Destroyed, 1);
  }
  // Leaving the scope destroys a and the TThing it owns: 1 + 2 = 3.
  EXPECT_EQ(TThing::Destroyed, 3);
}

TEST(Components, NamesAreIdentifiersUniqueUnderTheOwner) {
  Tfform form;
  auto* a = new TThing(&form);
  // Names are unique under the owner regardless of case, and they must be identifiers: no leading
  // digit and no space.
  a->SetName("fs");
  auto* b = new TThing(&form);
  EXPECT_THROW(b->SetName("FS"), EComponentError);
  EXPECT_THROW(b->SetName("1abc"), EComponentError);
  EXPECT_THROW(b->SetName("a b"), EComponentError);
  b->SetName("fs2");
  // Lookup also ignores case, and an unknown name gives nullptr.
  EXPECT_EQ(form.FindComponent("FS2"), b);
  EXPECT_EQ(form.FindComponent("none"), nullptr);
}

TEST(FormDescription, RoundTripOfEveryKind) {
  Bytes desc = SampleDescription();
  Tfform form;
  auto* b = new TThing(&form);  // an existing component is found by name, not created again
  b->SetName("b");
  b->Visible = false;
  ReadComponentDescription(desc.data(), desc.size(), form);
  EXPECT_EQ(form.GetName(), "fform");
  // Still two children: the description's b was matched to the existing one and only a was
  // created.
  ASSERT_EQ(form.ComponentCount(), 2);
  auto* a = dynamic_cast<TThing*>(form.FindComponent("a"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Text, "h\xC3\xA9llo");
  EXPECT_EQ(a->Count, -123456789012LL);
  EXPECT_FALSE(a->Visible);
  EXPECT_EQ(a->Shape, TShape::Star);
  EXPECT_EQ(a->Blob, std::string("\0\1\2binary", 9));
  EXPECT_TRUE(a->WasLoaded);
  EXPECT_EQ(form.FindComponent("b"), b);
  EXPECT_FALSE(b->Visible) << "a property at its default is not stored, so not set";
  auto* inner = dynamic_cast<TThing*>(b->FindComponent("inner"));
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->Count, 7);
  // A form loaded from scratch writes the same bytes again.
  Tfform fresh;
  ReadComponentDescription(desc.data(), desc.size(), fresh);
  EXPECT_EQ(SaveComponentDescription(fresh), desc);
}

TEST(FormDescription, DamagedTruncatedOrForeignIsRefused) {
  Bytes good = SampleDescription();
  // Each case copies the good description and changes one thing in the copy.
  auto with = [&](auto change) {
    Bytes d = good;
    change(d);
    return d;
  };
  // "newer version" raises byte 4, the low byte of the version that follows the four magic bytes.
  // "flipped byte" leaves the length right, so only the checksum can catch it.
  struct Case {
    const char* name;
    Bytes desc;
    const char* message;
  } cases[] = {
      {"empty", Bytes{}, "not a form description"},
      {"foreign", Bytes{'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0}, "not a form description"},
      {"newer version", with([](Bytes& d) { d[4] = 2; }), "version 2"},
      {"header only", with([](Bytes& d) { d.resize(kFormHeaderSize); }), "truncated"},
      {"cut short", with([](Bytes& d) { d.pop_back(); }), "truncated"},
      {"bytes after the end", with([](Bytes& d) { d.push_back(0); }), "after the end"},
      {"flipped byte", with([](Bytes& d) { d[d.size() / 2] ^= 0x20; }), "checksum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tfform form;
    try {
      ReadComponentDescription(c.desc.data(), c.desc.size(), form);
      ADD_FAILURE() << "accepted";
    } catch (const EFormDescriptionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // Every refusal message starts with the same prefix, whatever the cause.
      EXPECT_EQ(std::string(e.what()).rfind("Invalid form description: ", 0), 0u);
    }
  }
  // Every prefix is refused cleanly.
  for (size_t n = 0; n < good.size(); ++n) {
    // Every length from 0 up to one byte short of the whole, header-only included, must throw
    // EFormDescriptionError and no other type.
    Tfform form;
    EXPECT_THROW(ReadComponentDescription(good.data(), n, form), EFormDescriptionError) << n;
  }
}

// Builds a description around a hand-made body, with a correct header and checksum, to
// reach the checks behind the checksum.
static Bytes Wrap(const Bytes& body) {
  // Header: four magic bytes and version 1, then the body length and its Adler-32 seeded with 1,
  // each as four little-endian bytes.
  Bytes d = {'I', 'K', 'F', 'D', 1, 0, 0, 0};
  uint32_t n = uint32_t(body.size()), a = Adler32(1, body.data(), body.size());
  for (uint32_t v : {n, a})
    for (int i = 0; i < 4; ++i) d.push_back(uint8_t(v >> (8 * i)));
  d.insert(d.end(), body.begin(), body.end());
  return d;
}

// A string is its length as four little-endian bytes followed by its bytes, with no terminator.
static void Str(Bytes& b, const std::string& s) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(s.size() >> (8 * i)));
  b.insert(b.end(), s.begin(), s.end());
}

static void U32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

TEST(FormDescription, SoundButWrongContentIsRefused) {
  // Builds a body for a root Tfform named f with no properties and one child of class cls named
  // name. The child holds at most one property (name, kind byte, value) and no children.
  auto child = [](const std::string& cls, const std::string& name, const std::string& prop, uint8_t kind,
                  const Bytes& value) {
    Bytes b;
    Str(b, "Tfform");
    Str(b, "f");
    U32(b, 0);
    U32(b, 1);
    Str(b, cls);
    Str(b, name);
    U32(b, prop.empty() ? 0 : 1);
    if (!prop.empty()) {
      Str(b, prop);
      b.push_back(kind);
      b.insert(b.end(), value.begin(), value.end());
    }
    U32(b, 0);
    return b;
  };
  // enumValue is a name that Shape does not list. hugeString declares 0x7FFFFFFF bytes and
  // supplies none.
  Bytes enumValue, hugeString;
  Str(enumValue, "shHexagon");
  U32(hugeString, 0x7FFFFFFF);
  Bytes deep;
  Str(deep, "Tfform");
  Str(deep, "f");
  U32(deep, 0);
  // Each level declares one child TThing with no properties, chaining 40 nested levels below the
  // root.
  for (int i = 0; i < 40; ++i) {
    U32(deep, 1);
    Str(deep, "TThing");
    Str(deep, "t" + std::to_string(i));
    U32(deep, 0);
  }
  // A root of class Tfother with an empty name, no properties and no children. It is well formed,
  // but it is not the Tfform it is read into.
  Bytes otherForm;
  Str(otherForm, "Tfother");
  Str(otherForm, "");
  U32(otherForm, 0);
  U32(otherForm, 0);
  // Kind 1 is the string kind, as the wrong-kind case shows. The enum value is given by name under
  // kind 4, and kind 9 is one the reader does not know.
  struct Case {
    const char* name;
    Bytes body;
    const char* message;
  } cases[] = {
      {"other form class", otherForm, "describes a Tfother"},
      {"unregistered class", child("TGhost", "g", "", 0, {}), "class TGhost is not registered"},
      {"unknown property", child("TThing", "t", "Colour", 2, Bytes(8, 0)), "unknown property t.Colour"},
      {"unknown binary property", child("TThing", "t", "Data", 5, Bytes(4, 0)), "unknown property t.Data"},
      {"wrong kind", child("TThing", "t", "Count", 1, Bytes(4, 0)), "t.Count is not of the string kind"},
      {"unknown enum name", child("TThing", "t", "Shape", 4, enumValue), "unknown value shHexagon"},
      {"string longer than the data", child("TThing", "t", "Text", 1, hugeString), "truncated"},
      {"bad kind", child("TThing", "t", "Text", 9, {}), "unknown value kind 9"},
      {"nested too deep", deep, "nested too deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tfform form;
    // Wrap gives each body a valid header and checksum, so the refusal must come from the content
    // checks.
    Bytes d = Wrap(c.body);
    try {
      ReadComponentDescription(d.data(), d.size(), form);
      ADD_FAILURE() << "accepted";
    } catch (const EFormDescriptionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(FormDescription, RandomDamageBehindAGoodChecksumNeverCrashes) {
  Bytes good = SampleDescription();
  Bytes body(good.begin() + kFormHeaderSize, good.end());
  std::mt19937 rng(1);
  // The fixed seed makes the 2000 damaged bodies the same on every run. Each replaces one byte,
  // possibly with its own value, and is wrapped with a valid checksum so the damage reaches the
  // parser. Any Exception is accepted; only a crash or a throw of another type fails.
  for (int i = 0; i < 2000; ++i) {
    Bytes b = body;
    b[rng() % b.size()] = uint8_t(rng());
    Bytes d = Wrap(b);
    Tfform form;
    try {
      ReadComponentDescription(d.data(), d.size(), form);
    } catch (const Exception&) {
    }
  }
}

TEST(Adler32, KnownValue) {
  const std::string s = "Wikipedia";  // the worked example of the Adler-32 article: 0x11E60398
  EXPECT_EQ(Adler32(1, reinterpret_cast<const uint8_t*>(s.data()), s.size()), 0x11E60398u);
}
