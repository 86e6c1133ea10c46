/*
 * Puts a scripted person in front of a real main window, so that tests run without anyone at the
 * screen. Each dialog call is first recorded in Shown and then answered at once from a queue, with
 * an empty queue meaning cancel or No. TWindow_Under_Test hands the script to the window, keeps a
 * plain pointer to it for queuing and checking, and works the controls by their object names. The
 * free functions write and read the files that the tests need.
 */
#include "Main_Test_Support.h"

#include "Byte_Literals.h"
#include "Challenge_Fixture.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTest>

// Answers are used in the order they were queued. An empty queue gives the same result as a queued
// empty text: a cancelled dialog.
QString TScripted_Dialogs::Next_File_Answer()
{
  if (File_Answers.empty())
    return QString();
  QString Answer = File_Answers.front();
  File_Answers.pop_front();
  return Answer;
}

QString TScripted_Dialogs::Ask_Open_File_Name(QWidget*, const QString& Start_Folder, const QString& Filter)
{
  Shown.push_back({TKind::Open_File, TUser_Box_Icon::Question, QString(), Start_Folder, Filter, nullptr});
  return Next_File_Answer();
}

QString TScripted_Dialogs::Ask_Save_File_Name(QWidget*, const QString& File_Name, const QString& Filter)
{
  Shown.push_back({TKind::Save_File, TUser_Box_Icon::Question, QString(), File_Name, Filter, nullptr});
  return Next_File_Answer();
}

// TShown has no field for a second path, so the start folder goes into Caption and the offered
// file into Text.
QString TScripted_Dialogs::Ask_Compare_File_Name(QWidget*, const QString& Offered_File, const QString& Start_Folder,
                                                const QString& Filter)
{
  Shown.push_back({TKind::Compare_File, TUser_Box_Icon::Question, Start_Folder, Offered_File, Filter, nullptr});
  return Next_File_Answer();
}

void TScripted_Dialogs::Show_Message(QWidget*, TUser_Box_Icon Icon, const QString& Caption, const QString& Text)
{
  Shown.push_back({TKind::Message, Icon, Caption, Text, QString(), nullptr});
}

bool TScripted_Dialogs::Ask_Yes_No(QWidget*, TUser_Box_Icon Icon, const QString& Caption, const QString& Text)
{
  Shown.push_back({TKind::Yes_No, Icon, Caption, Text, QString(), nullptr});
  return Next_Answer();
}

bool TScripted_Dialogs::Ask_Yes_No_Default_No(QWidget*, TUser_Box_Icon Icon, const QString& Caption,
                                              const QString& Text)
{
  Shown.push_back({TKind::Yes_No_Default_No, Icon, Caption, Text, QString(), nullptr});
  return Next_Answer();
}

// The three kinds of question share this one queue, so a test must queue answers in the order the
// boxes will appear, whatever their kind.
bool TScripted_Dialogs::Next_Answer()
{
  if (Answers.empty())
    return false;
  const bool Answer = Answers.front();
  Answers.pop_front();
  return Answer;
}

bool TScripted_Dialogs::Ask_Ok_Cancel(QWidget*, TUser_Box_Icon Icon, const QString& Caption, const QString& Text)
{
  Shown.push_back({TKind::Ok_Cancel, Icon, Caption, Text, QString(), nullptr});
  return Next_Answer();
}

std::optional<TTMF_Block_Step> TScripted_Dialogs::Ask_Block_Step(QWidget*, const QString& Caption,
                                                                 TTMF_Block_Step Start)
{
  Shown.push_back({TKind::Block_Step, TUser_Box_Icon::Question, Caption, QString(), QString(), nullptr});
  Steps_Offered.push_back(Start);
  // There are two ways to cancel: an empty queue, or a queued nullopt, which lets a test cancel
  // one step and answer the next.
  if (Step_Answers.empty())
    return std::nullopt;
  const std::optional<TTMF_Block_Step> Answer = Step_Answers.front();
  Step_Answers.pop_front();
  return Answer;
}

void TScripted_Dialogs::Show_Modal(QDialog* Dialog)
{
  Shown.push_back({TKind::Modal, TUser_Box_Icon::Question, QString(), QString(), QString(), Dialog});
  if (Modal_Scripts.empty() || !Dialog)
    return;
  // The script leaves the queue before it runs, so a dialog opened from inside it takes the next
  // script and not the same one again. A null dialog returns earlier and uses up no script.
  const std::function<void(QDialog*)> Script = std::move(Modal_Scripts.front());
  Modal_Scripts.pop_front();
  Script(Dialog);
}

