// File dialog filters: the "Description|*.a;*.b|..." strings of the forms turned into the
// pattern syntax of FLTK's file chooser, and the file-name rules of the dialogs.
#pragma once
#include <string>
#include <vector>

struct TFilterEntry {
  std::string Description;  // "Text files (*.txt)"
  std::vector<std::string> Patterns;  // "*.txt"
};

// Splits "Text files (*.txt)|*.txt|All files (*.*)|*.*" into its entries; a trailing
// description without patterns gets "*".
std::vector<TFilterEntry> ParseFilter(const std::string& filter);

// One FLTK pattern for a list of patterns: "*.*" and "*" become "*" (a name without a dot
// matches too, as it did where the forms come from); "*.htm", "*.html" become
// "*.{htm,html}"; mixed lists become "{a,b}".
std::string FltkPattern(const std::vector<std::string>& patterns);

// The whole filter in Fl_File_Chooser syntax: entries "Description (pattern)" separated
// by tabs; a description that already ends in "(...)" gets that part replaced.
std::string FltkFilter(const std::string& filter);

// The chosen name with ".ext" added when its file-name part has no extension and
// defaultExt names one ("exe", ".exe" or "*.exe"; empty or wildcards: nothing added).
std::string ApplyDefaultExt(const std::string& path, const std::string& defaultExt);
