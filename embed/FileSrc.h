// Embedded file store: TFileSource carries one whole file inside its form's description as the
// binary property "FileData" and restores it to a temporary file when the form is loaded;
// TCompressStream writes and reads the compressed "PMCS10" container of LZRW1-KH blocks.
#pragma once
#include <cstdint>
#include <string>

#include "base/Components.h"
#include "base/Streams.h"
#include "embed/Lzrw1kh.h"

// The compressed payload: "PMCS10", T (i32: total of the block records that follow), then
// block records, each a length B (i32, 1..32,784) and one LZRW1-KH block. Every block but
// the last encodes exactly 32,783 bytes of the file.
class TCompressStream {
public:
  TCompressStream();
  virtual ~TCompressStream() = default;

  char Signature[6];

  // Reads Count bytes from Source and writes the container to Dest, whose position must be
  // readable and settable. Raises EReadError when Source ends before Count bytes.
  void CompressData(TStream& Source, TStream& Dest, int64_t Count);
  // Reads one container from Source and writes the decoded bytes to Dest. A wrong signature
  // raises Exception "Wrong file type"; a damaged container (bad lengths, a block that does
  // not decode) raises ELzrw1KHCompressor; a short one EReadError.
  void ExpandData(TStream& Source, TStream& Dest);
};

class TFileSource : public TComponent {
public:
  explicit TFileSource(TComponent* AOwner = nullptr);
  ~TFileSource() override;  // DeleteTempFile, then the component's destruction
  std::string ClassName() const override { return "TFileSource"; }

  // Published, in this order: Compress (always written), DisplayLabel and Extension (written
  // when not empty), FileName (written only when Store is False and the file exists), Store
  // (always written). Then the binary property "FileData", written when Store is True.
  bool GetCompress() const { return FCompress; }
  void SetCompress(bool value);  // True also sets Store
  const std::string& GetDisplayLabel() const { return FDisplayLabel; }
  void SetDisplayLabel(const std::string& value) { FDisplayLabel = value; }
  const std::string& GetExtension() const { return FExtension; }
  void SetExtension(const std::string& value) { FExtension = value; }
  // The stored path if a file exists there now, else "".
  std::string GetFileName() const;
  // Deletes the temporary file first; then takes the path, clears IsTemporary and sets
  // Extension to the path's extension ("" when it has none).
  void SetFileName(const std::string& value);
  bool GetStore() const { return FStore; }
  void SetStore(bool value) { FStore = value; }
  // The file at FileName was created by this component on loading and is deleted with it.
  bool IsTemporary() const { return FIsTemporary; }

  // Deletes the file at FileName if it is temporary (result ignored, flag kept).
  void DeleteTempFile();
  // Creates a new empty file GetTempDir() + "~fs" + seconds + N + Extension, exclusively (an
  // existing entry of that name, even a dangling link, is skipped), and returns its path.
  // Raises EFOpenError ("Ne peut ouvrir le fichier %s") when it cannot be created.
  std::string MakeTempFile();

  void GetPropertyInfo(TPropList& props) const override;
  void DefineProperties(TFiler& filer) override;

  // The payload of "FileData" (called by the form reader and writer). WriteFileData raises
  // Exception "<Name> cannot store file: <FileName> (file is missing)" when there is no file.
  // ReadFileData restores into a fresh temporary file (kept in FileName even when the
  // payload turns out damaged, so it is deleted with the component).
  virtual void ReadFileData(TStream& Stream);
  virtual void WriteFileData(TStream& Stream);

private:
  int MakeTempHandle(std::string& path);
  void Hold(THandle h);
  void Release();
  void RemoveStaleCopies() const;

  bool FCompress = false;
  std::string FDisplayLabel;
  std::string FExtension;
  std::string FFileName;
  bool FStore = false;
  int FHold = -1;  // the shared lock on the restored file while it is ours
  bool FIsTemporary = false;
};
