#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "gui/Map_View.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// Groups of blocks: the block list's and the Map page's selection, and the Edit menu's edits of it.
class TMain_Block_Group_Test : public QObject
{
  Q_OBJECT

private slots:
  void init()
  {
    QVERIFY(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("Group.Challenge.Gbx"));
    // Two stacked blocks at (5, 9), a checkpoint at (20, 20) and one at (1, 1), on a game-like map.
    TChallenge_Fixture Fixture;
    Fixture.Game_Like()
      .Add_Block("StadiumRoadMain", {0, 5, 1, 9})
      .Add_Block("StadiumPlatform", {1, 5, 3, 9})
      .Add_Block("StadiumRoadMainCheckpoint", {2, 20, 2, 20})
      .Add_Block("StadiumRoadMain", {3, 1, 1, 1});
    Write_Challenge(Path, Fixture);
    Test = std::make_unique<TWindow_Under_Test>();
    Test->Open(Path);
    QCOMPARE(Test->List_Lines().size(), 5);
  }

  void cleanup() { Test.reset(); }

  // Shift and Ctrl select lines; the map marks the same blocks and the inspector counts them.
  void List_Selects_Many_Lines_And_The_Map_Follows()
  {
    Test->Click_Line(1);
    QVERIFY(Test->Child<QFrame>("Block_Panel")->isVisible());
    Click_Line_With(3, Qt::ShiftModifier);
    Click_Line_With(2, Qt::ControlModifier);
    QCOMPARE(Map()->Group(), (std::vector<std::uint32_t>{0, 2}));
    auto* Count = Test->Child<QLabel>("Block_Selection_Label");
    QVERIFY(Count->isVisible());
    QCOMPARE(Count->text(), QStringLiteral("2 blocks selected"));
    QVERIFY(Test->Child<QFrame>("Block_Panel")->isHidden());
    // Back to one block: the inspector shows it again.
    Click_Line_With(1, Qt::ControlModifier);
    QCOMPARE(Map()->Group(), (std::vector<std::uint32_t>{2}));
    QVERIFY(Count->isHidden());
    QVERIFY(Test->Child<QFrame>("Block_Panel")->isVisible());
    QCOMPARE(Test->Probe->Selected_Block(), 2);
  }

  // A rectangle on the Map page selects the lines of every block in its cells, at every height.
  void Rectangle_Drag_Selects_The_Right_Lines()
  {
    Show_Map();
    Drag(Centre_Of(4, 8), Centre_Of(21, 21), Qt::NoModifier);
    QCOMPARE(Selected_Lines(), (QList<int>{1, 2, 3}));
    QCOMPARE(Map()->Group(), (std::vector<std::uint32_t>{0, 1, 2}));
    // Shift adds (1, 1); Ctrl+click takes the stack at (5, 9) out again.
    Drag(Centre_Of(0, 0), Centre_Of(2, 2), Qt::ShiftModifier);
    QCOMPARE(Selected_Lines(), (QList<int>{1, 2, 3, 4}));
    QTest::mouseClick(Map()->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre_Of(5, 9));
    QCOMPARE(Selected_Lines(), (QList<int>{3, 4}));
    QCOMPARE(Test->Child<QLabel>("Block_Selection_Label")->text(), QStringLiteral("2 blocks selected"));
  }

