// Texts shown as they are in FLTK labels, where "@" starts a symbol ("info@example.com" would
// end at "info") and, on buttons, "&" marks the shortcut letter. Every text that comes from a
// user (titles, prompts, messages, file names) goes through here before it becomes a label.
#pragma once
#include <string>

// The label that shows text unchanged: every "@" doubled; with shortcuts (a label drawn with
// its "&" underlined, as on buttons) every "&" doubled as well.
std::string PlainLabel(const std::string& text, bool withShortcuts = false);
