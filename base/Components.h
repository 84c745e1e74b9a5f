// Components: objects with an owner and a name that are written to and read from form
// descriptions. An owner owns its components and destroys them with itself. Each class lists
// its published properties in a small typed table (strings, integers, Booleans, enumerations
// written by name) and may declare binary properties with a reader and a writer of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/Streams.h"

// Naming and ownership errors: a duplicate or invalid name.
class EComponentError : public Exception { using Exception::Exception; };

enum class TPropKind : uint8_t { String = 1, Integer = 2, Boolean = 3, Enum = 4 };

// The value of one published property: Str for strings, Ord for integers, Booleans (0/1)
// and enumerations (the ordinal).
struct TPropValue {
  std::string Str;
  int64_t Ord = 0;
  bool operator==(const TPropValue& o) const { return Str == o.Str && Ord == o.Ord; }
};

class TComponent;

// One published property of a class.
struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::String;
  std::vector<std::string> EnumNames;  // Enum: the name of each ordinal
  std::function<TPropValue(const TComponent&)> Get;
  std::function<void(TComponent&, const TPropValue&)> Set;
  // Written only when Stored answers true (always when empty) and, when HasDefault is set,
  // the value differs from Default.
  std::function<bool(const TComponent&)> Stored;
  bool HasDefault = false;
  TPropValue Default;

  // Written only when not equal to the value given (for strings: when not empty).
  TPropInfo& DefaultValue(TPropValue value) {
    HasDefault = true;
    Default = std::move(value);
    return *this;
  }
  TPropInfo& NotEmpty() { return DefaultValue(TPropValue{}); }
  template <class C, class F>
  TPropInfo& StoredIf(F pred) {
    Stored = [pred](const TComponent& c) { return bool(std::invoke(pred, static_cast<const C&>(c))); };
    return *this;
  }
  // The property's value, and whether the writer puts it into a description.
  bool IsStored(const TComponent& c) const;
};
using TPropList = std::vector<TPropInfo>;

// Table builders. get/set are member function pointers or callables taking the class.
template <class C, class G, class S>
TPropInfo StringProperty(const char* name, G get, S set) {
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::String;
  p.Get = [get](const TComponent& c) {
    TPropValue v;
    v.Str = std::invoke(get, static_cast<const C&>(c));
    return v;
  };
  p.Set = [set](TComponent& c, const TPropValue& v) { std::invoke(set, static_cast<C&>(c), v.Str); };
  return p;
}
template <class C, class G, class S>
TPropInfo IntegerProperty(const char* name, G get, S set) {
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::Integer;
  p.Get = [get](const TComponent& c) {
    TPropValue v;
    v.Ord = int64_t(std::invoke(get, static_cast<const C&>(c)));
    return v;
  };
  p.Set = [set](TComponent& c, const TPropValue& v) { std::invoke(set, static_cast<C&>(c), v.Ord); };
  return p;
}
template <class C, class G, class S>
TPropInfo BooleanProperty(const char* name, G get, S set) {
  TPropInfo p = IntegerProperty<C>(name, get, [set](C& c, int64_t v) { std::invoke(set, c, v != 0); });
  p.Kind = TPropKind::Boolean;
  return p;
}
// An enumeration written as the name of its value; names[i] is the name of ordinal i.
template <class C, class E, class G, class S>
TPropInfo EnumProperty(const char* name, std::vector<std::string> names, G get, S set) {
  TPropInfo p = IntegerProperty<C>(name, get, [set](C& c, int64_t v) { std::invoke(set, c, E(v)); });
  p.Kind = TPropKind::Enum;
  p.EnumNames = std::move(names);
  return p;
}

// What a component sees of the form reader or writer while it declares its binary properties.
class TFiler {
public:
  using TStreamProc = std::function<void(TStream&)>;
  virtual ~TFiler() = default;
  // Declares the binary property name. The writer calls writeData with an empty stream to
  // fill when hasData is true (nothing is written otherwise); the reader calls readData with
  // a stream holding exactly the bytes that writeData wrote, positioned at their start.
  virtual void DefineBinaryProperty(const std::string& name, TStreamProc readData,
                                    TStreamProc writeData, bool hasData) = 0;
};

class TComponent {
public:
  // The owner, when given, takes ownership: the component must then come from new, and the
  // owner deletes it in its own destructor (the latest created first).
  explicit TComponent(TComponent* AOwner = nullptr);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // The class name written into descriptions; each persisted class overrides it.
  virtual std::string ClassName() const { return "TComponent"; }

  const std::string& GetName() const { return FName; }
  // A name is empty or an identifier (letters, digits, "_", not starting with a digit),
  // unique among the owner's components ignoring case; else EComponentError.
  void SetName(const std::string& name);
  TComponent* GetOwner() const { return FOwner; }
  int ComponentCount() const { return int(FComponents.size()); }
  TComponent* GetComponent(int index) const { return FComponents.at(size_t(index)); }
  // The owned component of that name (ignoring case), or nullptr.
  TComponent* FindComponent(const std::string& name) const;

  // The published properties, base class first; overrides call the base and append.
  virtual void GetPropertyInfo(TPropList& props) const;
  // Declares binary properties (TFiler::DefineBinaryProperty); the base declares none.
  virtual void DefineProperties(TFiler& filer);
  // Called on every component of a description once the whole description has been read.
  virtual void Loaded() {}

private:
  void RemoveComponent(TComponent* c);

  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
};

// Classes that a form reader may create when a description names a component that its owner
// does not hold yet.
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
void RegisterComponentClass(const std::string& className, TComponentFactory factory);
// nullptr when the class is not registered.
TComponentFactory FindComponentClass(const std::string& className);

// Registers class C (constructible from its owner) under C's ClassName() at start-up:
// `static TComponentClassRegistration<TFileSource> reg;` in the class's unit.
template <class C>
struct TComponentClassRegistration {
  TComponentClassRegistration() {
    C probe(nullptr);
    RegisterComponentClass(probe.ClassName(), [](TComponent* owner) -> TComponent* { return new C(owner); });
  }
};
