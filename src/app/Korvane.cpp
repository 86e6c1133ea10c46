#include "gui/About.h"
#include "gui/Main.h"
#include "gui/User_Dialogs.h"

#include "Korvane_Version.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <memory>
#include <utility>

namespace
{

// For tools/screenshot.sh only: the Open dialog answers once with a given file, every other dialog is
// the real one. Nothing of it runs unless KORVANE_SCREENSHOT_OPEN is set.
class TScreenshot_Dialogs final : public TUser_Dialogs
{
public:
  TScreenshot_Dialogs(QString Open_Once, std::unique_ptr<TUser_Dialogs> Real)
      : Open_Once(std::move(Open_Once)), Real(std::move(Real))
  {
  }

  QString Ask_Open_File_Name(QWidget* Parent, const QString& Start_Folder, const QString& Filter) override
  {
    if (!Open_Once.isEmpty())
      return std::exchange(Open_Once, QString());
    return Real->Ask_Open_File_Name(Parent, Start_Folder, Filter);
  }
  QString Ask_Save_File_Name(QWidget* Parent, const QString& File_Name, const QString& Filter) override
  {
    return Real->Ask_Save_File_Name(Parent, File_Name, Filter);
  }
  void Show_Message(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) override
  {
    Real->Show_Message(Parent, Icon, Caption, Text);
  }
  bool Ask_Yes_No(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) override
  {
    return Real->Ask_Yes_No(Parent, Icon, Caption, Text);
  }
  bool Ask_Ok_Cancel(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) override
  {
    return Real->Ask_Ok_Cancel(Parent, Icon, Caption, Text);
  }
  void Show_Modal(QDialog* Dialog) override { Real->Show_Modal(Dialog); }

private:
  QString Open_Once;
  std::unique_ptr<TUser_Dialogs> Real;
};

// The screenshot script's requests, read from the environment once the window is up: open a challenge
// (KORVANE_SCREENSHOT_OPEN=path), select the line of a block as a person would
// (KORVANE_SCREENSHOT_SELECT=line), then open the Challenge menu (KORVANE_SCREENSHOT_MENU=1) or the
// about box (KORVANE_SCREENSHOT_ABOUT=1).
void Run_Screenshot_Requests(TMainForm* Window)
{
  if (qEnvironmentVariableIsSet("KORVANE_SCREENSHOT_OPEN"))
    if (auto* Open_Item = Window->findChild<QAction*>(QStringLiteral("ChallengeOpen_Item")))
      Open_Item->trigger();
  bool Line_Given = false;
  const int Line = qEnvironmentVariableIntValue("KORVANE_SCREENSHOT_SELECT", &Line_Given);
  if (Line_Given)
    if (auto* List = Window->findChild<QListView*>(QStringLiteral("List_Block_ListBox")))
    {
      const QModelIndex Index = List->model()->index(Line, 0);
      List->setFocus();
      List->setCurrentIndex(Index);
      List->scrollTo(Index);
    }
  if (qEnvironmentVariableIntValue("KORVANE_SCREENSHOT_MENU") == 1)
    if (auto* Menu = Window->findChild<QMenu*>(QStringLiteral("Challenge_Menu")))
      Window->menuBar()->setActiveAction(Menu->menuAction());
  if (qEnvironmentVariableIntValue("KORVANE_SCREENSHOT_ABOUT") == 1)
    if (auto* About_Item = Window->findChild<QAction*>(QStringLiteral("HelpAboutItem")))
      About_Item->trigger();
}

}

int main(int Argument_Count, char** Arguments)
{
  QApplication Application(Argument_Count, Arguments);
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  QApplication::setApplicationVersion(QString::fromLatin1(Korvane_Version));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/korvane.png")));

  std::unique_ptr<TUser_Dialogs> Dialogs = Make_Qt_User_Dialogs();
  const QString Screenshot_File = qEnvironmentVariable("KORVANE_SCREENSHOT_OPEN");
  if (!Screenshot_File.isEmpty())
    Dialogs = std::make_unique<TScreenshot_Dialogs>(Screenshot_File, std::move(Dialogs));

  MainForm = new TMainForm(std::move(Dialogs));
  MainForm->setAttribute(Qt::WA_DeleteOnClose, false);
  AboutBox = new TAboutBox;
  MainForm->show();
  if (qEnvironmentVariableIsSet("KORVANE_SCREENSHOT_OPEN") || qEnvironmentVariableIsSet("KORVANE_SCREENSHOT_SELECT") ||
      qEnvironmentVariableIsSet("KORVANE_SCREENSHOT_MENU") || qEnvironmentVariableIsSet("KORVANE_SCREENSHOT_ABOUT"))
    QTimer::singleShot(300, MainForm, [] { Run_Screenshot_Requests(MainForm); });

  const int Result = QApplication::exec();
  delete AboutBox;
  AboutBox = nullptr;
  delete MainForm;
  MainForm = nullptr;
  return Result;
}
