// The FLTK implementation of the dialogs interface (base/Dialogs.h) and the switch that
// replaces it, e.g. by the scripted dialogs of the tests.
#pragma once
#include "base/Dialogs.h"

// The dialogs in use: the FLTK ones unless replaced. SetDialogs(nullptr) restores them.
// Owned by the caller of SetDialogs, who keeps it alive while it is installed.
TDialogs& Dialogs();
void SetDialogs(TDialogs* dialogs);

// Installs dialogs for the life of the scope and puts the previous ones back.
class TDialogsScope {
public:
  explicit TDialogsScope(TDialogs& d) : FPrevious(&Dialogs()) { SetDialogs(&d); }
  ~TDialogsScope() { SetDialogs(FPrevious); }
  TDialogsScope(const TDialogsScope&) = delete;
  TDialogsScope& operator=(const TDialogsScope&) = delete;

private:
  TDialogs* FPrevious;
};
