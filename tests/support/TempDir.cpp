// Scratch folders for tests.
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TTempDir::TTempDir() {
  std::string templ = (fs::temp_directory_path() / "inktest-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place and makes the folder owner-only; failure throws, so every
  // TTempDir has a folder.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  FPath = templ;
}

TTempDir::~TTempDir() { RemoveTree(FPath); }

std::string TTempDir::Write(const std::string& name, const std::string& bytes) const {
  fs::path p = fs::path(FPath) / name;
  fs::create_directories(p.parent_path());
  // The temporary stream is closed, and so flushed, at the end of this statement, before Write
  // returns the full path.
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

// A missing file reads as an empty string.
std::string TTempDir::Read(const std::string& name) const {
  std::ifstream in(fs::path(FPath) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> TTempDir::List() const {
  std::vector<std::string> out;
  // Folders are listed as entries of their own, and links to folders are not descended.
  for (auto& e : fs::recursive_directory_iterator(FPath))
    out.push_back(fs::relative(e.path(), FPath).string());
  std::sort(out.begin(), out.end());
  return out;
}

bool RemoveTree(const std::string& path) {
  std::error_code ec;
  // Make unreadable folders removable again (tests take permissions away on purpose).
  for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
  // The result says whether the path is gone, not whether every step succeeded.
  return !fs::exists(path);
}
