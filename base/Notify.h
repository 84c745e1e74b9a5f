// Notices that the non-visual layers raise for the user: a one-way message with no answer.
#pragma once
#include <string>

// Where a lower layer (zip/, embed/) sends a message it wants the user to see without stopping
// to ask anything. The GUI plugs in an implementation that shows a message box (the program's
// caption, one OK button); tests plug in one that records the texts. ShowMessage may block
// until the user has read the text; it should not throw.
class TNotifier {
public:
  virtual ~TNotifier() = default;
  virtual void ShowMessage(const std::string& text) = 0;
};

// The default for code run without a user interface: the notice is dropped.
class TSilentNotifier : public TNotifier {
public:
  void ShowMessage(const std::string&) override {}
  static TSilentNotifier& Instance() {
    static TSilentNotifier silent;
    return silent;
  }
};
