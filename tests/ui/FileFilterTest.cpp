// Protects the conversion of the forms' file filters to FLTK patterns and the name rules.
#include <gtest/gtest.h>

#include "ui/FileFilter.h"

// Each "description|pattern" pair becomes one entry, and entries are separated by tabs. "*.*"
// becomes "*". Patterns with a common prefix are merged into braces, as in "*.{htm,html}"; without
// one, the whole list goes in braces. A missing pattern gives "(*)", and an empty filter gives an
// empty string.
TEST(FileFilter, ConvertsToChooserSyntax) {
  struct Case {
    const char* filter;
    const char* fltk;
  } cases[] = {
      {"Text files (*.txt)|*.txt|All files (*.*)|*.*", "Text files (*.txt)\tAll files (*)"},
      {"Executables (*.exe)|*.exe|All files (*.*)|*.*", "Executables (*.exe)\tAll files (*)"},
      {"Inkforge project (*.ifp)|*.ifp", "Inkforge project (*.ifp)"},
      {"Web pages|*.htm;*.html", "Web pages (*.{htm,html})"},
      {"Mixed|a*.txt;*.htm", "Mixed ({a*.txt,*.htm})"},
      {"Anything|*", "Anything (*)"},
      {"No pattern", "No pattern (*)"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(FltkFilter(c.filter), c.fltk);
  }
}

// "txt", ".txt" and "*.txt" all add ".txt". A name that already has an extension is kept. A dot in
// a folder name does not count as an extension. An empty or "*" extension adds nothing, and a path
// ending in "/" is left as it is.
TEST(FileFilter, DefaultExtensionOnlyForNamesWithout) {
  struct Case {
    const char* path;
    const char* ext;
    const char* result;
  } cases[] = {
      {"/tmp/report", "txt", "/tmp/report.txt"},
      {"/tmp/report", "*.txt", "/tmp/report.txt"},
      {"/tmp/report", ".txt", "/tmp/report.txt"},
      {"/tmp/report.log", "txt", "/tmp/report.log"},
      {"/tmp/v1.2/report", "txt", "/tmp/v1.2/report.txt"},
      {"/tmp/report", "", "/tmp/report"},
      {"/tmp/report", "*", "/tmp/report"},
      {"/tmp/", "txt", "/tmp/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + std::string(" + ") + c.ext);
    EXPECT_EQ(ApplyDefaultExt(c.path, c.ext), c.result);
  }
}
