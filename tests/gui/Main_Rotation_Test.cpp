#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"
#include "challenge/TMF_Map_Layout.h"
#include "gui/Map_View.h"
#include "gui/Speed_Button.h"
#include "gui/Spin_Edit.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// A big map: 3,000 blocks over 12 names of one length, spread over the grid and its heights, the
// first block of each name holding it.
TChallenge_Fixture Big_Map()
{
  // Within 40 consecutive blocks, X = Block * 7 % 40 takes each value from 0 to 39 once, as 7 and
  // 40 share no factor, and Y grows by one after each 40. The 3,000 blocks make 75 such rows over
  // 50 values of Y, so the last 25 rows land on cells already used: blocks 0 and 2000 both stand
  // at (0, 0), at heights 0 and 2.
  TChallenge_Fixture Fixture;
  Fixture.Environment(Test_Environment());
  for (std::uint32_t Block = 0; Block < 3000; ++Block)
    Fixture.Add_Block("Type" + std::to_string(10 + Block % 12),
                      {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block * 7 % 40),
                       static_cast<std::uint8_t>(Block % 3), static_cast<std::uint8_t>(Block / 40 % 50), 1, 2, 3, 4});
  return Fixture;
}
}

// The -90 command over the whole map, and its hidden +90 counterpart.
class TMain_Rotation_Test : public QObject
{
  Q_OBJECT

private slots:
  // The known names are one the big map uses and one it does not; "Type99" is what the rename test
  // types.
  void initTestCase() { Write_Test_Name_List({QStringLiteral("Type10"), QStringLiteral("Type99")}); }
  void cleanupTestCase() { QFile::remove(Test_Name_List_Path()); }

