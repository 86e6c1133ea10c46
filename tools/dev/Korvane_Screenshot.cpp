// The editor as tools/screenshot.sh photographs it: the real window, started with the editor's own
// command line, then brought to the state the picture shows (a line of the block list selected as a
// person would, a page shown, another map compared with it, a menu or the about box open). Not installed; for the README's pictures.
#include "gui/About.h"
#include "gui/Korvane_Start.h"
#include "gui/Main.h"
#include "gui/Map_View.h"
#include "gui/User_Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QItemSelection>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

namespace
{
// The real dialogs, except that a question is answered Yes (a compressed map opens expanded); one whose
// Yes would lose something is still put to the person. Compare With picks the file given on the command line.
class TYes_Dialogs final : public TUser_Dialogs
{
public:
  TYes_Dialogs(std::unique_ptr<TUser_Dialogs> Real, QString Compare_Answer)
      : Real(std::move(Real)), Compare_Answer(std::move(Compare_Answer))
  {
  }

  QString Ask_Open_File_Name(QWidget* Parent, const QString& Start_Folder, const QString& Filter) override
  {
    return Real->Ask_Open_File_Name(Parent, Start_Folder, Filter);
  }
  QString Ask_Save_File_Name(QWidget* Parent, const QString& File_Name, const QString& Filter) override
  {
    return Real->Ask_Save_File_Name(Parent, File_Name, Filter);
  }
  QString Ask_Compare_File_Name(QWidget*, const QString&, const QString&, const QString&) override
  {
    return Compare_Answer;
  }
  void Show_Message(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) override
  {
    Real->Show_Message(Parent, Icon, Caption, Text);
  }
  bool Ask_Yes_No(QWidget*, TUser_Box_Icon, const QString&, const QString&) override { return true; }
  bool Ask_Yes_No_Default_No(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption,
                             const QString& Text) override
  {
    return Real->Ask_Yes_No_Default_No(Parent, Icon, Caption, Text);
  }
  bool Ask_Ok_Cancel(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) override
  {
    return Real->Ask_Ok_Cancel(Parent, Icon, Caption, Text);
  }
  std::optional<TTMF_Block_Step> Ask_Block_Step(QWidget* Parent, const QString& Caption,
                                                TTMF_Block_Step Start) override
  {
    return Real->Ask_Block_Step(Parent, Caption, Start);
  }
  void Show_Modal(QDialog* Dialog) override { Real->Show_Modal(Dialog); }

private:
  std::unique_ptr<TUser_Dialogs> Real;
  QString Compare_Answer;
};

// Selects a line of one of the window's lists as a person would.
void Select_Line(TMainForm& Window, const char* List_Name, int Line)
{
  if (auto* List = Window.findChild<QListView*>(QString::fromLatin1(List_Name)))
  {
    const QModelIndex Index = List->model()->index(Line, 0);
    List->setFocus();
    List->setCurrentIndex(Index);
    List->scrollTo(Index);
  }
}

// Selects the lines of the blocks FIRST-LAST, comma-separated ("3,7-12"), as Shift and Ctrl clicks would.
void Select_Blocks(TMainForm& Window, const QString& Blocks)
{
  auto* List = Window.findChild<QListView*>(QStringLiteral("List_Block_ListBox"));
  if (!List)
    return;
  QItemSelection Lines;
  for (const QString& Item : Blocks.split(QLatin1Char(','), Qt::SkipEmptyParts))
  {
    const QStringList Ends = Item.split(QLatin1Char('-'));
    const int First = Ends.front().toInt();
    const int Last = Ends.back().toInt();
    Lines.select(List->model()->index(First + 1, 0), List->model()->index(Last + 1, 0));
  }
  List->setFocus();
  List->selectionModel()->select(Lines, QItemSelectionModel::ClearAndSelect);
}

// Selects every block in the cells from (X0, Y0) to (X1, Y1) ("X0,Y0,X1,Y1"), as a rectangle dragged
// on the Map page does; the Map page must have been shown.
void Select_Cells(TMainForm& Window, const QString& Corners)
{
  auto* View = Window.findChild<TMap_View*>(QStringLiteral("Map_View"));
  const QStringList Numbers = Corners.split(QLatin1Char(','));
  if (!View || Numbers.size() != 4)
    return;
  emit View->Cells_Selected(View->Blocks_In_Cells(Numbers[0].toUInt(), Numbers[1].toUInt(), Numbers[2].toUInt(),
                                                  Numbers[3].toUInt()),
                            false);
  View->setFocus();
}

void Show_Page(TMainForm& Window, const QString& Caption)
{
  auto* Pages = Window.findChild<QTabWidget*>(QStringLiteral("Main_PageControl"));
  for (int Page = 0; Pages && Page < Pages->count(); ++Page)
    if (Pages->tabText(Page).remove(QLatin1Char('&')) == Caption)
      Pages->setCurrentIndex(Page);
}

void Trigger(TMainForm& Window, const char* Item)
{
  if (auto* Action = Window.findChild<QAction*>(QString::fromLatin1(Item)))
    Action->trigger();
}
}

