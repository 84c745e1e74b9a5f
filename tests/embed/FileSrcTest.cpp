// Embedded file store: the "FileData" payloads (plain and "PMCS10"), restoring into exclusive
// "~fs" temporary files, the property rules, saving and loading with a form, and damaged input.
#include "embed/FileSrc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "base/FileSystem.h"
#include "base/FormDescription.h"
#include "tests/support/TempDir.h"

namespace {
using Bytes = std::vector<uint8_t>;

// A bare component with a set class name, used as the form that owns file stores when descriptions
// are saved and read.
class Tftest : public TComponent {
public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "Tftest"; }
};

// The same seed always gives the same bytes. Random bytes barely compress, so their blocks end up
// stored verbatim.
std::string RandomString(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}

// Repeats a short HTML line and cuts it to n bytes, giving content that compresses well.
std::string TextString(size_t n) {
  std::string s;
  while (s.size() < n) s += "<p>An Inkfolio page " + std::to_string(s.size() % 97) + "</p>\r\n";
  s.resize(n);
  return s;
}

// Reads the four bytes at the offset as a little-endian 32-bit signed integer.
int32_t I32At(const Bytes& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// Writes v back in the same little-endian order, used to damage payload fields.
void PutI32At(Bytes& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

// Every test restores into its own temporary folder, so what is left behind can be seen.
class FileSrcTest : public ::testing::Test {
protected:
  // Points TMPDIR at Tmp so the temporary files made by restores land where the tests can list
  // them. The old value is kept for TearDown.
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    FOldTmp = old ? old : "";
    FHadTmp = old != nullptr;
    setenv("TMPDIR", Tmp.Path().c_str(), 1);
  }
  void TearDown() override {
    // Puts TMPDIR back, or removes it if it was not set before.
    if (FHadTmp) setenv("TMPDIR", FOldTmp.c_str(), 1);
    else unsetenv("TMPDIR");
  }

  // Stores the file at path in a new store and returns the FileData bytes it writes.
  Bytes Payload(const std::string& path, bool compress) {
    TFileSource fs;
    fs.SetName("fs");
    fs.SetFileName(path);
    fs.SetCompress(compress);
    TMemoryStream m;
    fs.WriteFileData(m);
    return m.Bytes();
  }

  // Restores a payload and returns the restored bytes; the component is destroyed after.
  std::string Restore(const Bytes& payload, bool compress, std::string* tempPath = nullptr) {
    // The store is local, so its temporary file is deleted on return, after its bytes have been
    // read.
    TFileSource fs;
    fs.SetCompress(compress);
    fs.SetExtension(".bin");
    TMemoryStream m(payload);
    fs.ReadFileData(m);
    EXPECT_TRUE(fs.IsTemporary());
    if (tempPath) *tempPath = fs.GetFileName();
    auto bytes = ReadFileBytes(fs.GetFileName());
    return std::string(bytes.begin(), bytes.end());
  }

  TTempDir Files;
  TTempDir Tmp;

private:
  std::string FOldTmp;
  bool FHadTmp = false;
};
}  // namespace

TEST_F(FileSrcTest, PlainPayloadIsLengthAndBytes) {
  for (size_t n : {size_t(0), size_t(1), size_t(32784)}) {
    SCOPED_TRACE(n);
    std::string content = RandomString(n, unsigned(n));
    Bytes p = Payload(Files.Write("f.exe", content), false);
    // A plain payload is 4 length bytes followed by the content, so 0 bytes give 4 and 32784 give
    // 32788.
    ASSERT_EQ(p.size(), n + 4);
    EXPECT_EQ(I32At(p, 0), int32_t(n));
    EXPECT_EQ(std::string(p.begin() + 4, p.end()), content);
    std::string temp;
    EXPECT_EQ(Restore(p, false, &temp), content);
    // Restore destroyed its store, so the file that store made must be gone.
    EXPECT_FALSE(FileExists(temp)) << "the temporary file outlived its component";
  }
}

