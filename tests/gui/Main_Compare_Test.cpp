/*
 * Compares an open map with another version of it and checks the list of differences, the map
 * layer, the selection and the actions that start and stop it. init writes the new map as the open
 * file, the old map as the first backup and the new one again as the second, then makes a fresh
 * window, which cleanup destroys. The tests open the file and mostly go on through Compare_With.
 * Expected_Lines is the result for old against new and serves again as the state to return to
 * after an undo or a reload.
 */
#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"
#include "Header_Fixture.h"
#include "gui/Map_Compare_Layer.h"
#include "gui/Map_View.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
// A block name with its bytes: direction, X, Z, Y and, where given, four flag bytes.
class TBlock
{
public:
  const char* Name;
  TTMF_Block_Bytes Bytes;
};

// Taking the environment from the test helper makes the name list written in initTestCase apply to
// these maps.
TChallenge_Fixture Map_Of(const std::vector<TBlock>& Blocks)
{
  TChallenge_Fixture Fixture;
  Fixture.Environment(Test_Environment());
  for (const TBlock& Block : Blocks)
    Fixture.Add_Block(Block.Name, Block.Bytes);
  return Fixture;
}

// The map as it was saved last.
TChallenge_Fixture Old_Map()
{
  // The last three blocks share X 7, Y 9 and differ in height, 1, 3 and 5, so X and Y alone would
  // not tell them apart.
  return Map_Of({{"RoadMain", {0, 3, 1, 4}},
                 {"Curve", {1, 20, 1, 5}},
                 {"RoadMain", {2, 7, 1, 9}},
                 {"Curve", {3, 7, 3, 9}},
                 {"Loop", {0, 7, 5, 9}}});
}

// The map as it is now: block 0 moved, block 1 turned, block 3 deleted, the loop's flags changed and a
// finish added.
TChallenge_Fixture New_Map()
{
  // Deleting the second Curve shifts the numbers: the Loop is block 4 in the old map and block 3
  // here.
  return Map_Of({{"RoadMain", {0, 4, 1, 4}},
                 {"Curve", {2, 20, 1, 5}},
                 {"RoadMain", {2, 7, 1, 9}},
                 {"Loop", {0, 7, 5, 9, 1, 0, 0, 0}},
                 {"Finish", {1, 10, 1, 10}}});
}

// The lines go by kind, not by block number: moved, turned, changed, removed, added. The flag
// bytes 1, 0, 0, 0 read as 0x00000001, lowest byte first.
const QStringList Expected_Lines{
  QStringLiteral("moved RoadMain (3, 1, 4) -> (4, 1, 4)"),
  QStringLiteral("turned Curve (20, 1, 5) direction 1 -> 2"),
  QStringLiteral("changed Loop (7, 5, 9) flags 0x00000000 -> 0x00000001"),
  QStringLiteral("removed Curve (7, 3, 9) direction 3 flags 0x00000000"),
  QStringLiteral("added Finish (10, 1, 10) direction 1 flags 0x00000000"),
};

// Sets access and modification time alike, to whole seconds. A failure ends the run through
// qFatal, since the choice of backup would otherwise be tested with unknown times.
void Set_Modified_Time(const QString& Path, long Seconds)
{
  const struct timespec Times[2] = {{Seconds, 0}, {Seconds, 0}};
  if (::utimensat(AT_FDCWD, QFile::encodeName(Path).constData(), Times, 0) != 0)
    qFatal("Cannot set the time of %s", qPrintable(Path));
}
}

// Challenge > Compare With...: the differences between another version of the map and the open one, on
// the Map page and in its panel.
class TMain_Compare_Test : public QObject
{
  Q_OBJECT

private slots:
  // One name list serves all the tests, so it is written before the first and removed after the
  // last. Loop and Finish are left out of it, yet their differences are listed all the same.
  void initTestCase() { Write_Test_Name_List({QStringLiteral("RoadMain"), QStringLiteral("Curve")}); }
  void cleanupTestCase() { QFile::remove(Test_Name_List_Path()); }

