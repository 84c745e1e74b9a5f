// TStringList line splitting and its text files.
#include "base/StringList.h"

#include "base/Cp1252.h"
#include "base/Exceptions.h"
#include "base/Streams.h"

static void CheckIndex(int index, int count) {
  // Valid indexes run from 0 to count - 1; the message carries the bad index.
  if (index < 0 || index >= count) throw EListError(Format(msg::ListIndexError, {IntToStr(index)}));
}

const std::string& TStringList::operator[](int index) const {
  CheckIndex(index, Count());
  return FLines[size_t(index)];
}

std::string& TStringList::operator[](int index) {
  CheckIndex(index, Count());
  return FLines[size_t(index)];
}

void TStringList::Insert(int index, const std::string& line) {
  // Unlike the other methods, Insert accepts index == Count, which appends.
  if (index < 0 || index > Count()) throw EListError(Format(msg::ListIndexError, {IntToStr(index)}));
  FLines.insert(FLines.begin() + index, line);
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count());
  FLines.erase(FLines.begin() + index);
}

std::string TStringList::LineOrEmpty(int index) const {
  return index >= 0 && index < Count() ? FLines[size_t(index)] : std::string();
}

std::string TStringList::GetText() const {
  std::string out;
  // The last line also gets CR LF; an empty list gives "".
  for (const auto& line : FLines) out += line + "\r\n";
  return out;
}

void TStringList::SetText(const std::string& text) {
  FLines.clear();
  // Text after the first NUL is ignored.
  size_t end = text.find('\0');
  if (end == std::string::npos) end = text.size();
  size_t i = 0;
  while (i < end) {
    size_t start = i;
    while (i < end && text[i] != '\r' && text[i] != '\n') ++i;
    FLines.push_back(text.substr(start, i - start));
    // Example: "a\r\nb\n\rc" gives "a", "b", "" and "c". A trailing "x\n" ends after "x", and
    // empty text gives no lines.
    if (i < end && text[i++] == '\r' && i < end && text[i] == '\n') ++i;  // CR LF is one end
  }
}

void TStringList::LoadFromFile(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  SetText(Cp1252ToUtf8(std::string(bytes.begin(), bytes.end())));
}

void TStringList::SaveToFile(const std::string& path) const {
  // The encoding is converted before the file is opened, so a conversion failure leaves the file
  // untouched.
  std::string bytes = Utf8ToCp1252(GetText());
  WriteFileBytes(path, bytes);
}
