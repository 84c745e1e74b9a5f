// A project file made ready for a build without the wizard's window: loaded with the rules of
// the first page, then passed through the checks that Next makes on pages 1 to 8.
#pragma once
#include <string>

#include "base/Exceptions.h"
#include "wizard/ProjectSettings.h"
#include "wizard/WizardPages.h"


// The project cannot be built as it stands; the message is the one the wizard shows.
class EProjectRefused : public Exception {
  using Exception::Exception;
};

// Loads the project file at path as Next on the first page does, replaces the Inkfolio's path
// with targetOverride when that is not empty, and passes the pages 1 to 8 with Next:
// a title, a folder (one trailing "/" removed, created when missing and its parent exists)
// holding page files, a default page among them, a target; an optional value chosen with an
// empty text becomes absent. Raises EProjectRefused with the wizard's message when a check
// or the loading refuses (not a project file, folder gone, ...), and the loading's own errors
// (EFOpenError, "Nom de fichier incorrect - %s").
ProjectSettings PrepareProject(const std::string& path, const std::string& targetOverride = "");