  // Arrow keys and Page Up move the selection, each one step of the history that undo and redo
  // take back and forth byte for byte; the checkpoint list follows.
  void Arrow_Keys_Move_And_Undo_Restores()
  {
    Show_Map();
    Drag(Centre_Of(4, 8), Centre_Of(21, 21), Qt::NoModifier);
    const std::vector<std::uint8_t> Before = Test->Plain_Image();
    Map()->setFocus();
    QTest::keyClick(Map(), Qt::Key_Left);
    QTest::keyClick(Map(), Qt::Key_PageUp);
    QCOMPARE(Bytes_Of(0), (TTMF_Block_Bytes{0, 4, 2, 9}));
    QCOMPARE(Bytes_Of(2), (TTMF_Block_Bytes{2, 19, 3, 20}));
    QCOMPARE(Bytes_Of(3), (TTMF_Block_Bytes{3, 1, 1, 1}));
    QVERIFY(Checkpoints_Follow());
    auto* Undo = Test->Child<QAction>("EditUndo_Item");
    QCOMPARE(Undo->statusTip(), QStringLiteral("Undo Move 3 blocks by (0, 1, 0)"));
    QCOMPARE(Test->Child<QStatusBar>("Main_StatusBar")->currentMessage(), QStringLiteral("Move 3 blocks by (0, 1, 0)"));
    // The moved blocks stay selected.
    QCOMPARE(Selected_Lines(), (QList<int>{1, 2, 3}));
    const std::vector<std::uint8_t> After = Test->Plain_Image();
    Undo->trigger();
    Undo->trigger();
    QCOMPARE(Test->Plain_Image(), Before);
    Test->Trigger("EditRedo_Item");
    Test->Trigger("EditRedo_Item");
    QCOMPARE(Test->Plain_Image(), After);
  }

  // A move that would leave the map is refused in the status bar, with nothing changed.
  void A_Move_Off_The_Map_Is_Refused()
  {
    Show_Map();
    Drag(Centre_Of(0, 0), Centre_Of(2, 2), Qt::NoModifier);
    const std::vector<std::uint8_t> Before = Test->Plain_Image();
    Map()->setFocus();
    QTest::keyClick(Map(), Qt::Key_Up);
    QTest::keyClick(Map(), Qt::Key_Up);
    QCOMPARE(Bytes_Of(3), (TTMF_Block_Bytes{3, 1, 1, 0}));
    QCOMPARE(Test->Child<QStatusBar>("Main_StatusBar")->currentMessage(),
             QStringLiteral("Block 3 (StadiumRoadMain) would leave the map: its Y would be -1 and the map's size is "
                            "32; nothing was changed"));
    Test->Trigger("EditUndo_Item");
    QCOMPARE(Test->Plain_Image(), Before);
    QVERIFY(!Test->Child<QAction>("EditUndo_Item")->isEnabled());
  }

