// Reading form descriptions from compiled-in resources.
#include "platform/FormResources.h"

#include "base/FormDescription.h"
#include "platform/Resources.h"

void ReadComponentResource(const std::string& resName, TComponent& root) {
  // Data and Size go to ReadComponentDescription as they are; a missing resource tests false and
  // is reported before any reading begins.
  TResourceData res = FindResource(resName);
  if (!res) throw EFormDescriptionError("resource " + resName + " not found");
  ReadComponentDescription(res.Data, res.Size, root);
}
