// The embedded file stores of the start window and the about box: the component fs that
// carries the viewer program (resource "FSTART") or the about sound (resource "FABOUT") in
// its form's description and restores it to a temporary file while the form lives.
#pragma once
#include <string>

#include "base/Components.h"
#include "embed/FileSrc.h"

constexpr const char* kStartFormResource = "FSTART";
constexpr const char* kAboutFormResource = "FABOUT";

// The non-visual part of a form that carries one embedded file: it owns fs, and so deletes
// the restored file when it is destroyed.
class TFileStoreForm : public TComponent {
public:
  TFileStoreForm(std::string className, const std::string& name, TComponent* AOwner = nullptr);
  std::string ClassName() const override { return FClassName; }

  // Reads the form's description from the program's resources, which restores the file into
  // a fresh temporary file. Raises EFormDescriptionError when the program holds no such
  // resource or it is damaged, EFOpenError when the temporary file cannot be written.
  void Load(const std::string& resourceName);

  // The path of the restored file; "" when it was not restored or is gone.
  std::string StoredFileName() const { return fs->GetFileName(); }

  TFileSource* fs;  // owned by this form

private:
  std::string FClassName;
};

// The start form Tfstart's store: the viewer program.
class TStartFormStore : public TFileStoreForm {
public:
  explicit TStartFormStore(TComponent* AOwner = nullptr) : TFileStoreForm("Tfstart", "fstart", AOwner) {}
  void Load(const std::string& resourceName = kStartFormResource) { TFileStoreForm::Load(resourceName); }
  std::string ViewerFileName() const { return StoredFileName(); }
};

// The about box Tfabout's store: its WAVE sound.
class TAboutFormStore : public TFileStoreForm {
public:
  explicit TAboutFormStore(TComponent* AOwner = nullptr) : TFileStoreForm("Tfabout", "fabout", AOwner) {}
  void Load(const std::string& resourceName = kAboutFormResource) { TFileStoreForm::Load(resourceName); }
  std::string SoundFileName() const { return StoredFileName(); }
};
