/*
 * Writes maps whose block positions are known, edits them through the window's own buttons and
 * reads back the text of the checks label. The label is compared after an edit, an undo and a
 * redo, and once when the page is opened only after the edit. The zone size set before a turn
 * decides whether the blocks stay inside the map. The last test makes its edits on real maps when
 * there are some, and there the checkpoint list is also checked directly against the blocks
 * through the probe.
 */
#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "gui/Spin_Edit.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// The Checks part of the Summary page: the open map's problems in korvane-gbx check's words, after
// every edit and undo, and the checkpoint list that the window's edits keep in step.
class TMain_Checks_Test : public QObject
{
  Q_OBJECT

private slots:
  void init()
  {
    QVERIFY(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
  }

  void Checks_Follow_Every_Edit_And_Undo()
  {
    Write_Challenge(Path, Checked_Map());
    TWindow_Under_Test Test;
    Test.Open(Path);
    Show_Summary(Test);
    auto* Checks = Test.Child<QLabel>("Summary_Checks_Label");
    QVERIFY(Checks->isVisible());
    QCOMPARE(Checks->text(), QStringLiteral("No problems found"));
    auto* Caption = Test.Child<QLabel>("Summary_Checks_Caption_Label");
    QCOMPARE(Caption->text(), QStringLiteral("Checks"));
    QCOMPARE(Caption->buddy(), Checks);

    // A turn in a zone of 44 carries the blocks out of the map's 32 x 32; the list follows them.
    Test.Child<TSpin_Edit>("Zone_Size_SpinEdit")->Set_Value(44);
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    // Minus 90 takes X, Y to Y, 44 - X: block 0 goes from 3, 3 to 3, 41, beyond the last position
    // 31. No checkpoint-list line appears, so the list moved with block 1.
    QCOMPARE(Checks->text(),
             QStringLiteral("outside-map: block 0 (StadiumRoadMainStartLine) at X 3, Z 1, Y 41 lies outside the map's "
                            "size X 32, Z 32, Y 32\n"
                            "outside-map: block 1 (StadiumRoadMainCheckpointUp) at X 5, Z 2, Y 40 lies outside the "
                            "map's size X 32, Z 32, Y 32\n"
                            "outside-map: block 2 (StadiumRoadMain) at X 6, Z 1, Y 39 lies outside the map's size X 32, "
                            "Z 32, Y 32"));
    Test.Trigger("EditUndo_Item");
    QCOMPARE(Checks->text(), QStringLiteral("No problems found"));
    Test.Trigger("EditRedo_Item");
    QVERIFY(Checks->text().startsWith(QStringLiteral("outside-map: block 0 ")));
  }

  void Checks_Tell_A_Stale_List_And_Are_Made_When_The_Page_Is_Seen()
  {
    // The checkpoint block stands at X 4, Z 2, Y 5, so an entry of 9, 9, 9 is wrong from the
    // start.
    Write_Challenge(Path, Checked_Map().Checkpoint_List({{9, 9, 9}}));
    TWindow_Under_Test Test;
    Test.Open(Path);
    Test.Child<TSpin_Edit>("Zone_Size_SpinEdit")->Set_Value(31);
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    // The page is opened only after the turn, so the text cannot stem from an earlier look; in a
    // zone of 31 block 1 is at Y 31 - 4 = 27.
    Show_Summary(Test);
    // The list did not follow the blocks before the turn, so the turn left it as it was.
    QCOMPARE(Test.Child<QLabel>("Summary_Checks_Label")->text(),
             QStringLiteral("checkpoint-list: entry 0 of the checkpoint list is X 9, Z 9, Y 9 where the blocks give "
                            "block 1 (StadiumRoadMainCheckpointUp) at X 5, Z 2, Y 27"));
  }

  // Each of the window's edits on real maps with checkpoints: the list follows, and Checks finds
  // nothing the map did not have before.
  void Window_Edits_Keep_The_Checkpoint_List_Of_Real_Maps()
  {
    if (Real_Map_Paths().empty())
      QSKIP("no real maps");
    int Checked = 0;
    for (const std::string& Map : Real_Map_Paths())
    {
      // Works on a copy in the temporary folder, so the real map stays as it is.
      Write_File_Bytes(Path.toStdString(), Rewrite_As_Literal_Run(Read_File_Bytes(Map)));
      TWindow_Under_Test Test;
      Test.Open(Path);
      const TTMF_Challenge_Block_Address_List* List = Test.Probe->Block_List();
      QVERIFY2(List, Map.c_str());
      if (List->Checkpoint_Blocks.empty())
        continue;
      const std::uint32_t Checkpoint = List->Checkpoint_Blocks.front();
      Test.Child<TSpin_Edit>("Zone_Size_SpinEdit")->Set_Value(31);
      Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
      QVERIFY2(List_Follows(Test), Map.c_str());
      Test.Child<QPushButton>("Rotate_Plus90_BitBtn")->click();
      QVERIFY2(List_Follows(Test), Map.c_str());
      Test.Click_Line(static_cast<int>(Checkpoint) + 1);
      auto* X = Test.Child<TSpin_Edit>("Block_X_SpinEdit");
      // The remainder keeps X in 0 to 31: 31 goes to 0 rather than off the edge.
      X->Set_Value((X->Value() + 1) % 32);
      Test.Child<QPushButton>("Block_Save_BitBtn")->click();
      QVERIFY2(List_Follows(Test), Map.c_str());
      Show_Summary(Test);
      // Real maps may have other problems, so the text is searched for this one kind.
      QVERIFY2(!Test.Child<QLabel>("Summary_Checks_Label")->text().contains(QStringLiteral("checkpoint-list")),
               Map.c_str());
      if (++Checked == 3)
        break;
    }
    // Fewer than three maps with checkpoints fails the test; it is skipped only when no map is
    // found at all.
    QCOMPARE(Checked, 3);
  }

private:
  // The bytes are direction, X, Z, Y, and the positions all lie inside 32 x 32 before a turn.
  static TChallenge_Fixture Checked_Map()
  {
    TChallenge_Fixture Fixture;
    Fixture.Game_Like()
      .Add_Block("StadiumRoadMainStartLine", {0, 3, 1, 3})
      .Add_Block("StadiumRoadMainCheckpointUp", {1, 4, 2, 5})
      .Add_Block("StadiumRoadMain", {0, 5, 1, 6});
    return Fixture;
  }

  static void Show_Summary(const TWindow_Under_Test& Test)
  {
    Test.Child<QTabWidget>("Main_PageControl")->setCurrentWidget(Test.Child<QWidget>("Summary_TabSheet"));
  }

  static bool List_Follows(const TWindow_Under_Test& Test)
  {
    // The window must hold a block list here. A checkpoint list that cannot be compared counts as
    // a failure.
    const TTMF_Checkpoint_List_State State =
      TMF_Check_Checkpoint_List(Test.Probe->Challenge_Data(), *Test.Probe->Block_List(), Test.Probe->Xor_Key());
    return State.Comparable && State.Follows_Rule;
  }

  QTemporaryDir Folder;
  QString Path;
};

QTEST_MAIN(TMain_Checks_Test)
#include "Main_Checks_Test.moc"