int main(int Argument_Count, char** Arguments)
{
  QApplication Application(Argument_Count, Arguments);
  Korvane_Describe_Application();
  QCommandLineParser Parser;
  Korvane_Describe_Command_Line(Parser);
  const QCommandLineOption Select_Option(QStringLiteral("select"), QStringLiteral("Select LINE of the block list."),
                                         QStringLiteral("LINE"));
  const QCommandLineOption Blocks_Option(QStringLiteral("select-blocks"),
                                         QStringLiteral("Select the blocks of LIST (\"3,7-12\") in the block list."),
                                         QStringLiteral("LIST"));
  const QCommandLineOption Cells_Option(QStringLiteral("select-cells"),
                                        QStringLiteral("Select every block in the cells X0,Y0 to X1,Y1 of the Map page."),
                                        QStringLiteral("X0,Y0,X1,Y1"));
  const QCommandLineOption Page_Option(QStringLiteral("page"), QStringLiteral("Show the page of this caption."),
                                       QStringLiteral("CAPTION"));
  const QCommandLineOption Menu_Option(QStringLiteral("menu"), QStringLiteral("Open the Challenge menu."));
  const QCommandLineOption About_Option(QStringLiteral("about"), QStringLiteral("Open the about box."));
  const QCommandLineOption Compare_Option(QStringLiteral("compare"),
                                          QStringLiteral("Compare the open challenge with FILE."), QStringLiteral("FILE"));
  const QCommandLineOption Difference_Option(QStringLiteral("difference"),
                                             QStringLiteral("Select LINE of the differences (from 0)."),
                                             QStringLiteral("LINE"));
  Parser.addOptions({Select_Option, Blocks_Option, Cells_Option, Page_Option, Menu_Option, About_Option, Compare_Option,
                     Difference_Option});
  Parser.process(Application);

  TMainForm Window(std::make_unique<TYes_Dialogs>(Make_Qt_User_Dialogs(), Parser.value(Compare_Option)));
  TAboutBox About;
  Korvane_Show_Window(Window, About, Parser);
  // Once the window has settled, as a person would act on it.
  QTimer::singleShot(300, &Window, [&] {
    if (Parser.isSet(Select_Option))
      Select_Line(Window, "List_Block_ListBox", Parser.value(Select_Option).toInt());
    if (Parser.isSet(Blocks_Option))
      Select_Blocks(Window, Parser.value(Blocks_Option));
    if (Parser.isSet(Page_Option))
      Show_Page(Window, Parser.value(Page_Option));
    if (Parser.isSet(Cells_Option))
      Select_Cells(Window, Parser.value(Cells_Option));
    if (Parser.isSet(Compare_Option))
      Trigger(Window, "ChallengeCompare_Item");
    if (Parser.isSet(Difference_Option))
      Select_Line(Window, "Compare_ListBox", Parser.value(Difference_Option).toInt());
    if (Parser.isSet(Menu_Option))
      if (auto* Menu = Window.findChild<QMenu*>(QStringLiteral("Challenge_Menu")))
        Window.menuBar()->setActiveAction(Menu->menuAction());
    if (Parser.isSet(About_Option))
      Trigger(Window, "HelpAboutItem");
  });
  return QApplication::exec();
}
