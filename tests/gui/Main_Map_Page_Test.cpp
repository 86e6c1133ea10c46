#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"
#include "gui/Map_View.h"
#include "gui/Spin_Edit.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

namespace
{
// Block 0 and 1 stand alone; blocks 2, 3 and 4 are stacked in cell (7, 9), 4 the highest.
TChallenge_Fixture Stacked_Map()
{
  TChallenge_Fixture Fixture;
  Fixture.Environment(Test_Environment())
    .Add_Block("RoadMain", {0, 3, 1, 4})
    .Add_Block("Curve", {1, 20, 1, 5})
    .Add_Block("RoadMain", {2, 7, 1, 9})
    .Add_Block("Curve", {3, 7, 3, 9})
    .Add_Block("Loop", {0, 7, 5, 9});
  return Fixture;
}

// 6,000 blocks over a 100 x 60 grid, stacked up to four high in one cell of three, five names and
// every direction from 0 to 4.
TChallenge_Fixture Big_Map()
{
  TChallenge_Fixture Fixture;
  Fixture.Environment(Test_Environment());
  const char* const Names[] = {"RoadMain", "Curve", "Loop", "Checkpoint", "Finish"};
  for (std::uint32_t Block = 0; Block < 6000; ++Block)
  {
    const std::uint32_t Cell = Block * 7 % 6000 / (Block % 3 == 0 ? 1 : 4);
    Fixture.Add_Block(Names[Block * 13 % 5], {static_cast<std::uint8_t>(Block % 5), static_cast<std::uint8_t>(Cell % 100),
                                              static_cast<std::uint8_t>(1 + Block % 4), static_cast<std::uint8_t>(Cell / 100)});
  }
  return Fixture;
}

// The map's viewport as the window last painted it on the screen, whichever parts an edit repainted.
QImage Shown_On_Screen(const TMap_View& Map)
{
  const QPoint Corner = Map.viewport()->mapTo(Map.window(), QPoint(0, 0));
  return Map.screen()
    ->grabWindow(Map.window()->winId(), Corner.x(), Corner.y(), Map.viewport()->width(), Map.viewport()->height())
    .toImage()
    .convertToFormat(QImage::Format_RGB888);
}

// The colours a widget paints now, painted anew, without the alpha byte a copy may leave undefined.
QImage Painted_Pixels(QWidget& Widget)
{
  return Widget.grab().toImage().convertToFormat(QImage::Format_RGB888);
}
}

