// Build-time tool: turns a text list of messages ("key<TAB>text" lines, '#' comments) into
// the bytes of a string table: per entry a 16-bit little-endian key, an 8-bit length and the
// text; a key of 0 ends the table.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "base/LittleEndian.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: MakeStringTable MESSAGES.txt OUT.bin\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::string out, line;
  std::set<unsigned long> keys;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    unsigned long key = 0;
    try {
      key = tab == std::string::npos ? 0 : std::stoul(line.substr(0, tab));
    } catch (...) {
      key = 0;
    }
    std::string text = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    if (key == 0 || key > 0xFFFF || text.size() > 255 || !keys.insert(key).second) {
      std::cerr << argv[1] << ":" << lineNo << ": bad entry (key 1..65535, unique; text <= 255 bytes)\n";
      return 1;
    }
    uint8_t keyBytes[2];
    PutU16(keyBytes, uint16_t(key));
    out.append(reinterpret_cast<const char*>(keyBytes), 2);
    out += char(text.size());
    out += text;
  }
  out += std::string(2, '\0');  // the end key
  std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
  o.write(out.data(), std::streamsize(out.size()));
  if (!o.flush()) {
    std::cerr << argv[2] << ": cannot write\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
