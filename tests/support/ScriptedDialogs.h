// The dialogs of every test: answers from a queue and records every dialog shown. Pass it
// where a TDialogs is asked for, or install it for the whole program with TDialogsScope
// (ui/Dialogs.h).
//
//   TScriptedDialogs d;
//   d.Answers.push_back(TScriptedDialogs::Yes());
//   ... code under test ...
//   ASSERT_EQ(d.Shown.size(), 1u);
//   EXPECT_EQ(d.Shown[0].Text, "Do you wish to close Inkforge Wizard ?");
#pragma once
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Dialogs.h"

class TScriptedDialogs : public TDialogs {
public:
  enum class TKind { Message, YesNo, Input, Open, Save, List };

  // What one dialog showed.
  struct TShown {
    TKind Kind;
    std::string Caption;  // the caption asked for; the FLTK box may fall back to a default
    std::string Text;     // message, question or input prompt; file dialogs: Title
    TMsgIcon Icon = TMsgIcon::NoIcon;
    std::string Value;    // input box: the value it opened with
    TFileDialogOptions File;  // file dialogs: the options as given
    std::vector<std::string> Lines;  // question over a list: the list, then the two buttons
  };

  // One answer: Accept (OK/Yes/chosen) or not; Text is the typed value or the chosen path.
  struct TAnswerSpec {
    bool Accept = true;
    TAnswer YesNo = TAnswer::Yes;
    std::string Text;
  };
  static TAnswerSpec Yes() { return {true, TAnswer::Yes, {}}; }
  static TAnswerSpec No() { return {false, TAnswer::No, {}}; }
  static TAnswerSpec Closed() { return {false, TAnswer::Closed, {}}; }
  static TAnswerSpec Ok(const std::string& text = {}) { return {true, TAnswer::Yes, text}; }
  static TAnswerSpec Cancel() { return {false, TAnswer::No, {}}; }
  static TAnswerSpec Answer(TAnswer a) { return a == TAnswer::Yes ? Yes() : a == TAnswer::No ? No() : Closed(); }

  // Answers for questions, input boxes and file dialogs, in order; message boxes take none.
  // A dialog met with the queue empty throws std::logic_error (the test forgot one), unless
  // DefaultAnswer is set.
  std::deque<TAnswerSpec> Answers;
  bool HasDefault = false;
  TAnswerSpec DefaultAnswer;
  std::vector<TShown> Shown;
  // Called as each dialog is shown, before it is answered: lets a test look around.
  std::function<void(const TShown&)> OnShow;

  // Answers every dialog that finds the queue empty with a.
  void SetDefault(const TAnswerSpec& a) {
    HasDefault = true;
    DefaultAnswer = a;
  }

  void MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    Show({TKind::Message, caption, text, icon, {}, {}, {}});
  }
  TAnswer AskYesNo(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    Show({TKind::YesNo, caption, text, icon, {}, {}, {}});
    return Next().YesNo;
  }
  bool InputBox(const std::string& caption, const std::string& prompt,
                std::string& value) override {
    Show({TKind::Input, caption, prompt, TMsgIcon::NoIcon, value, {}, {}});
    const TAnswerSpec a = Next();
    if (!a.Accept) return false;
    value = a.Text.substr(0, 255);
    return true;
  }
  bool AskOverList(const std::string& caption, const std::string& text, const std::vector<std::string>& lines,
                   const std::string& yes, const std::string& no) override {
    TShown shown{TKind::List, caption, text, TMsgIcon::NoIcon, {}, {}, lines};
    shown.Lines.push_back(yes);
    shown.Lines.push_back(no);
    Show(shown);
    return Next().Accept;
  }
  bool OpenFile(TFileDialogOptions& options) override { return File(TKind::Open, options); }
  bool SaveFile(TFileDialogOptions& options) override { return File(TKind::Save, options); }

  // The texts of the shown dialogs, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const TShown& s : Shown) t.push_back(s.Text);
    return t;
  }
  // The shown dialogs as "kind|caption|text", a message box's kind marked with its icon:
  // "message" (none), "messagei", "messagew", "message!" (error), "message?"; then "ask",
  // "input", "open", "save".
  std::vector<std::string> Log() const {
    static const char* const kKinds[] = {"message", "ask", "input", "open", "save", "list"};
    static const char* const kMarks[] = {"", "i", "w", "!", "?"};
    std::vector<std::string> out;
    for (const TShown& s : Shown) {
      std::string kind = kKinds[int(s.Kind)];
      if (s.Kind == TKind::Message) kind += kMarks[int(s.Icon)];
      out.push_back(kind + "|" + s.Caption + "|" + s.Text);
    }
    return out;
  }

private:
  void Show(const TShown& shown) {
    Shown.push_back(shown);
    if (OnShow) OnShow(Shown.back());
  }
  TAnswerSpec Next() {
    if (Answers.empty()) {
      if (HasDefault) return DefaultAnswer;
      throw std::logic_error("TScriptedDialogs: no answer queued for \"" + Shown.back().Text +
                             "\"");
    }
    TAnswerSpec a = Answers.front();
    Answers.pop_front();
    return a;
  }
  bool File(TKind kind, TFileDialogOptions& options) {
    Show({kind, options.Title, options.Title, TMsgIcon::NoIcon, {}, options, {}});
    const TAnswerSpec a = Next();
    if (!a.Accept) return false;
    options.FileName = a.Text;
    return true;
  }
};
