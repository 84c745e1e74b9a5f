// Protects the entry cipher: the buffer loops against the byte rules, the 12-byte header, and
// both directions against Info-ZIP (its encrypted entries decrypt with our code, and unzip
// reads an entry we encrypted).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/TempDir.h"
#include "zip/Crc32.h"
#include "zip/ZipCrypt.h"

namespace {

// Reads a little-endian 16-bit field, low byte first; b.at throws std::out_of_range when either
// byte lies past the end, so a bad offset ends the test with an exception.
uint16_t GetU16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
// Joins two 16-bit halves, lower address first, giving the little-endian 32-bit value the archive
// format stores.
uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(GetU16(b, at)) | uint32_t(GetU16(b, at + 2)) << 16;
}
// Appends v low byte first; the comma operator runs both appends left to right.
void PutU16(std::string& s, uint16_t v) { s += char(v & 0xFF), s += char(v >> 8); }
void PutU32(std::string& s, uint32_t v) { PutU16(s, uint16_t(v)), PutU16(s, uint16_t(v >> 16)); }

// The shell's command -v exits 0 only when the tool is found on PATH, which lets the Info-ZIP
// tests skip instead of fail.
bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// One entry as the central directory describes it, with its data located.
struct Entry {
  std::string name;
  uint16_t flags, method, time;
  uint32_t crc, compressedSize, size;
  // Offset of the first byte after the local header, where the 12-byte encryption header and then
  // the entry's cipher bytes begin.
  size_t dataOffset;
};

// Just enough of the archive format to find the entries (no comment, one disk).
std::vector<Entry> Entries(const std::vector<uint8_t>& zip) {
  // Assumes the archive has no comment: the end record is then exactly its 22 fixed bytes at the
  // end of the file.
  size_t end = zip.size() - 22;
  EXPECT_EQ(GetU32(zip, end), 0x06054B50u);
  // The end record holds the central directory's start at offset 16 and the total entry count at
  // offset 10.
  size_t p = GetU32(zip, end + 16);
  std::vector<Entry> out;
  // Counts down from the entry count, so an archive with zero entries yields an empty vector.
  for (uint16_t n = GetU16(zip, end + 10); n > 0; --n) {
    EXPECT_EQ(GetU32(zip, p), 0x02014B50u);
    Entry e;
    // Central header offsets read here: flags 8, method 10, time 12, CRC 16, compressed size 20,
    // size 24, name length 28, extra 30, comment 32, local header offset 42, name from 46.
    e.flags = GetU16(zip, p + 8);
    e.method = GetU16(zip, p + 10);
    e.time = GetU16(zip, p + 12);
    e.crc = GetU32(zip, p + 16);
    e.compressedSize = GetU32(zip, p + 20);
    e.size = GetU32(zip, p + 24);
    uint16_t nameLen = GetU16(zip, p + 28);
    e.name.assign(zip.begin() + long(p + 46), zip.begin() + long(p + 46 + nameLen));
    size_t local = GetU32(zip, p + 42);
    EXPECT_EQ(GetU32(zip, local), 0x04034B50u);
    // Data starts after the local header's 30 fixed bytes plus its own name and extra lengths
    // (offsets 26 and 28), which may differ from the central header's.
    e.dataOffset = local + 30 + GetU16(zip, local + 26) + GetU16(zip, local + 28);
    // The next central header follows 46 fixed bytes plus this one's name, extra and comment.
    p += 46 + nameLen + GetU16(zip, p + 30) + GetU16(zip, p + 32);
    out.push_back(e);
  }
  return out;
}

// A fixed seed gives the same bytes on every run; char(rng()) keeps only the low 8 bits, so any
// byte value, zero included, can occur.
std::string RandomText(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, ' ');
  for (auto& c : s) c = char(rng());
  return s;
}

}  // namespace

TEST(ZipCrypt, InitialKeysAndPasswordUpdate) {
  TZipKeys keys;
  EXPECT_EQ(keys.Key0(), 0x12345678u);
  EXPECT_EQ(keys.Key1(), 0x23456789u);
  EXPECT_EQ(keys.Key2(), 0x34567890u);
  TZipKeys manual;
  // Feeding each password byte through UpdateKeys must give the same keys as the password
  // constructor.
  for (char c : std::string("MQRV5T")) manual.UpdateKeys(uint8_t(c));
  TZipKeys fromPassword("MQRV5T");
  EXPECT_EQ(fromPassword.Key0(), manual.Key0());
  EXPECT_EQ(fromPassword.Key1(), manual.Key1());
  EXPECT_EQ(fromPassword.Key2(), manual.Key2());
  EXPECT_NE(fromPassword.Key2(), keys.Key2());
}