TWindow_Under_Test::TWindow_Under_Test()
{
  auto Scripted = std::make_unique<TScripted_Dialogs>();
  // The plain pointer is taken before ownership moves into the window, and it is valid only as
  // long as the window lives.
  Dialogs = Scripted.get();
  Window = std::make_unique<TMainForm>(std::move(Scripted));
  Probe = std::make_unique<TMainForm_Probe>(*Window);
  Window->show();
  // A window that is never exposed gives just a warning, so tests that do not depend on exposure
  // can still run.
  if (!QTest::qWaitForWindowExposed(Window.get()))
    qWarning("The window was not exposed");
}

void TWindow_Under_Test::Open(const QString& Path)
{
  // The answer must be queued first, because trigger does not return until the command has asked
  // for its file.
  Dialogs->File_Answers.push_back(Path);
  Trigger("ChallengeOpen_Item");
}

void TWindow_Under_Test::Trigger(const char* Item_Name) const
{
  Child<QAction>(Item_Name)->trigger();
}

QStringList TWindow_Under_Test::List_Lines() const
{
  return Lines_Of("List_Block_ListBox");
}

void TWindow_Under_Test::Click_Line(int Line) const
{
  Click_Line_Of("List_Block_ListBox", Line);
}

QStringList TWindow_Under_Test::Lines_Of(const char* List_Name) const
{
  const auto* List = Child<QListView>(List_Name);
  QStringList Lines;
  for (int Row = 0; Row < List->model()->rowCount(); ++Row)
    Lines.append(List->model()->index(Row, 0).data().toString());
  return Lines;
}

void TWindow_Under_Test::Click_Line_Of(const char* List_Name, int Line) const
{
  auto* List = Child<QListView>(List_Name);
  const QModelIndex Index = List->model()->index(Line, 0);
  // visualRect is in viewport coordinates, so a line scrolled out of view would be clicked outside
  // the viewport. Scrolling must come first.
  List->scrollTo(Index);
  QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::NoModifier, List->visualRect(Index).center());
}

std::vector<std::uint8_t> TWindow_Under_Test::Plain_Image() const
{
  return Plain_Bytes(Probe->Challenge_Data(), Probe->Xor_Key());
}

QString TWindow_Under_Test::Last_Text() const
{
  return Dialogs->Shown.empty() ? QString() : Dialogs->Shown.back().Text;
}

QString Summary_Value(const TWindow_Under_Test& Test, const char* Name)
{
  const auto* Label = Test.Child<QLabel>(Name);
  if (Label->isHidden())
    return QString();
  // For rich text, text() would return the markup, so the value is taken from the accessible name
  // instead.
  if (Label->textFormat() != Qt::RichText)
    return Label->text();
  QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(Label));
  return Interface ? Interface->text(QAccessible::Name) : QString();
}

void Write_Challenge(const QString& Path, const TChallenge_Fixture& Fixture)
{
  const std::vector<std::uint8_t> Bytes = Fixture.Plain_File();
  QFile File(Path);
  // A short write is as fatal as a failed open, so no test goes on with a truncated challenge.
  if (!File.open(QIODevice::WriteOnly) ||
      File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<qint64>(Bytes.size())) !=
        static_cast<qint64>(Bytes.size()))
    qFatal("Cannot write the test challenge");
}

QByteArray File_Bytes(const QString& Path)
{
  // A file that cannot be opened gives the same empty result as an empty file.
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly))
    return QByteArray();
  return File.readAll();
}

std::string Test_Environment()
{
  std::string Name = "KorvaneTest";
  // Keeps ASCII letters and digits only: an application named Main_Start_Up_Test gives
  // KorvaneTestMainStartUpTest. The 0x80 limit is needed because isLetterOrNumber also accepts
  // letters of other scripts.
  for (const QChar Character : QCoreApplication::applicationName())
    if (Character.isLetterOrNumber() && Character.unicode() < 0x80)
      Name += static_cast<char>(Character.unicode());
  return Name;
}

QString Test_Name_List_Path()
{
  return QCoreApplication::applicationDirPath() + QStringLiteral("/Blocks-") + QString::fromStdString(Test_Environment()) +
         QStringLiteral(".Lst");
}

void Write_Test_Name_List(const QStringList& Names)
{
  QFile File(Test_Name_List_Path());
  if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qFatal("Cannot write the test name list");
  // Names are separated by CR LF with none after the last, and characters outside Latin-1 do not
  // survive the conversion.
  File.write(Names.join(QStringLiteral("\r\n")).toLatin1());
}