// A compressed payload is "PMCS10", a 4-byte total T, then records each led by a 4-byte length B.
// 32783 random bytes fill one block stored in 32784 bytes, and one byte more adds a second record
// of 2 bytes.
TEST_F(FileSrcTest, CompressedContainerLayout) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<int32_t> blocks;  // expected record lengths B; -1 = anything that compresses
  } cases[] = {
      {"empty", "", {}},
      {"one full random block", RandomString(32783, 1), {32784}},
      {"random, one byte more", RandomString(32784, 2), {32784, 2}},
      {"text, two blocks and a bit", TextString(70000), {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes p = Payload(Files.Write("f.exe", c.content), true);
    ASSERT_GE(p.size(), 10u);
    EXPECT_EQ(std::string(p.begin(), p.begin() + 6), "PMCS10");
    EXPECT_EQ(size_t(I32At(p, 6)), p.size() - 10) << "T counts every record with its length field";
    size_t at = 10;
    for (int32_t want : c.blocks) {
      ASSERT_LE(at + 4, p.size());
      int32_t B = I32At(p, at);
      if (want >= 0) {
        EXPECT_EQ(B, want);
      } else {
        // Text compresses, so each record must be under half a block. 70000 bytes split as 32783 +
        // 32783 + 4434, hence three records.
        EXPECT_LT(B, 32783 / 2);
      }
      // Skips the record's length field and its B bytes to reach the next record.
      at += 4 + size_t(B);
    }
    EXPECT_EQ(at, p.size()) << "more records than expected";
    EXPECT_EQ(Restore(p, true), c.content);
  }
  // The second record of the 32,784-byte file encodes its last byte verbatim.
  std::string content = RandomString(32784, 2);
  Bytes p = Payload(Files.Write("g.exe", content), true);
  // The last record is the verbatim flag followed by the single final byte.
  EXPECT_EQ(p[p.size() - 2], kLzFlagVerbatim);
  EXPECT_EQ(char(p.back()), content.back());
}

// Each case changes one field of a valid compressed payload, which must then be refused with a
// message naming what is wrong.
TEST_F(FileSrcTest, DamagedPayloadsAreRefused) {
  Bytes good = Payload(Files.Write("f.txt", TextString(40000)), true);
  auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  // Byte 5 turns the signature into another one. Byte 10 starts the first record's length, byte 6
  // starts the total, and byte 14 is the first byte inside the first record, just after its length
  // field.
  struct Case {
    const char* name;
    Bytes payload;
    const char* message;  // part of the expected message
  } cases[] = {
      {"wrong signature", with([](Bytes& b) { b[5] = '1'; }), "Wrong file type"},
      {"foreign file", Bytes{'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0}, "Wrong file type"},
      {"block length too large", with([](Bytes& b) { PutI32At(b, 10, 40000); }), "block length 40000"},
      {"block length zero", with([](Bytes& b) { PutI32At(b, 10, 0); }), "block length 0"},
      {"total shorter than a record", with([](Bytes& b) { PutI32At(b, 6, 100); }), "total length"},
      {"negative total", with([](Bytes& b) { PutI32At(b, 6, -5); }), "negative"},
      {"truncated", with([](Bytes& b) { b.resize(b.size() - 3); }), "Erreur de lecture"},
      {"block flag damaged", with([](Bytes& b) { b[14] = 0x11; }), "damaged block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFileSource fs;
    fs.SetCompress(true);
    fs.SetExtension(".bin");
    TMemoryStream m(c.payload);
    std::string temp;
    try {
      fs.ReadFileData(m);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The temporary file stays registered, so it goes with the component.
    EXPECT_TRUE(fs.IsTemporary());
    // The file was created before the payload was read, and the store owns it until the store is
    // destroyed at the end of the iteration.
    EXPECT_TRUE(FileExists(fs.GetFileName()));
  }
  // Each failed store took its file with it.
  EXPECT_TRUE(Tmp.List().empty()) << "temporary files left behind";

  TFileSource plain;
  TMemoryStream shortPlain(Bytes{10, 0, 0, 0, 'a', 'b'});
  // The length says 10 bytes but only 2 follow.
  EXPECT_THROW(plain.ReadFileData(shortPlain), EReadError);
  TMemoryStream negative(Bytes{0xFF, 0xFF, 0xFF, 0xFF});
  // All bits set read as a negative length, which is refused the same way.
  EXPECT_THROW(plain.ReadFileData(negative), EReadError);
}

// Flips one byte after the 10-byte header with a nonzero mask, so that byte always changes. The
// read may succeed or raise an Exception, but it must not crash or leave files behind.
TEST_F(FileSrcTest, FlippedBytesNeverCrash) {
  Bytes good = Payload(Files.Write("f.txt", TextString(50000)), true);
  std::mt19937 rng(3);
  for (int i = 0; i < 300; ++i) {
    Bytes b = good;
    b[10 + rng() % (b.size() - 10)] ^= uint8_t(1 + rng() % 255);
    TFileSource fs;
    fs.SetCompress(true);
    TMemoryStream m(b);
    try {
      fs.ReadFileData(m);
    } catch (const Exception&) {
    }
  }
  EXPECT_TRUE(Tmp.List().empty());
}

TEST_F(FileSrcTest, MissingFileCannotBeStored) {
  TFileSource fs;
  fs.SetName("fs");
  fs.SetFileName(Files / "x.exe");
  TMemoryStream m;
  try {
    fs.WriteFileData(m);
    FAIL() << "stored a missing file";
  } catch (const Exception& e) {
    // The message gives the store's name, the path and the reason.
    EXPECT_EQ(std::string(e.what()), "fs cannot store file: " + (Files / "x.exe") + " (file is missing)");
  }
  // Nothing is written to the stream when the file is missing.
  EXPECT_EQ(m.GetSize(), 0);
}

TEST_F(FileSrcTest, PropertyRules) {
  TFileSource fs;
  // A fresh store neither compresses nor stores, and has no file name.
  EXPECT_FALSE(fs.GetCompress());
  EXPECT_FALSE(fs.GetStore());
  EXPECT_EQ(fs.GetFileName(), "");
  fs.SetCompress(true);
  EXPECT_TRUE(fs.GetStore()) << "Compress True turns Store on";
  fs.SetCompress(false);
  EXPECT_TRUE(fs.GetStore()) << "Compress False leaves Store alone";

  struct {
    const char* path;
    const char* ext;
  } exts[] = {{"/a/viewer.exe", ".exe"}, {"/a.b/viewer", ""}, {"/a/x.tar.gz", ".gz"}, {"noext", ""}};
  // The extension comes from the last dot of the name part, so a dot in a folder does not count.
  for (auto& e : exts) {
    fs.SetFileName(e.path);
    EXPECT_EQ(fs.GetExtension(), e.ext) << e.path;
  }
  std::string real = Files.Write("real.wav", "RIFF");
  fs.SetFileName(real);
  EXPECT_EQ(fs.GetFileName(), real);
  DeleteFile(real);
  EXPECT_EQ(fs.GetFileName(), "") << "a path whose file is gone reads as empty";
}

TEST_F(FileSrcTest, AssigningFileNameDeletesTheTemporaryFile) {
  Bytes p = Payload(Files.Write("f.exe", "viewer"), false);
  TFileSource fs;
  TMemoryStream m(p);
  // Reading a payload makes the store hold a temporary file.
  fs.ReadFileData(m);
  std::string temp = fs.GetFileName();
  ASSERT_TRUE(FileExists(temp));
  std::string other = Files.Write("other.exe", "x");
  fs.SetFileName(other);
  // Assigning another name deletes the temporary file, and the store no longer counts as
  // temporary.
  EXPECT_FALSE(FileExists(temp));
  EXPECT_FALSE(fs.IsTemporary());
  EXPECT_EQ(fs.GetFileName(), other);
  DeleteFile(other);
  // The outside file is only named, not owned: once it is deleted, the name reads as empty.
  EXPECT_EQ(fs.GetFileName(), "");
}

TEST_F(FileSrcTest, TempNamesAreExclusive) {
  // Two stores loaded in the same second take N = 0 and N = 1 (retried if a second passes).
  auto second = [] {
    // This is the second that appears in the name: local time, without a leading zero.
    time_t now = time(nullptr);
    struct tm lt;
    localtime_r(&now, &lt);
    return std::to_string(lt.tm_sec);
  };
  for (int attempt = 0;; ++attempt) {
    std::string before = second();
    TFileSource a, b;
    a.SetExtension(".exe");
    b.SetExtension(".exe");
    std::string pa = a.MakeTempFile(), pb = b.MakeTempFile();
    DeleteFile(pa);
    DeleteFile(pb);
    // If the clock moved to another second between the two readings, the names may carry a
    // different second, so the check is retried, at most three times.
    if (second() != before && attempt < 3) continue;
    // A temporary name is "~fs", the second, a counter from 0 and the extension, in the folder
    // TMPDIR names.
    EXPECT_EQ(pa, Tmp / ("~fs" + before + "0.exe"));
    EXPECT_EQ(pb, Tmp / ("~fs" + before + "1.exe"));
    break;
  }

  // Entries already there for every second (a file, a dangling link) are never reused or
  // followed.
  for (int s = 0; s < 60; ++s) {
    std::string base = Tmp / ("~fs" + std::to_string(s));
    // A dangling link at counter 0 for every second; its target must not be created.
    ASSERT_EQ(symlink((Files / "target").c_str(), (base + "0.wav").c_str()), 0);
    // A regular file at counter 1 for every second, which must not be overwritten.
    WriteFileBytes(base + "1.wav", std::string("keep"));
  }
  TFileSource c;
  c.SetExtension(".wav");
  std::string pc = c.MakeTempFile();
  // Counters 0 and 1 are taken whatever the current second, so the new file gets 2.
  EXPECT_EQ(pc.substr(pc.size() - 5), "2.wav");
  // The file is new and empty, not an old entry reused.
  EXPECT_EQ(FileSizeOf(pc), 0);
  EXPECT_FALSE(FileExists(Files / "target")) << "followed a link";
  struct stat st;
  ASSERT_EQ(stat(pc.c_str(), &st), 0);
  // Only the owner may read and write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileSrcTest, UncreatableTempFileGivesOpenError) {
  TFileSource fs;
  fs.SetExtension("." + std::string(300, 'x'));  // longer than a file name may be
  TMemoryStream m(Bytes{0, 0, 0, 0});
  try {
    fs.ReadFileData(m);
    FAIL();
  } catch (const EFOpenError& e) {
    // The message starts with the French open error and the path that was tried in Tmp.
    EXPECT_EQ(std::string(e.what()).rfind("Ne peut ouvrir le fichier " + Tmp.Path() + "/~fs", 0), 0u) << e.what();
  }
  // A failed creation leaves no temporary file registered.
  EXPECT_FALSE(fs.IsTemporary());
  fs.SetExtension("/../escape");
  // An extension holding a path step is refused rather than creating a file outside the folder.
  EXPECT_THROW(fs.MakeTempFile(), EFOpenError);
}

// Saves a form with two stores and reads it back, for plain storing, compressed storing and path
// only.
TEST_F(FileSrcTest, FormRoundTrip) {
  std::string viewer = Files.Write("viewer.exe", RandomString(100000, 9));
  std::string sound = Files.Write("sound.wav", TextString(5000));
  struct Case {
    const char* name;
    bool compress, store;
  } cases[] = {{"plain", false, true}, {"compressed", true, true}, {"path only", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes desc;
    {
      Tftest form;
      form.SetName("ftest");
      // The form owns the stores and deletes them along with itself.
      auto* fs = new TFileSource(&form);
      fs->SetName("fs");
      fs->SetFileName(viewer);
      fs->SetDisplayLabel("the viewer");
      fs->SetCompress(c.compress);
      fs->SetStore(c.store);
      auto* wav = new TFileSource(&form);
      wav->SetName("wav");
      wav->SetFileName(sound);
      wav->SetStore(true);
      // The description is taken while the form lives. The form and its stores are destroyed at
      // the end of this block.
      desc = SaveComponentDescription(form);
    }
    std::string text(desc.begin(), desc.end());
    EXPECT_EQ(text.find("FileData") != std::string::npos, true);  // wav always carries data
    // fs: with Store, FileData and no FileName; without, the FileName only.
    EXPECT_EQ(text.find("FileName") != std::string::npos, !c.store);

    std::string restored;
    {
      Tftest form;
      ReadComponentDescription(desc.data(), desc.size(), form);
      auto* fs = dynamic_cast<TFileSource*>(form.FindComponent("fs"));
      auto* wav = dynamic_cast<TFileSource*>(form.FindComponent("wav"));
      ASSERT_TRUE(fs && wav);
      EXPECT_EQ(fs->GetCompress(), c.compress);
      EXPECT_EQ(fs->GetStore(), c.store);
      EXPECT_EQ(fs->GetDisplayLabel(), "the viewer");
      EXPECT_EQ(fs->GetExtension(), ".exe");
      // Only a stored file is restored into a temporary file; otherwise the original path is read
      // back.
      EXPECT_EQ(fs->IsTemporary(), c.store);
      if (c.store) {
        restored = fs->GetFileName();
        // Restored files go in Tmp under the "~fs" prefix and keep the stored extension.
        EXPECT_EQ(restored.rfind(Tmp.Path() + "/~fs", 0), 0u) << restored;
        EXPECT_EQ(restored.substr(restored.size() - 4), ".exe");
        EXPECT_EQ(ReadFileBytes(restored), ReadFileBytes(viewer));
      } else {
        EXPECT_EQ(fs->GetFileName(), viewer);
      }
      EXPECT_EQ(ReadFileBytes(wav->GetFileName()), ReadFileBytes(sound));
    }
    // Destroying the loaded form deletes every restored copy.
    EXPECT_TRUE(Tmp.List().empty()) << "temporary files outlived their form";
    // Only temporary files are deleted, never a file a store merely names.
    EXPECT_TRUE(FileExists(viewer)) << "an outside file was deleted";
  }
}

TEST_F(FileSrcTest, LoadingAWrongPayloadFailsAndCleansUp) {
  Tftest form;
  auto* fs = new TFileSource(&form);
  fs->SetName("fs");
  fs->SetFileName(Files.Write("v.exe", TextString(1000)));
  fs->SetCompress(true);
  Bytes desc = SaveComponentDescription(form);
  // Damage the container's signature inside the description and fix the checksum, so that
  // the description is sound but its payload is not.
  std::string text(desc.begin(), desc.end());
  // The container signature appears as plain bytes in the description, so it can be found and
  // changed in place.
  size_t at = text.find("PMCS10");
  ASSERT_NE(at, std::string::npos);
  desc[at] = 'X';
  // Adler-32 seeded with 1 covers everything after the form header and is written little-endian
  // into bytes 12 to 15, where the reader checks it.
  uint32_t adler = Adler32(1, desc.data() + kFormHeaderSize, desc.size() - kFormHeaderSize);
  for (int i = 0; i < 4; ++i) desc[12 + size_t(i)] = uint8_t(adler >> (8 * i));
  {
    Tftest loaded;
    try {
      ReadComponentDescription(desc.data(), desc.size(), loaded);
      FAIL();
    } catch (const Exception& e) {
      // Reading fails on the payload alone, with the store's own message.
      EXPECT_STREQ(e.what(), "Wrong file type");
    }
    // The store created its temporary file before the payload failed, and the file stays while the
    // loaded form lives.
    EXPECT_EQ(Tmp.List().size(), 1u);
  }
  // Destroying the form removed it.
  EXPECT_TRUE(Tmp.List().empty());
}

// A restore removes the copies of the same file that killed programs left in the temporary
// folder (no holder), and nothing else: not a live store's file, not other bytes, not a link,
// not a name of another pattern.
TEST_F(FileSrcTest, ARestoreRemovesStaleCopiesOfTheSameFileOnly) {
  // The plain payload of a file with known bytes, which each load restores into a new temporary
  // file.
  const Bytes p = Payload(Files.Write("viewer.exe", "the viewer program"), false);
  auto load = [&p](TFileSource& fs) {
    fs.SetExtension(".bin");
    TMemoryStream m(p);
    fs.ReadFileData(m);
    return fs.GetFileName();
  };
  TFileSource live;
  // The live store holds its copy, which must survive the next restore.
  const std::string held = load(live);
  const std::string stale = Tmp.Write("~fs590.bin", "the viewer program");     // a killed program's
  const std::string other = Tmp.Write("~fs591.bin", "the viewer programme");   // other bytes
  const std::string pattern = Tmp.Write("~fsx.bin", "the viewer program");     // not our name
  const std::string shorter = Tmp.Write("~fs592.bin", "the viewer");           // other size
  // A link with a matching name points at a file with the same bytes; it is kept, neither followed
  // nor removed.
  std::filesystem::create_symlink(stale + ".kept", Tmp / "~fs593.bin");
  Tmp.Write("~fs590.bin.kept", "the viewer program");

  TFileSource next;
  // Restoring again runs the removal of stale copies.
  const std::string mine = load(next);
  EXPECT_FALSE(FileExists(stale)) << "the stale copy stayed";
  for (const std::string& kept : {held, other, pattern, shorter, Tmp / "~fs593.bin", mine})
    EXPECT_TRUE(FileExists(kept)) << kept;

  // The restored files are held while their stores live, and go with them.
  live.SetFileName("");
  next.SetFileName("");
  EXPECT_FALSE(FileExists(held));
  EXPECT_FALSE(FileExists(mine));
}
