// The HTML5 named character references ("amp;", and the legacy forms without ";" such as
// "amp"), generated at build time by tools/mkentities.py.
#pragma once
#include <cstddef>

struct THtmlEntity {
  const char* Name;  // without the leading "&"; ends with ";" unless a legacy form
  const char* Text;  // UTF-8
};

// Sorted bytewise by Name.
extern const THtmlEntity kHtmlEntities[];
extern const size_t kHtmlEntityCount;
