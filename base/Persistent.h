// The framework's object roots: TObject (class name for messages) and TPersistent (Assign).
#pragma once
#include <string>

#include "base/Exceptions.h"

class TObject {
public:
  virtual ~TObject() = default;
  // The class name as the framework reports it in messages ("TZipHeaderInfo").
  virtual const char* ClassName() const { return "TObject"; }
};

namespace msg {
constexpr const char* AssignError = "Impossible d'assigner un %s à un %s";
}

// An object that can copy its state from another through Assign. The default Assign hands
// the work to the source's AssignTo, whose default raises EConvertError with the framework's
// assign message; derived classes handle the sources they know and pass on the rest.
class TPersistent : public TObject {
public:
  const char* ClassName() const override { return "TPersistent"; }
  virtual void Assign(const TPersistent& source) { source.AssignTo(*this); }

protected:
  virtual void AssignTo(TPersistent& dest) const {
    throw EConvertError(Format(msg::AssignError, {ClassName(), dest.ClassName()}));
  }
};