  void init()
  {
    QVERIFY(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
    Write_Challenge(Path, New_Map());
    // Two backups: .bak2 is the older copy, .bak1 the one the last save made (the counter wrapped).
    Write_Challenge(Path + QStringLiteral(".bak1"), Old_Map());
    Write_Challenge(Path + QStringLiteral(".bak2"), New_Map());
    // The times are set by hand because the order of writing would make .bak2 the newer file. With
    // 2000000 against 1000000 the lower number is the later backup.
    Set_Modified_Time(Path + QStringLiteral(".bak2"), 1000000);
    Set_Modified_Time(Path + QStringLiteral(".bak1"), 2000000);
    Test = std::make_unique<TWindow_Under_Test>();
  }

  void cleanup() { Test.reset(); }

  void Compare_With_Offers_The_Last_Backup_And_Lists_The_Differences()
  {
    QVERIFY(!Test->Child<QAction>("ChallengeCompare_Item")->isEnabled());
    Test->Open(Path);
    QVERIFY(Test->Child<QAction>("ChallengeCompare_Item")->isEnabled());
    QVERIFY(!Test->Child<QAction>("ChallengeStopCompare_Item")->isEnabled());
    Compare_With(Path + QStringLiteral(".bak1"));

    const TScripted_Dialogs::TShown& Asked = Test->Dialogs->Shown.back();
    QVERIFY(Asked.Kind == TScripted_Dialogs::TKind::Compare_File);
    QCOMPARE(Asked.Text, Path + QStringLiteral(".bak1"));
    QCOMPARE(Asked.Caption, Folder.path() + QLatin1Char('/'));
    QVERIFY(Asked.Filter.contains(QStringLiteral("*.Challenge.Gbx.bak?")));

    QCOMPARE(Test->Child<QTabWidget>("Main_PageControl")->currentWidget()->objectName(),
             QStringLiteral("Map_TabSheet"));
    QVERIFY(Test->Child<QWidget>("Compare_Panel")->isVisible());
    QVERIFY(Layer()->isVisible());
    QCOMPARE(Panel_Lines(), Expected_Lines);
    QCOMPARE(Test->Child<QLabel>("Compare_Label")->text(), QStringLiteral("Compared with Track.Challenge.Gbx.bak1"));
    // The counts add up on both sides: moved, turned, changed and unchanged pair four blocks, the
    // removed one makes five in the old map and the added one five in the open map.
    QCOMPARE(Test->Child<QLabel>("Compare_Count_Label")->text(),
             QStringLiteral("5 differences: 0 in the header, 1 moved, 1 turned, 1 changed, 1 removed, 1 added; "
                            "1 block unchanged"));
    QVERIFY(Test->Child<QAction>("ChallengeStopCompare_Item")->isEnabled());
  }

  void Without_A_Backup_The_Folder_Is_Offered_And_A_Cancel_Changes_Nothing()
  {
    QFile::remove(Path + QStringLiteral(".bak1"));
    QFile::remove(Path + QStringLiteral(".bak2"));
    Test->Open(Path);
    // No file answer is queued, so the dialog comes back as cancelled.
    Test->Trigger("ChallengeCompare_Item");
    const TScripted_Dialogs::TShown& Asked = Test->Dialogs->Shown.back();
    QVERIFY(Asked.Kind == TScripted_Dialogs::TKind::Compare_File);
    QCOMPARE(Asked.Text, QString());
    QCOMPARE(Asked.Caption, Folder.path() + QLatin1Char('/'));
    QVERIFY(Test->Child<QWidget>("Compare_Panel")->isHidden());
    QVERIFY(!Test->Child<QAction>("ChallengeStopCompare_Item")->isEnabled());
  }

  // A line selects its block, as a click on its cell does; a removed block's line selects none.
  void Selecting_A_Difference_Selects_Its_Block()
  {
    Test->Open(Path);
    Compare_With(Path + QStringLiteral(".bak1"));
    auto* Map = Test->Child<TMap_View>("Map_View");
    // Pairs of list row and block number in the open map. Row 2 is the changed Loop, which is
    // block 3 there; the rows are taken out of order, so a row that merely moved on by one would
    // be noticed.
    for (const auto& [Row, Block] : std::vector<std::pair<int, int>>{{1, 1}, {0, 0}, {4, 4}, {2, 3}})
    {
      Click_Difference(Row);
      QCOMPARE(Layer()->Selected_Difference(), Row);
      QCOMPARE(Map->Selected_Block(), Block);
      QCOMPARE(Test->Child<QListView>("List_Block_ListBox")->currentIndex().row(), Block + 1);
    }
    Click_Difference(3);
    QCOMPARE(Layer()->Selected_Difference(), 3);
    // The removed Curve exists only in the old map, so the earlier selection is cleared rather
    // than left on the Loop.
    QCOMPARE(Map->Selected_Block(), -1);
    QVERIFY(!Test->Child<QListView>("List_Block_ListBox")->currentIndex().isValid());
    QCOMPARE(Test->Child<QStatusBar>("Main_StatusBar")->currentMessage(), Expected_Lines[3]);
  }

  void Escape_Stops_Comparing_data()
  {
    QTest::addColumn<QString>("How");
    QTest::newRow("Escape on the list") << QStringLiteral("list");
    QTest::newRow("Escape on the map") << QStringLiteral("map");
    QTest::newRow("the panel's button") << QStringLiteral("button");
    QTest::newRow("the menu item") << QStringLiteral("menu");
  }

  void Escape_Stops_Comparing()
  {
    QFETCH(QString, How);
    Test->Open(Path);
    Compare_With(Path + QStringLiteral(".bak1"));
    Click_Difference(1);
    if (How == QStringLiteral("list") || How == QStringLiteral("map"))
    {
      // The casts give both branches one type, as pointers to two different widget classes have
      // none in common for the conditional operator.
      QWidget* Target = How == QStringLiteral("list") ? static_cast<QWidget*>(Test->Child<QListView>("Compare_ListBox"))
                                                       : static_cast<QWidget*>(Test->Child<TMap_View>("Map_View"));
      Target->setFocus();
      QTest::keyClick(Target, Qt::Key_Escape);
    }
    else if (How == QStringLiteral("button"))
      QTest::mouseClick(Test->Child<QPushButton>("CompareStop_BitBtn"), Qt::LeftButton);
    else
      Test->Trigger("ChallengeStopCompare_Item");
    QVERIFY(Test->Child<QWidget>("Compare_Panel")->isHidden());
    QVERIFY(Layer()->isHidden());
    QVERIFY(Panel_Lines().isEmpty());
    QVERIFY(!Test->Child<QAction>("ChallengeStopCompare_Item")->isEnabled());
    // The block the difference selected stays selected; the map is as it was.
    QCOMPARE(Test->Child<TMap_View>("Map_View")->Selected_Block(), 1);
  }

  void Comparing_Changes_Neither_Map()
  {
    Test->Open(Path);
    const std::vector<std::uint8_t> Image_Before = Test->Plain_Image();
    const QByteArray Open_File = File_Bytes(Path);
    const QByteArray Other_File = File_Bytes(Path + QStringLiteral(".bak1"));
    Compare_With(Path + QStringLiteral(".bak1"));
    // Row 0 has a block to select and row 3 has none, so both paths run before the maps are
    // compared.
    Click_Difference(0);
    Click_Difference(3);
    Test->Trigger("ChallengeStopCompare_Item");
    QCOMPARE(Test->Plain_Image(), Image_Before);
    QCOMPARE(File_Bytes(Path), Open_File);
    QCOMPARE(File_Bytes(Path + QStringLiteral(".bak1")), Other_File);
    QVERIFY(!Test->Window->isWindowModified());
    QVERIFY(!Test->Child<QAction>("EditUndo_Item")->isEnabled());
  }

  // The list follows the open map's edits, their undo, and a reload; another map ends the comparison.
  void The_Differences_Follow_The_Open_Map()
  {
    Test->Open(Path);
    Compare_With(Path + QStringLiteral(".bak1"));
    QTest::mouseClick(Test->Child<QPushButton>("Rotate_Minus90_BitBtn"), Qt::LeftButton);
    QVERIFY(Panel_Lines() != Expected_Lines);
    // Ten is the five old blocks plus the five open ones: after the turn none pairs with another.
    QCOMPARE(Panel_Lines().size(), 10);
    Test->Trigger("EditUndo_Item");
    QCOMPARE(Panel_Lines(), Expected_Lines);
    Test->Trigger("ChallengeReload_Item");
    QCOMPARE(Panel_Lines(), Expected_Lines);
    QVERIFY(Test->Child<QAction>("ChallengeStopCompare_Item")->isEnabled());

    // The second backup has the same content as the open file, so it is the change of file that
    // ends the comparison.
    Test->Open(Path + QStringLiteral(".bak2"));
    QVERIFY(Test->Child<QWidget>("Compare_Panel")->isHidden());
    QVERIFY(Layer()->isHidden());
    QVERIFY(!Test->Child<QAction>("ChallengeStopCompare_Item")->isEnabled());
  }

  void The_Same_Map_Shows_No_Differences()
  {
    Test->Open(Path);
    Compare_With(Path + QStringLiteral(".bak2"));
    QVERIFY(Panel_Lines().isEmpty());
    QCOMPARE(Test->Child<QLabel>("Compare_Count_Label")->text(), QStringLiteral("The open map is the same as this one."));
  }

  // The header's differences come first; selecting one selects no block.
  void Header_Lines_Come_First_And_Select_No_Block()
  {
    THeader_Fixture_Xml Xml;
    TChallenge_Fixture Other = New_Map();
    // The other map takes its header bytes here, before Xml is changed below; both maps have the
    // same blocks, so only name and gold can differ.
    Other.User_Data(THeader_Fixture::Game_Like(Xml).User_Data());
    Xml.Gold = "24000";
    Xml.Name = "$fffRenamed";
    TChallenge_Fixture Open = New_Map();
    Open.User_Data(THeader_Fixture::Game_Like(Xml).User_Data());
    Write_Challenge(Path, Open);
    const QString Other_Path = Folder.filePath(QStringLiteral("Other.Challenge.Gbx"));
    Write_Challenge(Other_Path, Other);
    Test->Open(Path);
    Compare_With(Other_Path);
    // The gold time is in milliseconds: 24000 shows as 0:24.00.
    QCOMPARE(Panel_Lines(), (QStringList{QStringLiteral("name \"$o$f00Fixture $fffMap\" -> \"$fffRenamed\""),
                                         QStringLiteral("gold 0:25.87 -> 0:24.00")}));
    // Selects block 1 first, so that the header line can be seen to leave that selection alone.
    Test->Click_Line(2);
    Click_Difference(1);
    QCOMPARE(Layer()->Selected_Difference(), -1);
    QCOMPARE(Test->Child<QListView>("List_Block_ListBox")->currentIndex().row(), 2);
  }

  void A_File_That_Does_Not_Load_Is_Told_And_Nothing_Is_Compared()
  {
    Test->Open(Path);
    Compare_With(Folder.filePath(QStringLiteral("Missing.Challenge.Gbx")));
    QCOMPARE(Test->Last_Text(), QStringLiteral("Error (1001) loading file"));
    QVERIFY(Test->Child<QWidget>("Compare_Panel")->isHidden());
    QVERIFY(!Test->Child<QAction>("ChallengeStopCompare_Item")->isEnabled());
  }

private:
  void Compare_With(const QString& Other)
  {
    // The answer must be queued first, because the dialog asks for it while the command runs.
    Test->Dialogs->File_Answers.push_back(Other);
    Test->Trigger("ChallengeCompare_Item");
  }

  [[nodiscard]] QStringList Panel_Lines() const { return Test->Lines_Of("Compare_ListBox"); }
  void Click_Difference(int Row) const { Test->Click_Line_Of("Compare_ListBox", Row); }

  [[nodiscard]] TMap_Compare_Layer* Layer() const { return Test->Child<TMap_Compare_Layer>("Map_Compare_Layer"); }

  QTemporaryDir Folder;
  QString Path;
  std::unique_ptr<TWindow_Under_Test> Test;
};

QTEST_MAIN(TMain_Compare_Test)
#include "Main_Compare_Test.moc"
