// The start window's embedded file store: the component fs that carries the viewer program in
// the start form's description (compiled into the wizard programs as the resource "FSTART")
// and restores it to a temporary file while the form lives.
#pragma once
#include <string>

#include "base/Components.h"
#include "embed/FileSrc.h"

constexpr const char* kStartFormResource = "FSTART";

// The non-visual part of the start form Tfstart: it owns fs, and so deletes the restored
// viewer program when it is destroyed.
class TStartFormStore : public TComponent {
public:
  explicit TStartFormStore(TComponent* AOwner = nullptr);
  std::string ClassName() const override { return "Tfstart"; }

  // Reads the start form's description from the program's resources, which restores the
  // viewer into a fresh temporary file. Raises EFormDescriptionError when the program holds
  // no such resource or it is damaged, EFOpenError when the temporary file cannot be written.
  void Load(const std::string& resourceName = kStartFormResource);

  // The path of the restored viewer program; "" when it was not restored or is gone.
  std::string ViewerFileName() const { return fs->GetFileName(); }

  TFileSource* fs;  // owned by this form
};