TEST(ZipCrypt, BufferLoopsEqualTheByteRules) {
  std::string plain = RandomText(5000, 3);
  // Lengths 0, 1, 13 and 5000 cover an empty buffer, a single byte, a short run and a long one.
  for (size_t len : {size_t(0), size_t(1), size_t(13), size_t(5000)}) {
    SCOPED_TRACE(len);
    TZipKeys byByte("pw"), byBuffer("pw");
    std::string expected = plain.substr(0, len), cipher = expected;
    for (auto& c : expected) c = char(byByte.EncryptByte(uint8_t(c)));
    byBuffer.EncryptBuffer(cipher.data(), cipher.size());
    EXPECT_EQ(cipher, expected);
    // Equal Key2 afterwards shows both paths advanced the key state over the same bytes, so later
    // calls continue one stream.
    EXPECT_EQ(byBuffer.Key2(), byByte.Key2()) << "the state continues alike";
    // Any cipher leaves an empty buffer unchanged, so the inequality is checked only for nonempty
    // input.
    if (len > 0) {
      EXPECT_NE(cipher, plain.substr(0, len));
    }

    // Each decryption starts from fresh keys for the same password, as the encryption did.
    TZipKeys d1("pw"), d2("pw");
    std::string back = cipher;
    d1.DecryptBuffer(back.data(), back.size());
    EXPECT_EQ(back, plain.substr(0, len));
    for (auto& c : cipher) c = char(d2.DecryptByte(uint8_t(c)));
    EXPECT_EQ(cipher, back);
  }
}

TEST(ZipCrypt, HeaderCarriesTheCrcAndChecksThePassword) {
  const uint32_t crc = 0xA1B2C3D4;
  TRandomGenerator rng;
  // A fixed seed makes the random header bytes the same on every run.
  rng.SetSeed(42);
  TZipKeys enc("MQRV5T");
  uint8_t header[kEncryptionHeaderSize];
  MakeEncryptionHeader(enc, crc, rng, header);

  TZipKeys dec("MQRV5T");
  uint8_t plain[kEncryptionHeaderSize];
  // With flags 0 (no data descriptor) the check byte comes from the CRC.
  EXPECT_TRUE(DecryptEncryptionHeader(dec, header, EncryptionCheckByte(0, crc, 0), plain));
  // Bytes 10 and 11 carry the CRC's upper half, low byte first: 0xA1B2C3D4 >> 16 is 0xA1B2, stored
  // as 0xB2 then 0xA1.
  EXPECT_EQ(plain[10], 0xB2);
  EXPECT_EQ(plain[11], 0xA1);
  // Decrypting the 12 header bytes moves dec's keys exactly as encrypting them moved enc's, so the
  // data that follows decrypts in step.
  EXPECT_EQ(dec.Key0(), enc.Key0()) << "both sides go on with the same state";

  // The password differs only in the case of its last letter.
  TZipKeys wrong("MQRV5t");
  EXPECT_FALSE(DecryptEncryptionHeader(wrong, header, EncryptionCheckByte(0, crc, 0)));
  // With flag bit 3 (0x0008) set, the check byte is the time's high byte, 0x7E21 >> 8 = 0x7E, and
  // the CRC is not used.
  EXPECT_EQ(EncryptionCheckByte(0x0008, crc, 0x7E21), 0x7E) << "data descriptor: time's high byte";
}

TEST(ZipCrypt, EmptyFileHeaderAndFreshRandomBytes) {
  TRandomGenerator rng;
  TMemoryStream a, b;
  TZipKeys ka("MQRV5T"), kb("MQRV5T");
  WriteEncryptionHeader(a, ka, 0, rng);  // the CRC of no data is 0
  WriteEncryptionHeader(b, kb, 0, rng);
  ASSERT_EQ(a.GetSize(), 12);
  ASSERT_EQ(b.GetSize(), 12);
  // Both headers share password and CRC, so they can differ only through their random bytes from
  // the one generator.
  EXPECT_NE(a.Bytes(), b.Bytes()) << "each header is reseeded and random";
  for (auto* m : {&a, &b}) {
    TZipKeys dec("MQRV5T");
    uint8_t plain[kEncryptionHeaderSize];
    EXPECT_TRUE(DecryptEncryptionHeader(dec, m->Bytes().data(), 0, plain));
    // The CRC of empty data is 0, so both check bytes decrypt to 0.
    EXPECT_EQ(plain[10], 0);
    EXPECT_EQ(plain[11], 0);
  }
}

