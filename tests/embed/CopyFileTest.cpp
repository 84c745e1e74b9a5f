// File copier: chunked copy with progress, the destination-folder question, date, time and
// permissions kept, Movefile only after a complete copy, and the error messages.
#include "embed/CopyFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace {
// Records what the copier asks of its progress form: Show and Hide calls go to Calls as strings
// and each percentage goes to Positions, so a test can compare the exact sequence.
class TFakeProgress : public TCopyProgressView {
public:
  std::vector<std::string> Calls;
  std::vector<int> Positions;
  void Show(const std::string& caption, const std::string& label) override {
    Calls.push_back("show:" + caption + "|" + label);
  }
  void SetPosition(int percent) override { Positions.push_back(percent); }
  void Hide() override { Calls.push_back("hide"); }
};

class CopyFileTest : public ::testing::Test {
protected:
  // Every copy in these tests goes through the scripted dialogs and the fake progress view, so no
  // real window opens.
  CopyFileTest() {
    Copy.Dialogs = &Dialogs;
    Copy.ProgressView = &ProgressView;
  }
  TTempDir Dir;
  TScriptedDialogs Dialogs;
  TFakeProgress ProgressView;
  TCopyFile Copy;
};

// Builds n bytes whose pattern shifts after every 256 bytes through the i / 256 term, so a
// misplaced chunk changes the content.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(i * 31 + i / 256);
  return s;
}
}  // namespace

// The expectations imply 8192-byte reads with a rounded percentage after each non-empty chunk. For
// 3 * 8192 + 1 = 24577 bytes the chunks end at 8192, 16384, 24576 and 24577, giving 33.3, 66.7,
// 99.996 and 100, rounded to 33, 67, 100, 100.
TEST_F(CopyFileTest, CopiesWithProgressAtChunkEdges) {
  struct Case {
    size_t size;
    std::vector<int> positions;  // after each non-empty chunk
  } cases[] = {
      {0, {}},
      {1, {100}},
      {8192, {100}},  // two reads, the second returning 0
      {8193, {100, 100}},
      {3 * 8192 + 1, {33, 67, 100, 100}},
      {8 * 8192, {12, 25, 38, 50, 62, 75, 88, 100}},  // halves go to the even neighbour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ProgressView.Positions.clear();
    std::string content = Pattern(c.size);
    Copy.CopyFrom = Dir.Write("src.bin", content);
    Copy.CopyTo = Dir / "dst.bin";
    Copy.Execute();
    EXPECT_EQ(Dir.Read("dst.bin"), content);
    EXPECT_EQ(ProgressView.Positions, c.positions);
    if (!c.positions.empty()) {
      // Processed holds the last percentage reported.
      EXPECT_EQ(Copy.GetProcessed(), c.positions.back());
    }
    // Without Movefile the source stays.
    EXPECT_TRUE(FileExists(Copy.CopyFrom));
  }
  // An empty source leaves Processed where the last copy put it.
  EXPECT_EQ(Copy.GetProcessed(), 100);
  Copy.CopyFrom = Dir.Write("empty", "");
  Copy.Execute();
  EXPECT_EQ(Copy.GetProcessed(), 100);
  // None of these copies needed a question or a message, not even the empty source.
  EXPECT_TRUE(Dialogs.Shown.empty());
}

TEST_F(CopyFileTest, ProgressFormShowsCaptionAndNames) {
  Copy.CopyFrom = Dir.Write("a/x.exe", "12345");
  Copy.CopyTo = Dir / "y.exe";
  Copy.Caption = "Copying";
  Copy.ShowFileNames = true;
  Copy.Execute();
  // With ShowFileNames the label is the two file names without their folders, joined by " -> ".
  // The form is hidden after the copy.
  EXPECT_EQ(ProgressView.Calls, (std::vector<std::string>{"show:Copying|x.exe -> y.exe", "hide"}));

  ProgressView.Calls.clear();
  Copy.ShowFileNames = false;
  Copy.Execute();
  EXPECT_EQ(ProgressView.Calls, (std::vector<std::string>{"show:Copying|", "hide"}));

  ProgressView.Calls.clear();
  ProgressView.Positions.clear();
  Copy.Progress = false;
  Copy.Execute();
  EXPECT_TRUE(ProgressView.Calls.empty());
  EXPECT_TRUE(ProgressView.Positions.empty());
  // With Progress off nothing reaches the view, yet Processed still ends at 100.
  EXPECT_EQ(Copy.GetProcessed(), 100);
}