  // Runs before each test and data row. The path stays the same, so each test writes its own map
  // there before opening it.
  void init()
  {
    QVERIFY(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
  }

  // An edit that moves no byte of a big map changes the list's lines and the map in place: no
  // reset of the list (its selection stays), and the lines and the map shown are those a fresh
  // rebuild shows. One that moves bytes shows the list anew, and the same holds.
  void Edits_Of_A_Big_Map_Show_What_A_Rebuild_Shows_data()
  {
    // In_Place tells whether the list must be updated without a model reset.
    QTest::addColumn<QString>("Edit");
    QTest::addColumn<bool>("Map_Shown");
    QTest::addColumn<bool>("In_Place");
    QTest::newRow("-90, list shown") << QStringLiteral("-90") << false << true;
    QTest::newRow("-90, map shown") << QStringLiteral("-90") << true << true;
    QTest::newRow("+90, map shown") << QStringLiteral("+90") << true << true;
    QTest::newRow("a block's X saved, map shown") << QStringLiteral("X") << true << true;
    QTest::newRow("a block pointed at another name, map shown") << QStringLiteral("Point") << true << true;
    // "Type13" and "Type99" both have six characters, so the name is overwritten where it stands.
    QTest::newRow("a held name rewritten, its length kept") << QStringLiteral("Rename") << true << true;
    // "Type999" is one character longer, so the bytes after it move and the list is reset.
    QTest::newRow("a held name made longer") << QStringLiteral("Longer") << true << false;
  }

  void Edits_Of_A_Big_Map_Show_What_A_Rebuild_Shows()
  {
    QFETCH(QString, Edit);
    QFETCH(bool, Map_Shown);
    QFETCH(bool, In_Place);
    Write_Challenge(Path, Big_Map());
    TWindow_Under_Test Test;
    Test.Open(Path);
    if (Map_Shown)
      Test.Child<QTabWidget>("Main_PageControl")->setCurrentWidget(Test.Child<QWidget>("Map_TabSheet"));
    auto* List = Test.Child<QListView>("List_Block_ListBox");
    auto* Map = Test.Child<TMap_View>("Map_View");
    // Made after Open(), so the resets of loading are not counted.
    QSignalSpy Resets(List->model(), &QAbstractItemModel::modelReset);
    const QStringList Before = Test.List_Lines();

    // Block 1500 (line 1501) refers to its name; block 3 holds its own.
    const int Line = Edit == QLatin1String("Rename") || Edit == QLatin1String("Longer") ? 4 : 1501;
    // Block 1500 is named "Type10", since 1500 % 12 is 0, and refers to the name block 0 holds.
    // Block 3 is the first "Type13" and holds that name itself, so rewriting it changes the stored
    // text.
    List->setCurrentIndex(List->model()->index(Line, 0));
    // click() acts without a mouse event, so it also works for the +90 button, which is hidden.
    if (Edit == QLatin1String("-90"))
      Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    else if (Edit == QLatin1String("+90"))
      Test.Child<QPushButton>("Rotate_Plus90_BitBtn")->click();
    else
    {
      auto* Combo = Test.Child<QComboBox>("Block_Name_ComboBox");
      // Block 1500 stands at X 1500 * 7 % 40 = 20. The new value 39 is the highest X the grid
      // already has, so the map does not get wider.
      if (Edit == QLatin1String("X"))
        Test.Child<TSpin_Edit>("Block_X_SpinEdit")->Set_Value(39);
      else if (Edit == QLatin1String("Point"))
        Combo->setEditText(QStringLiteral("Type17"));
      else
      {
        // The answer has to wait in the queue before the unlock button is clicked, as the click
        // asks for it.
        Test.Dialogs->Answers.push_back(true);
        QTest::mouseClick(Test.Child<TSpeed_Button>("Block_Name_Unlock_SpeedButton"), Qt::LeftButton);
        Combo->setEditText(Edit == QLatin1String("Rename") ? QStringLiteral("Type99") : QStringLiteral("Type999"));
      }
      Test.Child<QPushButton>("Block_Save_BitBtn")->click();
    }
    // Lets the pending repaints happen before the screen is read below.
    QCoreApplication::processEvents();
    QVERIFY(Test.Probe->Challenge_Data().Length() > 0);
    // An edit that moves bytes must reset the list exactly once, not merely at least once.
    QCOMPARE(Resets.count(), In_Place ? 0 : 1);
    // The current line has to survive in both cases, after a reset too.
    QCOMPARE(List->currentIndex().row(), Line);
    const QStringList Shown = Test.List_Lines();
    // Only a name's change shows in the lines; the turns and the bytes show on the map.
    const bool Named = Edit == QLatin1String("Point") || Edit == QLatin1String("Rename") || Edit == QLatin1String("Longer");
    QCOMPARE(Shown != Before, Named);
    // A copy, because Rebuild() below may replace the layout the view holds.
    const TTMF_Map_Layout Shown_Map = Map->Layout();

    if (Map_Shown)
    {
      // What the screen shows of the map, painted again only where the edit changed it, is the map
      // painted whole.
      QWidget* Viewport = Map->viewport();
      // The grab takes the whole screen, so the viewport's place is needed in global coordinates
      // to cut it out.
      const QRect On_Screen(Viewport->mapToGlobal(QPoint(0, 0)), Viewport->size());
      const QImage Screen = Viewport->screen()->grabWindow(0).toImage().copy(On_Screen);
      // grab() paints the viewport anew. Both images are brought to one format so that only the
      // colours are compared.
      QCOMPARE(Screen.convertToFormat(QImage::Format_RGB32),
               Viewport->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    // Shown and Shown_Map were taken before this call; comparing them afterwards shows whether the
    // in-place update left anything stale.
    Test.Probe->Rebuild();
    QCOMPARE(Shown, Test.List_Lines());
    if (Map_Shown)
      QVERIFY(Shown_Map ==
              TMF_Map_Layout(Test.Probe->Challenge_Data(), *Test.Probe->Block_List(), Test.Probe->Xor_Key()));
  }

  // The rows follow one rule: the new X is the old Y, the new Y is the zone size minus the old X,
  // kept to one byte, and the direction goes down by one, with 0 becoming 3.
  void Minus90_Turns_Every_Block_data()
  {
    QTest::addColumn<QString>("Zone_Size");
    QTest::addColumn<int>("Direction");
    QTest::addColumn<int>("X");
    QTest::addColumn<int>("Y");
    QTest::addColumn<int>("New_Direction");
    QTest::addColumn<int>("New_X");
    QTest::addColumn<int>("New_Y");
    // The new Y is 44 - 10 = 34.
    QTest::newRow("zone 44 at (10, 20)") << QStringLiteral("44") << 0 << 10 << 20 << 3 << 20 << 34;
    // 44 - 50 = -6, which wraps to 250 in a byte.
    QTest::newRow("zone smaller than x wraps") << QStringLiteral("44") << 1 << 50 << 7 << 0 << 7 << 250;
    // A direction above 3 also goes down by one, to 6; it is not brought into the range 0 to 3.
    QTest::newRow("direction 7") << QStringLiteral("44") << 7 << 1 << 2 << 6 << 2 << 43;
    // The zone counts as 150, not 200: 150 - 10 = 140.
    QTest::newRow("zone typed above 150") << QStringLiteral("200") << 2 << 10 << 20 << 1 << 20 << 140;
    // An empty field counts as zone 0: 0 - 10 wraps to 246.
    QTest::newRow("zone left empty") << QString() << 3 << 10 << 20 << 2 << 20 << 246;
  }

  void Minus90_Turns_Every_Block()
  {
    QFETCH(QString, Zone_Size);
    QFETCH(int, Direction);
    QFETCH(int, X);
    QFETCH(int, Y);
    QFETCH(int, New_Direction);
    QFETCH(int, New_X);
    QFETCH(int, New_Y);
    const auto Byte = [](int Value) { return static_cast<std::uint8_t>(Value); };
    TChallenge_Fixture Fixture;
    // Both blocks share cell and direction but differ in height and in the last four bytes, which
    // the turn must leave alone.
    Fixture.Add_Block("RoadMain", {Byte(Direction), Byte(X), 9, Byte(Y), 1, 2, 3, 4})
      .Add_Block("RoadMain", {Byte(Direction), Byte(X), 5, Byte(Y), 5, 6, 7, 8});
    Write_Challenge(Path, Fixture);
    TWindow_Under_Test Test;
    Test.Open(Path);
    const QStringList Lines = Test.List_Lines();

    auto* Zone = Test.Child<TSpin_Edit>("Zone_Size_SpinEdit");
    Test.Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Test.Window.get()));
    Zone->setFocus();
    // The old text is removed and the zone typed key by key, so that 200 and the empty field reach
    // the command as a user would leave them. For the empty row, keyClicks types nothing.
    QTest::keyClick(Zone, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Zone, Qt::Key_Delete);
    QTest::keyClicks(Zone, Zone_Size);
    QTest::mouseClick(Test.Child<QPushButton>("Rotate_Minus90_BitBtn"), Qt::LeftButton);

    const TTMF_Challenge_Block_Address_List& List = *Test.Probe->Block_List();
    const TTMF_Block_Bytes First = TMF_Read_Block_Bytes(Test.Probe->Challenge_Data(), List, 0, Test.Probe->Xor_Key());
    const TTMF_Block_Bytes Second = TMF_Read_Block_Bytes(Test.Probe->Challenge_Data(), List, 1, Test.Probe->Xor_Key());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(First, (TTMF_Block_Bytes{Byte(New_Direction), Byte(New_X), 9, Byte(New_Y), 1, 2, 3, 4}));
    QCOMPARE(Second, (TTMF_Block_Bytes{Byte(New_Direction), Byte(New_X), 5, Byte(New_Y), 5, 6, 7, 8}));
    QCOMPARE(Test.List_Lines(), Lines);
    // Opening the map accounts for the one dialog; the turn must add none.
    QCOMPARE(Test.Dialogs->Shown.size(), 1u);
  }

  void Turns_That_Restore_The_Image()
  {
    TChallenge_Fixture Fixture;
    Fixture.Add_Block("RoadMain", {0, 10, 1, 20, 1, 2, 3, 4})
      .Add_Block("Curve", {1, 3, 2, 4})
      .Add_Block("RoadMain", {2, 30, 3, 0})
      .Add_Block("Curve", {3, 0, 4, 31});
    Write_Challenge(Path, Fixture);
    TWindow_Under_Test Test;
    Test.Open(Path);
    const std::vector<std::uint8_t> Image = Test.Plain_Image();
    auto* Minus90 = Test.Child<QPushButton>("Rotate_Minus90_BitBtn");
    // With a fixed zone Z the position runs (x, y), (y, Z - x), (Z - x, Z - y), (Z - y, x) and
    // back to (x, y), also when values wrap, so four turns restore the image for any zone size
    // that stays unchanged.
    for (int Turn = 0; Turn < 4; ++Turn)
    {
      // Checked before turns two to four: one, two or three turns must not look like the start, or
      // a button that does nothing would pass.
      QVERIFY(Turn == 0 || Test.Plain_Image() != Image);
      Minus90->click();
    }
    QCOMPARE(Test.Plain_Image(), Image);

    // In a zone of 31 the first block goes from (10, 20) to (20, 21); the +90 turn then gives X =
    // 31 - 21 = 10 and Y = 20 again.
    Test.Child<TSpin_Edit>("Zone_Size_SpinEdit")->Set_Value(31);
    Minus90->click();
    QVERIFY(Test.Plain_Image() != Image);
    // Nothing shows the +90 button; its command still turns back a -90 turn in the zone of 31.
    Test.Child<QPushButton>("Rotate_Plus90_BitBtn")->click();
    QCOMPARE(Test.Plain_Image(), Image);
  }

  void Real_Maps_Come_Back_After_Four_Turns()
  {
    QSKIP_WITHOUT_REAL_MAPS();
    // Counts the maps really turned, so that the test fails if all of them were skipped.
    int Turned = 0;
    for (const std::string& Map : Real_Map_Paths())
    {
      const std::vector<std::uint8_t> Literal = Rewrite_As_Literal_Run(Read_File_Bytes(Map));
      Write_File_Bytes(Path.toStdString(), Literal);
      TWindow_Under_Test Test;
      Test.Open(Path);
      QVERIFY2(Test.Dialogs->Shown.size() == 1, Map.c_str());
      const TTMF_Challenge_Block_Address_List* List = Test.Probe->Block_List();
      QVERIFY2(List && !List->Walk_Cut_Short && List->Block_Count() > 0, Map.c_str());
      bool Directions_In_Range = true;
      // Four turns bring back only directions 0 to 3: a 7 would go 6, 5, 4, 3 and end up
      // different. Maps with such a block are left out.
      for (std::uint32_t Block = 0; Block < List->Block_Count(); ++Block)
        Directions_In_Range &= TMF_Read_Block_Bytes(Test.Probe->Challenge_Data(), *List, Block,
                                                    Test.Probe->Xor_Key())[TMF_Block_Byte::Direction] <= 3;
      if (!Directions_In_Range)
        continue;
      const std::vector<std::uint8_t> Image = Test.Plain_Image();
      const QStringList Lines = Test.List_Lines();
      for (int Turn = 0; Turn < 4; ++Turn)
        Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
      QVERIFY2(Test.Plain_Image() == Image, Map.c_str());
      QCOMPARE(Test.List_Lines(), Lines);
      ++Turned;
    }
    QVERIFY(Turned > 0);
  }

  void Rotation_Leaves_The_Inspector_As_It_Was()
  {
    TChallenge_Fixture Fixture;
    Fixture.Add_Block("RoadMain").Add_Block("RoadMain", {0, 10, 1, 20});
    Write_Challenge(Path, Fixture);
    TWindow_Under_Test Test;
    Test.Open(Path);
    Test.Click_Line(2);
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    QVERIFY(!Test.Child<QWidget>("Block_Panel")->isHidden());
    // The block's own X is now 20, its old Y, while the field still shows the 10 it was filled
    // with.
    QCOMPARE(Test.Child<TSpin_Edit>("Block_X_SpinEdit")->Value(), 10);
  }

  void Rotation_With_No_Challenge_Does_Nothing()
  {
    TWindow_Under_Test Test;
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    // Without a challenge the command must neither create data nor show a dialog.
    QVERIFY(Test.Probe->Challenge_Data().Empty());
    QVERIFY(Test.List_Lines().isEmpty());
    QVERIFY(Test.Dialogs->Shown.empty());
  }

private:
  // Shared by all the tests; it is removed with its contents when the test object goes.
  QTemporaryDir Folder;
  QString Path;
};

QTEST_MAIN(TMain_Rotation_Test)
#include "Main_Rotation_Test.moc"
