#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "gui/Main.h"
#include "gui/User_Dialogs.h"
#include "image/Base_Structure.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QListView;
class TChallenge_Fixture;

// The person in front of the window, for tests: records every dialog and box the window shows and
// answers from the queues it was given. A dialog asked with no answer queued is cancelled, a question
// answered No (or Cancel).
class TScripted_Dialogs final : public TUser_Dialogs
{
public:
  enum class TKind
  {
    Open_File,
    Save_File,
    Compare_File,
    Message,
    Yes_No,
    Yes_No_Default_No,
    Ok_Cancel,
    Block_Step,
    Modal
  };

  class TShown
  {
  public:
    TKind Kind = TKind::Message;
    TUser_Box_Icon Icon = TUser_Box_Icon::Error;
    QString Caption;   // the box's caption, or for the compare dialog its start folder
    QString Text;      // the box's text, or for a file dialog its start folder or file name (offered file)
    QString Filter;    // file dialogs only
    QDialog* Dialog = nullptr;
  };

  QString Ask_Open_File_Name(QWidget* Parent, const QString& Start_Folder, const QString& Filter) override;
  QString Ask_Save_File_Name(QWidget* Parent, const QString& File_Name, const QString& Filter) override;
  QString Ask_Compare_File_Name(QWidget* Parent, const QString& Offered_File, const QString& Start_Folder,
                                const QString& Filter) override;
  void Show_Message(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) override;
  bool Ask_Yes_No(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) override;
  bool Ask_Yes_No_Default_No(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption,
                             const QString& Text) override;
  bool Ask_Ok_Cancel(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) override;
  std::optional<TTMF_Block_Step> Ask_Block_Step(QWidget* Parent, const QString& Caption,
                                                TTMF_Block_Step Start) override;
  void Show_Modal(QDialog* Dialog) override;

  std::deque<QString> File_Answers;  // an empty text cancels
  std::deque<bool> Answers;          // Yes / OK when true
  // Each modal dialog shown runs the next script, which plays the person (types, clicks OK); with
  // none queued the dialog closes untouched, rejected.
  std::deque<std::function<void(QDialog*)>> Modal_Scripts;
  std::deque<std::optional<TTMF_Block_Step>> Step_Answers; // nothing cancels
  std::vector<TTMF_Block_Step> Steps_Offered;              // the Start of every step asked
  std::vector<TShown> Shown;

private:
  // The next file dialog's answer, or a cancel when none is queued.
  QString Next_File_Answer();
  // The next queued answer, or No when none is.
  bool Next_Answer();
};

// Reads the window's state, which no control shows whole.
class TMainForm_Probe
{
public:
  explicit TMainForm_Probe(TMainForm& Window) : Window(Window) {}

  [[nodiscard]] std::uint8_t Xor_Key() const { return Window.Xor_Key; }
  [[nodiscard]] const QString& Current_Folder() const { return Window.Current_Folder; }
  [[nodiscard]] const QString& Current_File_Name() const { return Window.Current_File_Name; }
  [[nodiscard]] TFlexible_Byte_Array& Challenge_Data() const { return Window.Challenge_Data; }
  [[nodiscard]] const TTMF_Challenge_Block_Address_List* Block_List() const { return Window.Block_List.get(); }
  [[nodiscard]] std::int32_t Size_Delta() const { return Window.Size_Delta; }
  [[nodiscard]] std::int32_t Selected_Block() const { return Window.Selected_Block; }
  // The rebuild of the block list that every block command ends with (for benchmarks).
  void Rebuild() const { Window.List_Block_BitBtnClick(); }

private:
  TMainForm& Window;
};

// One window under test, shown offscreen, with its scripted person.
class TWindow_Under_Test
{
public:
  TWindow_Under_Test();

  template <typename TWidget>
  [[nodiscard]] TWidget* Child(const char* Name) const
  {
    auto* Found = Window->findChild<TWidget*>(QString::fromLatin1(Name));
    if (!Found)
      qFatal("The window has no %s", Name);
    return Found;
  }

  // Chooses the file in the Open dialog and triggers the Open menu item, as a person would.
  void Open(const QString& Path);
  void Trigger(const char* Item_Name) const;
  [[nodiscard]] QStringList List_Lines() const;
  // Clicks a line of the block list with the mouse.
  void Click_Line(int Line) const;
  // The same for any list view of the window, by its name.
  [[nodiscard]] QStringList Lines_Of(const char* List_Name) const;
  void Click_Line_Of(const char* List_Name, int Line) const;
  // The plain bytes of the window's image.
  [[nodiscard]] std::vector<std::uint8_t> Plain_Image() const;
  // The text of the last box shown, empty when none was.
  [[nodiscard]] QString Last_Text() const;

  TScripted_Dialogs* Dialogs = nullptr;
  std::unique_ptr<TMainForm> Window;
  std::unique_ptr<TMainForm_Probe> Probe;
};

// A value of the Summary page as assistive technology reads it, empty when its row is hidden.
[[nodiscard]] QString Summary_Value(const TWindow_Under_Test& Test, const char* Name);

// Writes the fixture's challenge as a file the editor opens.
void Write_Challenge(const QString& Path, const TChallenge_Fixture& Fixture);
[[nodiscard]] QByteArray File_Bytes(const QString& Path);

// The name list the tests' environment reads, beside the test program: an environment name of the
// test program's own, so that no shipped list is touched and test programs running side by side in
// one folder never share (nor remove) each other's list.
[[nodiscard]] std::string Test_Environment();
[[nodiscard]] QString Test_Name_List_Path();
void Write_Test_Name_List(const QStringList& Names);