// Runs with and without TransferTimeDate over a destination that already exists, holds longer
// content and has mode 0600. The destination must be replaced whole and take the source's mode.
TEST_F(CopyFileTest, KeepsTimeAndPermissions) {
  const time_t past = 1000000000;  // 2001-09-09
  for (bool transfer : {true, false}) {
    SCOPED_TRACE(transfer);
    Copy.CopyFrom = Dir.Write("viewer", "\x7F" "ELF...");
    ASSERT_TRUE(FileSetMode(Copy.CopyFrom, 0755));
    ASSERT_TRUE(FileSetAge(Copy.CopyFrom, past));
    Copy.CopyTo = Dir.Write("target", "older and longer content");
    ASSERT_TRUE(FileSetMode(Copy.CopyTo, 0600));
    Copy.TransferTimeDate = transfer;
    time_t before = time(nullptr);
    Copy.Execute();
    EXPECT_EQ(Dir.Read("target"), "\x7F" "ELF...");
    EXPECT_EQ(FileGetMode(Copy.CopyTo), 0755) << "an executable must stay executable";
    if (transfer) {
      EXPECT_EQ(FileAge(Copy.CopyTo), past);
    } else {
      // Without transfer the destination keeps the time of the copy, at or after the moment taken
      // before Execute.
      EXPECT_GE(FileAge(Copy.CopyTo), before);
    }
  }
}

TEST_F(CopyFileTest, MovefileDeletesOnlyAfterACompleteCopy) {
  Copy.Movefile = true;
  Copy.CopyFrom = Dir.Write("src", Pattern(20000));
  Copy.CopyTo = Dir / "dst";
  Copy.Execute();
  // After a complete copy with Movefile the source is gone and the destination holds every byte.
  EXPECT_FALSE(FileExists(Copy.CopyFrom));
  EXPECT_EQ(Dir.Read("dst"), Pattern(20000));

  // A source whose reading fails: /proc/self/mem reads back EIO at offset 0.
  std::string failing = Dir / "failing";
  // Reading through this link fails at the first read, so the copy fails partway.
  ASSERT_EQ(symlink("/proc/self/mem", failing.c_str()), 0);
  Copy.CopyFrom = failing;
  Copy.CopyTo = Dir / "short";
  EXPECT_THROW(Copy.Execute(), EInOutError);
  struct stat st;
  // lstat checks the link itself, which must survive because the copy did not finish.
  EXPECT_EQ(lstat(failing.c_str(), &st), 0) << "source deleted after a failed copy";
  EXPECT_FALSE(FileExists(Dir / "short")) << "a short copy was left behind";
  // The form is hidden even when the copy raises.
  EXPECT_EQ(ProgressView.Calls.back(), "hide") << "the progress form stays up after a failure";

  // A destination that cannot be created.
  Copy.CopyFrom = Dir.Write("src2", "data");
  Copy.CopyTo = Dir.Path();  // a folder
  try {
    Copy.Execute();
    FAIL();
  } catch (const EFCreateError& e) {
    // A destination that is a folder fails at creation with the French message and its path, and
    // the source is kept.
    EXPECT_EQ(std::string(e.what()), "Ne peut créer le fichier " + Dir.Path());
  }
  EXPECT_TRUE(FileExists(Copy.CopyFrom));
}

