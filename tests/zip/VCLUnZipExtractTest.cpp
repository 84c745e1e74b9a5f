// Protects the reader's extraction against Info-ZIP archives: selection, the check byte,
// stored and Deflate data, the CRC check, time stamps, progress, damaged archives, archives with
// bytes in front, and entry names that would leave the destination folder.
#include "zip/VCLUnZipExtract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <zlib.h>

#include "base/DosTime.h"
#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/TempDir.h"
#include "tests/zip/ZipFixtures.h"
#include "zip/VCLUnZip.h"

namespace {

int Sh(const std::string& cmd) { return std::system(cmd.c_str()); }

std::string Bytes(const std::string& path) {
  auto b = ReadFileBytes(path);
  return std::string(b.begin(), b.end());
}

// A page folder and its archive made by Info-ZIP with the archive password.
struct TArchive {
  TTempDir src, out;
  std::string zip;
  TArchive(const std::string& zipOptions = "-9", const std::string& password = "MQRV5T") {
    src.Write("index.htm", "<html><body>Hello</body></html>\n");
    std::string big;
    for (int i = 0; i < 40000; ++i) big += "line " + std::to_string(i) + " of the text\n";
    src.Write("big.txt", big);
    src.Write("empty.dat", "");
    std::string bin;
    for (int i = 0; i < 5000; ++i) bin += char((i * 7919) >> 3);
    src.Write("Pic.PNG", bin);
    Sh("touch -t 202001021304.06 " + src / "index.htm");
    zip = out / "pages.zip";
    EXPECT_EQ(Sh("cd " + src.Path() + " && zip -q -X " + zipOptions + " -P " + password + " " + zip + " *"), 0);
  }
};

TEST(UnZip, ExtractsEveryEntryIntactWithItsTime) {
  for (const char* options : {"-9", "-0"}) {
    SCOPED_TRACE(options);
    TArchive a(options);
    TTempDir dest;
    TVCLUnZip unzip;
    unzip.SetZipName(a.zip);
    unzip.DestDir = dest.Path();
    unzip.Password = "MQRV5T";
    unzip.OverwriteMode = Always;
    unzip.DoAll = true;
    std::vector<int> percents;
    unzip.OnTotalPercentDone = [&](TObject&, int p) { percents.push_back(p); };
    const std::string cwd = GetCurrentDir();
    EXPECT_EQ(unzip.UnZip(), 4);
    EXPECT_EQ(GetCurrentDir(), cwd);
    for (const char* name : {"index.htm", "big.txt", "empty.dat", "Pic.PNG"})
      EXPECT_EQ(Bytes(dest / name), Bytes(a.src / name)) << name;
    EXPECT_EQ(FileAge(dest / "index.htm"), FileAge(a.src / "index.htm"));
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
  }
}

// The total percentage of a full run ends at 100 and never goes back, whatever the last entry
// is: smaller than one output block, stored or deflated, empty, or skipped for its check byte.
TEST(UnZip, ProgressEndsAtHundredWhateverTheLastEntry) {
  struct TPart {
    std::string name, data, level, password;
  };
  struct Case {
    const char* name;
    std::vector<TPart> parts;  // added in this order, so the directory keeps it
  };
  const std::string big(100000, 'b');
  const Case cases[] = {
      {"small stored last", {{"big.txt", big, "-9", "MQRV5T"}, {"s.css", "a{b:c}", "-0", "MQRV5T"}}},
      {"small deflated last",
       {{"s.css", "a{b:c}", "-0", "MQRV5T"},
        {"INKFORGE.IFX", std::string(61, 'x'), "-9", "MQRV5T"},
        {"start.html", "<html><body>hello!!!</body></ht", "-9", "MQRV5T"}}},
      {"empty last", {{"s.css", "a{b:c}", "-0", "MQRV5T"}, {"empty.dat", "", "-9", "MQRV5T"}}},
      {"last skipped for its check byte",
       {{"s.css", "a{b:c}", "-0", "MQRV5T"}, {"other.htm", std::string(5000, 'o'), "-9", "OTHER1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir src, out, dest;
    const std::string zip = out / "p.zip";
    for (const auto& part : c.parts) {
      src.Write(part.name, part.data);
      ASSERT_EQ(Sh("cd " + src.Path() + " && zip -q -X " + part.level + " -P " + part.password + " " + zip +
                   " " + part.name),
                0);
    }
    TVCLUnZip unzip;
    unzip.SetZipName(zip);
    unzip.DestDir = dest.Path();
    unzip.Password = "MQRV5T";
    unzip.DoAll = true;
    std::vector<int> percents;
    unzip.OnTotalPercentDone = [&](TObject&, int p) { percents.push_back(p); };
    unzip.UnZip();
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
  }
}

// Raw Deflate stream (zlib, no wrapper) of size zero bytes.
std::string DeflatedZeros(size_t size) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<uint8_t> in(1 << 20, 0), out(1 << 16);
  std::string stream;
  for (size_t left = size;;) {
    const size_t n = std::min(left, in.size());
    left -= n;
    z.next_in = in.data();
    z.avail_in = unsigned(n);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    do {
      z.next_out = out.data();
      z.avail_out = unsigned(out.size());
      rc = deflate(&z, flush);
      stream.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
    if (rc == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return stream;
}

// Entries whose data decodes to more than their headers declare: a Deflate bomb and a stored
// entry whose sizes disagree. Nothing beyond the declared size is ever written, the partial file
// goes, the entry is not counted, and the entries around it come out whole.
TEST(UnZip, DataPastItsDeclaredSizeIsStoppedThere) {
  struct Case {
    const char* name;
    uint16_t method;
    std::string data;
  };
  const Case cases[] = {
      {"deflate bomb", kMethodDeflated, DeflatedZeros(64u << 20)},
      {"stored longer than declared", kMethodStored, std::string(5000, 's')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::Layout l;
    std::string a = fixture::MakeArchive({{"a.txt", "first"}, {"bomb.htm", c.data}, {"z.txt", "last"}}, &l);
    // Entry 1 declares 1,000 bytes and the method of the case.
    for (uint32_t at : {l.local[1] + 8, l.central[1] + 10}) fixture::PatchU16(a, at, c.method);
    fixture::PatchU32(a, l.local[1] + 22, 1000);
    fixture::PatchU32(a, l.central[1] + 24, 1000);
    TTempDir work, dest;
    const std::string zip = work.Write("bomb.zip", a);
    EXPECT_EQ(ExtractArchive(zip, dest.Path(), ""), 2);
    EXPECT_EQ(dest.List(), (std::vector<std::string>{"a.txt", "z.txt"}));
    EXPECT_EQ(dest.Read("z.txt"), "last");

    TVCLUnZip unzip;
    unzip.SetZipName(zip);
    unzip.ReadZip();
    TEntryExtractor extractor;
    size_t written = 0;
    extractor.OnWritten = [&](size_t n) { written += n; };
    EXPECT_EQ(extractor.Extract(unzip.ZipStream(), unzip.Files()->Item(1), dest / "b", ""),
              TExtractResult::TooLong);
    EXPECT_LE(written, 1000u);
    EXPECT_FALSE(FileExists(dest / "b"));
  }
}

TEST(UnZip, SelectsByPatternIgnoringCase) {
  struct Case {
    std::vector<std::string> patterns;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"INDEX.HTM"}, {"index.htm"}},
      {{"*.png"}, {"Pic.PNG"}},
      {{"*.txt", "empty.*"}, {"big.txt", "empty.dat"}},
      {{"nothing"}, {}},
  };
  TArchive a;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patterns[0]);
    TTempDir dest;
    EXPECT_EQ(ExtractArchive(a.zip, dest.Path(), "MQRV5T", c.patterns), int(c.expected.size()));
    EXPECT_EQ(dest.List(), c.expected);
  }
}

TEST(UnZip, WrongPasswordSkipsEntriesButCountsThem) {
  TArchive a("-9", "OTHER1");
  TTempDir dest;
  EXPECT_EQ(ExtractArchive(a.zip, dest.Path(), "MQRV5T"), 4);
  EXPECT_TRUE(dest.List().empty());
}

TEST(UnZip, CrcFailureDeletesTheOutputAndIsNotCounted) {
  TArchive a("-0");
  // Flip one byte of index.htm's stored data (after its 30 + 9 byte header and the 12 byte
  // encryption header): it decrypts to a wrong byte, so the CRC-32 differs.
  auto bytes = ReadFileBytes(a.zip);
  TVCLUnZip probe;
  probe.SetZipName(a.zip);
  probe.ReadZip();
  for (int i = 0; i < probe.Count(); ++i)
    if (probe.Entry(i).FileName == "index.htm") bytes[probe.Entry(i).RelativeOffset + 30 + 9 + 12 + 3] ^= 0x40;
  WriteFileBytes(a.zip, bytes);
  TTempDir dest;
  EXPECT_EQ(ExtractArchive(a.zip, dest.Path(), "MQRV5T"), 3);
  EXPECT_EQ(dest.List(), (std::vector<std::string>{"Pic.PNG", "big.txt", "empty.dat"}));
}

TEST(UnZip, DamagedArchivesRaiseTheReadersErrors) {
  TArchive a;
  auto bytes = ReadFileBytes(a.zip);
  TTempDir dest;
  {
    SCOPED_TRACE("no end record");
    WriteFileBytes(a.zip, bytes.data(), bytes.size() / 2);
    try {
      ExtractArchive(a.zip, dest.Path(), "MQRV5T");
      FAIL();
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Incomplete Zip File");
    }
  }
  {
    SCOPED_TRACE("Deflate data that stops before its final block");
    // Half of a raw Deflate stream stored as an entry, then marked as method 8 with the whole
    // stream's size in both headers.
    const std::string zip = dest / "cut.zip";
    ASSERT_EQ(Sh("python3 -c \"import zipfile,zlib,sys\n"
                 "c=zlib.compressobj(9,zlib.DEFLATED,-15)\n"
                 "d=c.compress(bytes(range(256))*400)+c.flush()\n"
                 "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                 "z.writestr('a.bin',d[:len(d)//2])\n"
                 "z.close()\n"
                 "b=bytearray(open(sys.argv[1],'rb').read())\n"
                 "n=(102400).to_bytes(4,'little')\n"
                 "b[8]=8\n"
                 "b[22:26]=n\n"
                 "i=b.find(b'PK\\x01\\x02')\n"
                 "b[i+10]=8\n"
                 "b[i+24:i+28]=n\n"
                 "open(sys.argv[1],'wb').write(b)\" " + zip),
              0);
    TTempDir out;
    try {
      ExtractArchive(zip, out.Path(), "");
      FAIL();
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Premature end of file reached");
    }
    EXPECT_TRUE(out.List().empty());  // the partial output is not kept
  }
}

TEST(UnZip, UnknownMethodIsReportedAndItsFileDropped) {
  TArchive a("-0");
  auto bytes = ReadFileBytes(a.zip);
  TVCLUnZip probe;
  probe.SetZipName(a.zip);
  probe.ReadZip();
  for (int i = 0; i < probe.Count(); ++i) {
    const auto& e = probe.Files()->Item(i);
    if (e.FileName != "index.htm") continue;
    bytes[e.RelativeOffset + 8] = 7;
    bytes[e.CentralOffset + 10] = 7;
  }
  WriteFileBytes(a.zip, bytes);
  TTempDir dest;
  TVCLUnZip unzip;
  unzip.SetZipName(a.zip);
  unzip.DestDir = dest.Path();
  unzip.Password = "MQRV5T";
  unzip.DoAll = true;
  std::vector<std::string> messages;
  unzip.OnMessage = [&](const std::string& caption, const std::string& text) {
    messages.push_back(caption + "|" + text);
  };
  EXPECT_EQ(unzip.UnZip(), 3);
  EXPECT_EQ(messages, std::vector<std::string>{"Zip Error|Unknown Compression Method"});
  EXPECT_FALSE(FileExists(dest / "index.htm"));
}

TEST(UnZip, ArchiveBehindOtherBytesIsFoundByItsLocalHeaders) {
  // Entry a.txt takes exactly 512 bytes with its local header (30 + 5 + 12 + 465), so b.txt
  // begins 512 bytes after it: in a copy with 512 bytes in front, b.txt's recorded offset
  // points at a.txt's header. Each entry must still come out as itself.
  TTempDir src, out, dest;
  src.Write("a.txt", std::string(465, 'a'));
  src.Write("b.txt", std::string(300, 'b'));
  const std::string zip = out / "x.zip";
  ASSERT_EQ(Sh("cd " + src.Path() + " && zip -q -X -0 -P MQRV5T " + zip + " a.txt b.txt"), 0);
  auto bytes = ReadFileBytes(zip);
  std::vector<uint8_t> copy(512, 0);
  copy.insert(copy.end(), bytes.begin(), bytes.end());
  WriteFileBytes(out / "copy.zip", copy);
  EXPECT_EQ(ExtractArchive(out / "copy.zip", dest.Path(), "MQRV5T"), 2);
  EXPECT_EQ(Bytes(dest / "a.txt"), std::string(465, 'a'));
  EXPECT_EQ(Bytes(dest / "b.txt"), std::string(300, 'b'));
}

TEST(UnZip, NamesNeverLeaveTheDestination) {
  TTempDir out, root;
  const std::string dest = root / "dest";
  ASSERT_TRUE(CreateDir(dest));
  const std::string zip = out / "evil.zip";
  ASSERT_EQ(Sh("python3 -c \"import zipfile,sys\n"
               "z=zipfile.ZipFile(sys.argv[1],'w')\n"
               "[z.writestr(n,'x') for n in ['../up.txt','/abs.txt','sub/../../up2.txt','..','ok/fine.txt']]\n"
               "z.close()\" " + zip),
            0);
  for (bool recreate : {false, true}) {
    SCOPED_TRACE(recreate);
    int n = ExtractArchive(zip, dest, "", {}, recreate);
    EXPECT_EQ(root.List(), recreate ? (std::vector<std::string>{"dest", "dest/ok", "dest/ok/fine.txt"})
                                    : (std::vector<std::string>{"dest", "dest/abs.txt", "dest/fine.txt",
                                                                "dest/up.txt", "dest/up2.txt"}));
    EXPECT_EQ(n, recreate ? 1 : 4);
    RemoveTree(dest);
    CreateDir(dest);
  }
}

TEST(UnZip, SafeOutputPathTable) {
  struct Case {
    std::string dir, name;
    bool recreate;
    std::string expected;
  };
  const Case cases[] = {
      {"", "a.htm", false, "/d/a.htm"},
      {"x/y/", "a.htm", false, "/d/a.htm"},
      {"x/y/", "a.htm", true, "/d/x/y/a.htm"},
      {"../", "a.htm", true, ""},
      {"x/../../", "a.htm", true, ""},
      {"/etc/", "a.htm", true, ""},
      {"./x/", "a.htm", true, "/d/x/a.htm"},
      {"", "..", false, ""},
      {"", ".", false, ""},
      {"", "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir + c.name);
    EXPECT_EQ(SafeOutputPath("/d/", c.dir, c.name, c.recreate), c.expected);
  }
}

}  // namespace
