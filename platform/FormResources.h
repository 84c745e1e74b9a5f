// Form descriptions compiled into the program as resources (cmake/InkResources.cmake:
// ink_embed_resource(target NAME file.ifd)), read into a form by the resource's name.
#pragma once
#include <string>

#include "base/Components.h"

// Reads the description held by resource resName into root (see ReadComponentDescription).
// Raises EFormDescriptionError "Invalid form description: resource NAME not found" when the
// program holds no such resource, and the reading errors of a damaged one.
void ReadComponentResource(const std::string& resName, TComponent& root);
