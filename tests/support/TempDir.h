// A scratch folder for one test, removed with everything in it at the end.
#pragma once
#include <string>
#include <vector>

class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return FPath; }  // no trailing "/"
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }
  // Writes a file (folders created as needed) and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  // Names of everything below the folder, relative, sorted.
  std::vector<std::string> List() const;

private:
  std::string FPath;
};

// Removes a file or a folder tree; true when nothing is left.
bool RemoveTree(const std::string& path);