TEST(ZipCrypt, DecryptsWhatInfoZipEncrypted) {
  if (!HaveTool("zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
  TTempDir dir;
  const std::string text = RandomText(70000, 9);
  dir.Write("data.bin", text);
  dir.Write("empty.txt", "");
  // -0 stores without compression, so each entry's data is just the 12-byte header followed by the
  // cipher bytes of the file.
  std::string cmd = "cd '" + dir.Path() + "' && zip -q -0 -P secret t.zip data.bin empty.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::vector<uint8_t> zip = ReadFileBytes(dir / "t.zip");
  std::vector<Entry> entries = Entries(zip);
  ASSERT_EQ(entries.size(), 2u);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    // Flag bit 0 marks an encrypted entry.
    ASSERT_EQ(e.flags & 1, 1) << "encrypted";
    ASSERT_EQ(e.method, 0);
    // A stored encrypted entry is exactly 12 bytes, its encryption header, longer than its
    // plaintext.
    ASSERT_EQ(e.compressedSize, e.size + 12);
    // Checked before building iterators over the entry's data range.
    ASSERT_LE(e.dataOffset + e.compressedSize, zip.size());
    TZipKeys keys("secret");
    // The check byte is derived from the entry's own flags, CRC and time, because zip may set the
    // data descriptor flag.
    EXPECT_TRUE(DecryptEncryptionHeader(keys, zip.data() + e.dataOffset,
                                        EncryptionCheckByte(e.flags, e.crc, e.time)));
    std::string data(zip.begin() + long(e.dataOffset + 12),
                     zip.begin() + long(e.dataOffset + e.compressedSize));
    keys.DecryptBuffer(data.data(), data.size());
    EXPECT_EQ(data, e.name == "data.bin" ? text : "");
    EXPECT_EQ(Crc32Of(data.data(), data.size()), e.crc);

    // Differs from the right password only in the case of its first letter.
    TZipKeys wrong("Secret");
    std::string other(zip.begin() + long(e.dataOffset + 12),
                      zip.begin() + long(e.dataOffset + e.compressedSize));
    bool headerOk = DecryptEncryptionHeader(wrong, zip.data() + e.dataOffset,
                                            EncryptionCheckByte(e.flags, e.crc, e.time));
    wrong.DecryptBuffer(other.data(), other.size());
    // The header check compares a single check byte and can pass for a wrong password, so only
    // header and data both coming out right counts as failure; the empty entry is excluded, since
    // decrypting no bytes gives equal empty strings under any password.
    EXPECT_FALSE(headerOk && other == data && !data.empty()) << "a wrong password gets nowhere";
  }
}

TEST(ZipCrypt, UnzipReadsWhatWeEncrypted) {
  if (!HaveTool("unzip")) GTEST_SKIP() << "Info-ZIP unzip is not installed";
  TTempDir dir;
  const struct {
    std::string name, data;
  } files[] = {{"page.htm", "<html>" + RandomText(20000, 5) + "</html>"}, {"empty.txt", ""}};
  // A stored-entry archive around our header and cipher bytes.
  std::string zip, central;
  TRandomGenerator rng;
  for (const auto& f : files) {
    uint32_t crc = Crc32Of(f.data.data(), f.data.size());
    // Fresh keys per entry: the header is written first and the data is then encrypted with the
    // same keys, continuing one stream.
    TZipKeys keys("MQRV5T");
    TMemoryStream header;
    WriteEncryptionHeader(header, keys, crc, rng);
    std::string data = f.data;
    keys.EncryptBuffer(data.data(), data.size());
    uint32_t offset = uint32_t(zip.size());
    std::string fields;  // from "version needed" to the extra length, shared by both headers
    // In order: version needed 20, flags 1 (encrypted), method 0 (stored), time 0 and date 0x21.
    PutU16(fields, 20), PutU16(fields, 1), PutU16(fields, 0), PutU16(fields, 0), PutU16(fields, 0x21);
    // The compressed size counts the 12-byte header; the uncompressed size does not.
    PutU32(fields, crc), PutU32(fields, uint32_t(data.size() + 12)), PutU32(fields, uint32_t(data.size()));
    PutU16(fields, uint16_t(f.name.size())), PutU16(fields, 0);
    PutU32(zip, 0x04034B50);
    zip += fields + f.name;
    zip.append(header.Bytes().begin(), header.Bytes().end());
    zip += data;
    PutU32(central, 0x02014B50), PutU16(central, 20);
    central += fields;
    // Comment length, disk number, internal and external attributes, then the local header's
    // offset recorded before this entry was written.
    PutU16(central, 0), PutU16(central, 0), PutU16(central, 0), PutU32(central, 0), PutU32(central, offset);
    central += f.name;
  }
  uint32_t cdOffset = uint32_t(zip.size());
  zip += central;
  // The two 16-bit disk numbers go out as one 32-bit zero; the entry counts of 2 match the two
  // files.
  PutU32(zip, 0x06054B50), PutU32(zip, 0), PutU16(zip, 2), PutU16(zip, 2);
  PutU32(zip, uint32_t(central.size())), PutU32(zip, cdOffset), PutU16(zip, 0);
  dir.Write("ours.zip", zip);

  std::string z = "'" + (dir / "ours.zip") + "'";
  // -t checks every entry, password and CRC included, and must exit 0.
  EXPECT_EQ(std::system(("unzip -qq -t -P MQRV5T " + z + " >/dev/null").c_str()), 0);
  for (const auto& f : files) {
    std::string out = dir / (f.name + ".out");
    // -p writes the entry's data to stdout, captured in a file for comparison.
    ASSERT_EQ(std::system(("unzip -p -P MQRV5T " + z + " " + f.name + " > '" + out + "'").c_str()), 0);
    std::vector<uint8_t> got = ReadFileBytes(out);
    EXPECT_EQ(std::string(got.begin(), got.end()), f.data) << f.name;
  }
  // A wrong password must make the check exit nonzero.
  EXPECT_NE(std::system(("unzip -qq -t -P wrong " + z + " >/dev/null 2>&1").c_str()), 0);
}
