// Resources compiled into the program (see cmake/InkResources.cmake): named byte blocks
// registered at start-up and looked up by name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct TResourceData {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  explicit operator bool() const { return Data != nullptr; }
};

// Registers a resource; used by the generated units, one static object per resource.
class ResourceRegistration {
public:
  ResourceRegistration(const char* name, const unsigned char* data, size_t size);
};

// The resource of that name (case-sensitive), or an empty result when there is none.
TResourceData FindResource(const std::string& name);