// The Map page: the map seen from above, in step with the block list, the inspector and every command.
class TMain_Map_Page_Test : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { Write_Test_Name_List({QStringLiteral("RoadMain"), QStringLiteral("Curve")}); }
  void cleanupTestCase() { QFile::remove(Test_Name_List_Path()); }

  void init()
  {
    QVERIFY(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
    Write_Challenge(Path, Stacked_Map());
    Test = std::make_unique<TWindow_Under_Test>();
  }

  void cleanup() { Test.reset(); }

  // Three tabs, the third "Map", all beside the rotation controls at the window's first size.
  void Three_Tabs_Beside_The_Rotation_Controls()
  {
    auto* Pages = Test->Child<QTabWidget>("Main_PageControl");
    QCOMPARE(Pages->count(), 3);
    QCOMPARE(Pages->tabText(2), QStringLiteral("Map"));
    QCOMPARE(Pages->widget(2)->objectName(), QStringLiteral("Map_TabSheet"));
    const QRect Last_Tab = Pages->tabBar()->tabRect(2);
    const int Tab_End = Pages->tabBar()->mapTo(Test->Window.get(), Last_Tab.topRight()).x();
    const int Controls_Start =
      Test->Child<TSpin_Edit>("Zone_Size_SpinEdit")->mapTo(Test->Window.get(), QPoint(0, 0)).x();
    QVERIFY2(Tab_End < Controls_Start, qPrintable(QStringLiteral("%1 >= %2").arg(Tab_End).arg(Controls_Start)));
    Show_Map();
    QVERIFY(!Map()->Has_Map());
    QVERIFY(Map()->Empty_Text().contains(QStringLiteral("Open a challenge")));
  }

  // Opened without Read Challenge, the page says why it shows no map, whether it was shown at the open
  // (before any challenge was open) or only after it.
  void Opened_Without_Read_Challenge_The_Page_Says_So_data()
  {
    QTest::addColumn<bool>("Shown_At_The_Open");
    QTest::newRow("page shown at the open") << true;
    QTest::newRow("page shown after the open") << false;
  }

  void Opened_Without_Read_Challenge_The_Page_Says_So()
  {
    QFETCH(bool, Shown_At_The_Open);
    Test->Trigger("ChallengeRead_Item");
    if (Shown_At_The_Open)
      Show_Map();
    Test->Open(Path);
    Show_Map();
    QVERIFY(!Map()->Has_Map());
    QCOMPARE(Map()->Empty_Text(), QStringLiteral("Nothing to show\nThe challenge was opened without Read Challenge: "
                                                 "its blocks were not read."));
  }

  // A click on a cell selects its highest block's line and fills the inspector; clicks again step down.
  void Clicking_A_Cell_Selects_Its_Blocks_One_By_One()
  {
    Test->Open(Path);
    Show_Map();
    QVERIFY(Map()->Has_Map());
    Click_Cell(20, 5);
    QCOMPARE(Current_Line(), 2);
    QVERIFY(!Test->Child<QWidget>("Block_Panel")->isHidden());
    QCOMPARE(Test->Child<TSpin_Edit>("Block_X_SpinEdit")->Value(), 20);
    QCOMPARE(Test->Child<QComboBox>("Block_Name_ComboBox")->currentText(), QStringLiteral("Curve"));
    for (const int Expected_Block : {4, 3, 2, 4})
    {
      Click_Cell(7, 9);
      QCOMPARE(Current_Line(), Expected_Block + 1);
      QCOMPARE(Map()->Selected_Block(), Expected_Block);
      QCOMPARE(Test->Child<TSpin_Edit>("Block_Z_SpinEdit")->Value(), Expected_Block == 4 ? 5 : Expected_Block == 3 ? 3 : 1);
    }
  }

  // Selecting a line in the list outlines its cell.
  void Selecting_A_Line_Selects_Its_Cell()
  {
    Test->Open(Path);
    Test->Click_Line(1);
    QCOMPARE(Map()->Selected_Block(), 0);
    Test->Click_Line(4);
    QCOMPARE(Map()->Selected_Block(), 3);
    Show_Map();
    QCOMPARE(Map()->Selected_Block(), 3);
  }

  // The picture follows a block saved, a rename, -90 and its undo, Open, Reload and Read Challenge off.
  void The_Picture_Follows_Every_Command()
  {
    Test->Open(Path);
    Show_Map();
    QCOMPARE(Map()->Layout().Find(0)->X, 3);

    Test->Click_Line(1);
    Test->Child<TSpin_Edit>("Block_X_SpinEdit")->Set_Value(12);
    Test->Child<QPushButton>("Block_Save_BitBtn")->click();
    QCOMPARE(Map()->Layout().Find(0)->X, 12);

    // A rename shows in the names the cells are coloured by, for every block of the type.
    Test->Click_Line(1);
    Test->Dialogs->Answers.push_back(true);
    QTest::mouseClick(Test->Child<QWidget>("Block_Name_Unlock_SpeedButton"), Qt::LeftButton);
    Test->Child<QComboBox>("Block_Name_ComboBox")->setEditText(QStringLiteral("RoadMainWide"));
    Test->Child<QPushButton>("Block_Save_BitBtn")->click();
    QCOMPARE(Map()->Layout().Name(*Map()->Layout().Find(0)), std::string("RoadMainWide"));
    QCOMPARE(Map()->Layout().Name(*Map()->Layout().Find(2)), std::string("RoadMainWide"));
    QCOMPARE(Map()->Layout().Find(0)->Colour, TMF_Name_Colour_Index("RoadMainWide"));

    Test->Child<TSpin_Edit>("Zone_Size_SpinEdit")->Set_Value(31);
    Test->Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    QCOMPARE(Map()->Layout().Find(0)->X, 4);
    QCOMPARE(Map()->Layout().Find(0)->Y, 31 - 12);
    QCOMPARE(Map()->Layout().Find(0)->Direction, 3);
    Test->Trigger("EditUndo_Item");
    QCOMPARE(Map()->Layout().Find(0)->X, 12);
    Test->Trigger("EditUndo_Item");
    QCOMPARE(Map()->Layout().Name(*Map()->Layout().Find(0)), std::string("RoadMain"));

    Test->Trigger("ChallengeReload_Item");
    QCOMPARE(Map()->Layout().Find(0)->X, 3);

    Test->Trigger("ChallengeRead_Item");
    Test->Trigger("ChallengeReload_Item");
    QVERIFY(!Map()->Has_Map());
    QVERIFY(Map()->Empty_Text().contains(QStringLiteral("Read Challenge")));

    Test->Trigger("ChallengeRead_Item");
    TChallenge_Fixture Other;
    Other.Environment(Test_Environment()).Add_Block("Loop", {0, 40, 1, 50});
    const QString Other_Path = Folder.filePath(QStringLiteral("Other.Challenge.Gbx"));
    Write_Challenge(Other_Path, Other);
    Test->Open(Other_Path);
    QVERIFY(Map()->Has_Map());
    QCOMPARE(Map()->Layout().Width, 41u);
    QCOMPARE(Map()->Layout().Height, 51u);
    QVERIFY(Map()->Fitting());
  }

  // A "-90" and a block save of a big map update the page in place: what it shows, on the screen and
  // painted anew, fitted and zoomed in, is what a window that opens the saved map shows.
  void After_A_Turn_And_A_Block_Save_Of_A_Big_Map_Shows_What_A_Fresh_Window_Shows()
  {
    const QString Big_Path = Folder.filePath(QStringLiteral("Big.Challenge.Gbx"));
    Write_Challenge(Big_Path, Big_Map());
    Test->Open(Big_Path);
    Show_Map();
    // Selected from the list, as the bench does it: the map keeps no keyboard focus, whose frame
    // would repaint the whole page when the save hands the focus back to the list.
    const int Selected = 2345;
    Select_Line(*Test, Selected + 1);
    QCOMPARE(Map()->Selected_Block(), Selected);
    QVERIFY(!Map()->hasFocus());

    Test->Child<TSpin_Edit>("Zone_Size_SpinEdit")->Set_Value(99);
    Test->Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    Expect_The_Picture_Of_A_Fresh_Window(Big_Path, Selected);

    Test->Child<TSpin_Edit>("Block_X_SpinEdit")->Set_Value(17);
    Test->Child<TSpin_Edit>("Block_Z_SpinEdit")->Set_Value(9);
    Test->Child<QPushButton>("Block_Save_BitBtn")->click();
    QCOMPARE(Map()->Layout().Find(static_cast<std::uint32_t>(Selected))->X, 17);
    Expect_The_Picture_Of_A_Fresh_Window(Big_Path, Selected);
  }

private:
  [[nodiscard]] TMap_View* Map() const { return Test->Child<TMap_View>("Map_View"); }

  // Saves the open map, opens it in a window of its own with the same block selected and compares
  // the two Map pages' pixels.
  void Expect_The_Picture_Of_A_Fresh_Window(const QString& Saved_Path, int Selected) const
  {
    QCoreApplication::processEvents();
    const QImage Shown = Shown_On_Screen(*Map());
    const QImage Drawn = Painted_Pixels(*Map()->viewport());
    Test->Trigger("ChallengeSave_Item");
    TWindow_Under_Test Fresh;
    Fresh.Open(Saved_Path);
    Fresh.Child<QTabWidget>("Main_PageControl")->setCurrentIndex(2);
    Select_Line(Fresh, Selected + 1);
    QCoreApplication::processEvents();
    auto* Fresh_Map = Fresh.Child<TMap_View>("Map_View");
    QCOMPARE(Fresh_Map->Selected_Block(), Selected);
    QCOMPARE(Fresh_Map->viewport()->size(), Map()->viewport()->size());
    const QImage Expected = Painted_Pixels(*Fresh_Map->viewport());
    QVERIFY(Shown == Expected);
    QVERIFY(Drawn == Expected);
    // Zoomed in, where the arrows and the stacks' marks show too.
    const QPointF Centre = QRectF(Map()->viewport()->rect()).center();
    Map()->Zoom_By(5, Centre);
    Fresh_Map->Zoom_By(5, Centre);
    QVERIFY(Painted_Pixels(*Map()->viewport()) ==
            Painted_Pixels(*Fresh_Map->viewport()));
    // Fitted again and painted, so that the next edit's repaint is the edit's alone.
    Map()->Fit_To_Page();
    QCoreApplication::processEvents();
  }

  void Show_Map() const
  {
    auto* Pages = Test->Child<QTabWidget>("Main_PageControl");
    Pages->setCurrentIndex(2);
    QCoreApplication::processEvents();
  }

  void Click_Cell(std::uint32_t X, std::uint32_t Y) const
  {
    const QPoint Centre = Map()->Geometry().Cell_Rect(X, Y).center();
    QTest::mouseClick(Map()->viewport(), Qt::LeftButton, Qt::NoModifier, Centre);
  }

  // Makes Line the list's current line from code, as the keyboard would.
  static void Select_Line(const TWindow_Under_Test& Window, int Line)
  {
    auto* List = Window.Child<QListView>("List_Block_ListBox");
    List->setCurrentIndex(List->model()->index(Line, 0));
  }

  [[nodiscard]] int Current_Line() const { return Test->Child<QListView>("List_Block_ListBox")->currentIndex().row(); }

  QTemporaryDir Folder;
  QString Path;
  std::unique_ptr<TWindow_Under_Test> Test;
};

QTEST_MAIN(TMain_Map_Page_Test)
#include "Main_Map_Page_Test.moc"
