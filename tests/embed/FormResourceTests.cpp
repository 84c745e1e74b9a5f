// A form description made at build time by inkembed and compiled in as a resource, read into
// a form as the programs read their start form; and inkembed's own commands and errors.
// (Built by a rule of its own in CMakeLists.txt, hence not named *Test.cpp.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "base/FileSystem.h"
#include "base/FormDescription.h"
#include "base/Streams.h"
#include "embed/FileSrc.h"
#include "platform/FormResources.h"
#include "tests/support/TempDir.h"

namespace {
class Tfstart : public TComponent {
public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "Tfstart"; }
};

const std::string kInkembed = std::string(INK_BINARY_DIR) + "/tools/inkembed";
// The file the build rule embedded.
const std::string kEmbedded = std::string(INK_SOURCE_DIR) + "/embed/Lzrw1kh.cpp";

// Runs inkembed with the arguments; returns its exit status, stderr in *err.
int Inkembed(const std::string& args, std::string* err = nullptr) {
  TTempDir out;
  std::string cmd = kInkembed + " " + args + " >/dev/null 2>" + out / "err";
  int rc = std::system(cmd.c_str());
  if (err) *err = out.Read("err");
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
}  // namespace

TEST(FormResource, StartFormRestoresItsFile) {
  std::string restored;
  {
    Tfstart form;
    ReadComponentResource("FSTART_TEST", form);
    EXPECT_EQ(form.GetName(), "fstart");
    auto* fs = dynamic_cast<TFileSource*>(form.FindComponent("fs"));
    ASSERT_NE(fs, nullptr) << "the loader did not create the component";
    EXPECT_TRUE(fs->GetStore());
    EXPECT_FALSE(fs->GetCompress());
    EXPECT_EQ(fs->GetExtension(), ".exe");
    restored = fs->GetFileName();
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(ReadFileBytes(restored), ReadFileBytes(kEmbedded));
  }
  EXPECT_FALSE(FileExists(restored)) << "the temporary file outlived the form";

  Tfstart other;
  EXPECT_THROW(ReadComponentResource("NO_SUCH_FORM", other), EFormDescriptionError);
}

TEST(Inkembed, StoreRestoreAndFormCommands) {
  TTempDir dir;
  std::string input = dir.Write("in.wav", std::string(50000, 'x') + "tail");
  for (const char* flag : {"", "--compress "}) {
    SCOPED_TRACE(flag);
    ASSERT_EQ(Inkembed(std::string("store ") + flag + input + " " + dir / "payload"), 0);
    ASSERT_EQ(Inkembed(std::string("restore ") + flag + dir / "payload " + dir / "out.wav"), 0);
    EXPECT_EQ(dir.Read("out.wav"), dir.Read("in.wav"));
  }
  // The compressed payload is exactly what TFileSource writes.
  TFileSource fs;
  fs.SetFileName(input);
  fs.SetCompress(true);
  TMemoryStream m;
  fs.WriteFileData(m);
  EXPECT_EQ(ReadFileBytes(dir / "payload"), m.Bytes());

  ASSERT_EQ(Inkembed("form --compress --label Sound Tfabout fs " + input + " " + dir / "fabout.ifd"), 0);
  Tfstart wrongClass;
  EXPECT_THROW(LoadComponentDescriptionFromFile(dir / "fabout.ifd", wrongClass), EFormDescriptionError);
}

TEST(Inkembed, FailuresGiveOneLineAndNonZeroStatus) {
  TTempDir dir;
  std::string payload = dir.Write("bad", "PMCS1Xjunk");
  struct Case {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"", 2, "no command given"},
      {"store", 2, "store takes 2 file arguments"},
      {"frobnicate a b", 2, "unknown command frobnicate"},
      {"store --fast a b", 2, "unknown option --fast"},
      {"store " + dir / "none " + dir / "p", 1, "fs cannot store file: " + dir / "none (file is missing)"},
      {"restore --compress " + payload + " " + dir / "o", 1, "Wrong file type"},
      {"restore " + dir / "none " + dir / "o", 1, "Ne peut ouvrir le fichier " + dir / "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string err;
    EXPECT_EQ(Inkembed(c.args, &err), c.status);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.rfind("inkembed: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  EXPECT_FALSE(FileExists(dir / "o")) << "a failed restore left its output";
  EXPECT_EQ(Inkembed("--help"), 0);
}