  // Ctrl+D copies the selection by the step asked, the copies become the selection; the Delete key
  // removes them again, and undo and redo go back and forth byte for byte.
  void Ctrl_D_And_Delete()
  {
    Test->Click_Line(3);
    Click_Line_With(4, Qt::ShiftModifier);
    const std::vector<std::uint8_t> Before = Test->Plain_Image();
    Test->Dialogs->Step_Answers.push_back(TTMF_Block_Step{0, 0, 2});
    QTest::keyClick(Test->Child<QListView>("List_Block_ListBox"), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(Test->Dialogs->Steps_Offered.back(), (TTMF_Block_Step{1, 0, 0}));
    QCOMPARE(Test->List_Lines().size(), 7);
    QCOMPARE(Bytes_Of(4), (TTMF_Block_Bytes{2, 20, 2, 22}));
    QCOMPARE(Bytes_Of(5), (TTMF_Block_Bytes{3, 1, 1, 3}));
    QCOMPARE(Selected_Lines(), (QList<int>{5, 6}));
    QVERIFY(Checkpoints_Follow());
    QCOMPARE(Test->Child<QAction>("EditUndo_Item")->statusTip(), QStringLiteral("Undo Duplicate 2 blocks"));
    const std::vector<std::uint8_t> Copied = Test->Plain_Image();

    QTest::keyClick(Test->Child<QListView>("List_Block_ListBox"), Qt::Key_Delete);
    QCOMPARE(Test->Plain_Image(), Before);
    QCOMPARE(Test->Child<QAction>("EditUndo_Item")->statusTip(), QStringLiteral("Undo Delete 2 blocks"));
    QVERIFY(Selected_Lines().isEmpty());
    Test->Trigger("EditUndo_Item");
    QCOMPARE(Test->Plain_Image(), Copied);
    Test->Trigger("EditUndo_Item");
    QCOMPARE(Test->Plain_Image(), Before);
    Test->Trigger("EditRedo_Item");
    QCOMPARE(Test->Plain_Image(), Copied);

    // A cancelled step copies nothing.
    Test->Trigger("EditDuplicate_Item");
    QCOMPARE(Test->Plain_Image(), Copied);
  }

  void Select_All_And_Blocks_Of_This_Type()
  {
    Test->Click_Line(1);
    Test->Trigger("EditSelectType_Item");
    QCOMPARE(Selected_Lines(), (QList<int>{1, 4}));
    QTest::keyClick(Test->Child<QListView>("List_Block_ListBox"), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Map()->Group(), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    QCOMPARE(Test->Child<QLabel>("Block_Selection_Label")->text(), QStringLiteral("4 blocks selected"));
    // The turn of all four within their box (1..20 by 1..20), and back.
    const std::vector<std::uint8_t> Before = Test->Plain_Image();
    Test->Trigger("EditTurnMinus90_Item");
    QCOMPARE(Bytes_Of(3), (TTMF_Block_Bytes{2, 1, 1, 20}));
    QVERIFY(Checkpoints_Follow());
    Test->Trigger("EditTurnPlus90_Item");
    QCOMPARE(Test->Plain_Image(), Before);
    // Move Selection... asks the step; a cancel moves nothing.
    Test->Trigger("EditMoveSelection_Item");
    QCOMPARE(Test->Plain_Image(), Before);
    Test->Dialogs->Step_Answers.push_back(TTMF_Block_Step{2, 0, 0});
    Test->Trigger("EditMoveSelection_Item");
    QCOMPARE(Bytes_Of(2), (TTMF_Block_Bytes{2, 22, 2, 20}));
    QCOMPARE(Test->Child<QAction>("EditUndo_Item")->statusTip(), QStringLiteral("Undo Move 4 blocks by (2, 0, 0)"));
  }

private:
  [[nodiscard]] TMap_View* Map() const { return Test->Child<TMap_View>("Map_View"); }

  void Show_Map() const
  {
    Test->Child<QTabWidget>("Main_PageControl")->setCurrentIndex(2);
    QCoreApplication::processEvents();
  }

  [[nodiscard]] QPoint Centre_Of(std::uint32_t X, std::uint32_t Y) const
  {
    return Map()->Geometry().Cell_Rect(X, Y).center();
  }

  void Drag(QPoint From, QPoint To, Qt::KeyboardModifiers Modifiers) const
  {
    QTest::mousePress(Map()->viewport(), Qt::LeftButton, Modifiers, From);
    QTest::mouseMove(Map()->viewport(), (From + To) / 2);
    QTest::mouseMove(Map()->viewport(), To);
    QTest::mouseRelease(Map()->viewport(), Qt::LeftButton, Modifiers, To);
  }

  void Click_Line_With(int Line, Qt::KeyboardModifiers Modifiers) const
  {
    auto* List = Test->Child<QListView>("List_Block_ListBox");
    const QModelIndex Index = List->model()->index(Line, 0);
    QTest::mouseClick(List->viewport(), Qt::LeftButton, Modifiers, List->visualRect(Index).center());
  }

  [[nodiscard]] QList<int> Selected_Lines() const
  {
    QList<int> Lines;
    for (const QModelIndex& Index : Test->Child<QListView>("List_Block_ListBox")->selectionModel()->selectedRows())
      Lines << Index.row();
    std::sort(Lines.begin(), Lines.end());
    return Lines;
  }

  [[nodiscard]] TTMF_Block_Bytes Bytes_Of(std::uint32_t Block) const
  {
    return TMF_Read_Block_Bytes(Test->Probe->Challenge_Data(), *Test->Probe->Block_List(), Block,
                                Test->Probe->Xor_Key());
  }

  [[nodiscard]] bool Checkpoints_Follow() const
  {
    return TMF_Check_Checkpoint_List(Test->Probe->Challenge_Data(), *Test->Probe->Block_List(), Test->Probe->Xor_Key())
      .Follows_Rule;
  }

  QTemporaryDir Folder;
  QString Path;
  std::unique_ptr<TWindow_Under_Test> Test;
};

QTEST_MAIN(TMain_Block_Group_Test)
#include "Main_Block_Group_Test.moc"
