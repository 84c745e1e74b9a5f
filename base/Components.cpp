// Components with owner and name, published property tables and the class registry.
#include "base/Components.h"

#include <algorithm>
#include <map>

#include "base/Paths.h"

bool TPropInfo::IsStored(const TComponent& c) const {
  // An empty Stored predicate counts as true; a set one is asked first, so a false answer skips
  // the value without calling Get.
  if (Stored && !Stored(c)) return false;
  // With a default, a value equal to it in both Str and Ord is skipped; NotEmpty thus skips an
  // empty string whose Ord is 0.
  return !HasDefault || !(Get(c) == Default);
}

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  // Appending here sets the order in which the owner's destructor deletes: the latest created
  // first.
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // Latest created first; each child unlinks itself from this list as it goes.
  while (!FComponents.empty()) delete FComponents.back();
  // Unlinking from the owner is what lets the owner's delete loop shrink its list; without it that
  // loop would delete this component again.
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::RemoveComponent(TComponent* c) {
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), c), FComponents.end());
}

static bool IsIdentifier(const std::string& s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  return std::all_of(s.begin(), s.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
  });
}

void TComponent::SetName(const std::string& name) {
  if (name == FName) return;
  if (!name.empty() && !IsIdentifier(name))
    throw EComponentError(Format("\"%s\" is not a valid component name", {name}));
  // Uniqueness is checked only among the owner's components; renaming Edit1 to EDIT1 finds this
  // component itself and is allowed.
  if (!name.empty() && FOwner) {
    TComponent* other = FOwner->FindComponent(name);
    if (other && other != this)
      throw EComponentError(Format("A component named %s already exists", {name}));
  }
  FName = name;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  // Empty names never match, so any number of unnamed components can share an owner.
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, name)) return c;
  return nullptr;
}

void TComponent::GetPropertyInfo(TPropList&) const {}
void TComponent::DefineProperties(TFiler&) {}

namespace {
std::map<std::string, TComponentFactory>& ClassTable() {
  static std::map<std::string, TComponentFactory> table;
  return table;
}
}  // namespace

void RegisterComponentClass(const std::string& className, TComponentFactory factory) {
  ClassTable()[className] = std::move(factory);
}

TComponentFactory FindComponentClass(const std::string& className) {
  auto it = ClassTable().find(className);
  return it == ClassTable().end() ? TComponentFactory() : it->second;
}