// A missing source or an empty CopyTo ends the run quietly, and OnNotExists is shown only when it
// is not empty. A missing source is found before any question about a missing folder, and the
// progress form never opens.
TEST_F(CopyFileTest, NothingToCopy) {
  struct Case {
    const char* name;
    std::string from, to, onNotExists;
    std::vector<std::string> shown;
  } cases[] = {
      {"missing source", Dir / "none", Dir / "dst", "Nothing to copy", {"message||Nothing to copy"}},
      {"missing source, no message", Dir / "none", Dir / "dst", "", {}},
      {"empty CopyTo", Dir.Write("src", "x"), "", "Nothing to copy", {"message||Nothing to copy"}},
      {"missing source, missing folder", Dir / "none", Dir / "no/dst", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialogs.Shown.clear();
    Copy.CopyFrom = c.from;
    Copy.CopyTo = c.to;
    Copy.OnNotExists = c.onNotExists;
    Copy.Execute();
    EXPECT_EQ(Dialogs.Log(), c.shown);
    EXPECT_FALSE(FileExists(Dir / "dst"));
    EXPECT_TRUE(ProgressView.Calls.empty());
  }
}

// The missing folder is named with its trailing slash. No, or a closed dialog, gives a warning and
// creates nothing. Yes creates every level of the path and copies with no further message.
TEST_F(CopyFileTest, MissingDestinationFolder) {
  const std::string folder = Dir / "new/deep/";
  const std::string question = "ask||Destination Directory " + folder +
                               " doesn't exists...\n\nDo you want to create the directory ?";
  Copy.CopyFrom = Dir.Write("src", "payload");
  Copy.CopyTo = folder + "dst";
  for (TAnswer answer : {TAnswer::No, TAnswer::Closed}) {
    Dialogs.Shown.clear();
    Dialogs.Answers = {TScriptedDialogs::Answer(answer)};
    Copy.Execute();
    EXPECT_EQ(Dialogs.Log(), (std::vector<std::string>{question, "messagew||Process Aborted"}));
    EXPECT_FALSE(DirectoryExists(folder));
  }
  Dialogs.Shown.clear();
  Dialogs.Answers = {TScriptedDialogs::Yes()};
  Copy.Execute();
  EXPECT_EQ(Dialogs.Log(), (std::vector<std::string>{question}));
  EXPECT_EQ(Dir.Read("new/deep/dst"), "payload");

  // Without a dialogs object the question cannot be asked: the copy fails loudly.
  TCopyFile bare;
  bare.CopyFrom = Copy.CopyFrom;
  bare.CopyTo = Dir / "other/dst";
  try {
    bare.Execute();
    FAIL();
  } catch (const Exception& e) {
    // The exception carries only the first sentence of the question.
    EXPECT_EQ(std::string(e.what()), "Destination Directory " + Dir / "other/" + " doesn't exists...");
  }
}

TEST_F(CopyFileTest, PathWithoutFolderIsInTheCurrentFolder) {
  std::string old = GetCurrentDir();
  ChDir(Dir.Path());
  Copy.CopyFrom = Dir.Write("src", "here");
  // A name without a folder resolves against the current folder, which exists, so no question is
  // asked.
  Copy.CopyTo = "copy.txt";
  Copy.Execute();
  ChDir(old);
  EXPECT_TRUE(Dialogs.Shown.empty());
  EXPECT_EQ(Dir.Read("copy.txt"), "here");
}

// Progress and TransferTimeDate default on, Movefile and ShowFileNames default off, and Processed
// starts at 0.
TEST_F(CopyFileTest, PublishedPropertiesAndDefaults) {
  TCopyFile fresh;
  EXPECT_TRUE(fresh.Progress);
  EXPECT_TRUE(fresh.TransferTimeDate);
  EXPECT_FALSE(fresh.Movefile);
  EXPECT_FALSE(fresh.ShowFileNames);
  EXPECT_EQ(fresh.GetProcessed(), 0);
  TPropList props;
  fresh.GetPropertyInfo(props);
  std::vector<std::string> stored;
  // Only properties whose IsStored holds for the fresh component are kept. Its string properties
  // are empty and so left out.
  for (const TPropInfo& p : props)
    if (p.IsStored(fresh)) stored.push_back(p.Name);
  // Booleans always, empty strings never.
  EXPECT_EQ(stored, (std::vector<std::string>{"Progress", "ShowFileNames", "Movefile", "TransferTimeDate"}));
}
