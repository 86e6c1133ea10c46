#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"
#include "Game_Map_Fixture.h"
#include "Lzo_Test_Helpers.h"
#include "gui/Edit_History.h"
#include "gui/Speed_Button.h"
#include "gui/Spin_Edit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Block 0 holds its name, block 1 refers to it, block 2 holds another.
TChallenge_Fixture Three_Blocks(std::uint32_t Tail_Bytes = 0)
{
  TChallenge_Fixture Fixture;
  Fixture.Environment(Test_Environment())
    .Add_Block("RoadMain", {1, 2, 3, 4, 5, 6, 7, 8})
    .Add_Block("RoadMain", {0, 10, 2, 20})
    .Add_Block("Curve", {2, 30, 1, 12});
  if (Tail_Bytes > 0)
    Fixture.Raw_Bytes(Bytes(Tail_Bytes, 0x5A));
  return Fixture;
}
}

// The Edit menu's history: each change made in memory undone and redone byte for byte.
class TMain_History_Test : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { Write_Test_Name_List({QStringLiteral("RoadMain"), QStringLiteral("Curve")}); }
  void cleanupTestCase() { QFile::remove(Test_Name_List_Path()); }

  void init()
  {
    QVERIFY(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
    Write_Challenge(Path, Three_Blocks());
    Test = std::make_unique<TWindow_Under_Test>();
    Test->Open(Path);
  }

  void cleanup() { Test.reset(); }

  void Each_Kind_Of_Step_Undoes_And_Redoes_Byte_For_Byte_data()
  {
    QTest::addColumn<int>("Kind");
    QTest::addColumn<QString>("Undo_Tip");
    QTest::newRow("bytes saved") << 0 << QStringLiteral("Undo change of block 1");
    QTest::newRow("rename") << 1 << QStringLiteral("Undo rename of RoadMain to RoadMainLonger");
    QTest::newRow("re-point") << 2 << QStringLiteral("Undo change of block 1 to Curve");
    QTest::newRow("-90") << 3 << QStringLiteral("Undo -90 turn");
    QTest::newRow("+90") << 4 << QStringLiteral("Undo +90 turn");
  }

  void Each_Kind_Of_Step_Undoes_And_Redoes_Byte_For_Byte()
  {
    QFETCH(int, Kind);
    QFETCH(QString, Undo_Tip);
    auto* Undo = Test->Child<QAction>("EditUndo_Item");
    auto* Redo = Test->Child<QAction>("EditRedo_Item");
    QVERIFY(!Undo->isEnabled() && !Redo->isEnabled());
    const Bytes Before = Test->Plain_Image();
    const QStringList Lines_Before = Test->List_Lines();
    Make_Step(Kind);
    const Bytes After = Test->Plain_Image();
    const QStringList Lines_After = Test->List_Lines();
    QVERIFY(After != Before);
    QVERIFY(Undo->isEnabled() && !Redo->isEnabled());
    QCOMPARE(Undo->statusTip(), Undo_Tip);
    QVERIFY(Test->Window->isWindowModified());

    Undo->trigger();
    QCOMPARE(Test->Plain_Image(), Before);
    QCOMPARE(Test->List_Lines(), Lines_Before);
    QVERIFY(!Undo->isEnabled() && Redo->isEnabled());
    QCOMPARE(Redo->statusTip(), QString(Undo_Tip).replace(QStringLiteral("Undo"), QStringLiteral("Redo")));
    QVERIFY(!Test->Window->isWindowModified());
    QVERIFY(Test->Child<QListView>("List_Block_ListBox")->selectionModel()->selectedRows().isEmpty());

    Redo->trigger();
    QCOMPARE(Test->Plain_Image(), After);
    QCOMPARE(Test->List_Lines(), Lines_After);
    // The keys do the same.
    QTest::keyClick(Test->Window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Test->Plain_Image(), Before);
    QTest::keyClick(Test->Window.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Test->Plain_Image(), After);
    QTest::keyClick(Test->Window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Test->Window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Test->Plain_Image(), After);
  }

  // Several steps in a row come back one by one, and a new step drops those undone.
  void Steps_In_A_Row()
  {
    std::vector<Bytes> Images{Test->Plain_Image()};
    for (const int Kind : {0, 1, 3, 2, 4})
    {
      Make_Step(Kind);
      Images.push_back(Test->Plain_Image());
    }
    auto* Undo = Test->Child<QAction>("EditUndo_Item");
    auto* Redo = Test->Child<QAction>("EditRedo_Item");
    for (std::size_t Step = Images.size() - 1; Step > 0; --Step)
    {
      Undo->trigger();
      QCOMPARE(Test->Plain_Image(), Images[Step - 1]);
    }
    for (std::size_t Step = 1; Step < Images.size(); ++Step)
    {
      Redo->trigger();
      QCOMPARE(Test->Plain_Image(), Images[Step]);
    }
    Undo->trigger();
    Undo->trigger();
    Make_Step(0);
    QVERIFY(!Redo->isEnabled());
    Undo->trigger();
    QCOMPARE(Test->Plain_Image(), Images[Images.size() - 3]);
  }

  void Open_Reload_And_A_Failed_Load_Clear_The_History()
  {
    auto* Undo = Test->Child<QAction>("EditUndo_Item");
    const std::function<void()> Loads[] = {
      [this] { Test->Trigger("ChallengeReload_Item"); },
      [this] { Test->Open(Path); },
      [this] { Test->Open(Folder.filePath(QStringLiteral("Missing.Challenge.Gbx"))); },
    };
    for (const auto& Load : Loads)
    {
      Make_Step(3);
      QVERIFY(Undo->isEnabled());
      const Bytes Image = Test->Plain_Image();
      Load();
      QVERIFY(!Undo->isEnabled());
      QVERIFY(!Test->Child<QAction>("EditRedo_Item")->isEnabled());
      QVERIFY(!Test->Window->isWindowModified() || Test->Plain_Image() == Image);
    }
  }

  // A step undone or redone replaces the image under the inspector: it hides, so that a save cannot
  // write its stale values back over the step.
  void A_Step_Undone_Or_Redone_Hides_The_Inspector_data()
  {
    QTest::addColumn<int>("Kind");
    QTest::addColumn<bool>("Redone");
    QTest::newRow("bytes saved, undone") << 0 << false;
    QTest::newRow("bytes saved, redone") << 0 << true;
    QTest::newRow("rename, undone") << 1 << false;
    QTest::newRow("rename, redone") << 1 << true;
    QTest::newRow("re-point, undone") << 2 << false;
    QTest::newRow("re-point, redone") << 2 << true;
  }

  void A_Step_Undone_Or_Redone_Hides_The_Inspector()
  {
    QFETCH(int, Kind);
    QFETCH(bool, Redone);
    auto* Panel = Test->Child<QWidget>("Block_Panel");
    Make_Step(Kind);
    Test->Trigger("EditUndo_Item");
    if (Redone)
    {
      // The inspector filled again from the image undone, then the step redone under it.
      Test->Click_Line(Kind == 1 ? 1 : 2);
      QVERIFY(!Panel->isHidden());
      Test->Trigger("EditRedo_Item");
    }
    QVERIFY(Panel->isHidden());
    const Bytes Image = Test->Plain_Image();
    Test->Child<QPushButton>("Block_Save_BitBtn")->click();
    QCOMPARE(Test->Plain_Image(), Image);
    QCOMPARE(Test->Child<QAction>("EditRedo_Item")->isEnabled(), !Redone);
  }

  // A load that loads nothing keeps the image in memory, and with it the title's mark: it still tells
  // whether that image is the file's. Whether a step came before or not.
  void A_Load_That_Loads_Nothing_Keeps_The_Mark_data()
  {
    QTest::addColumn<QString>("Load");
    QTest::addColumn<bool>("Changed_Before");
    for (const QString& Load : {QStringLiteral("missing file"), QStringLiteral("reload of a removed file"),
                                QStringLiteral("compressed map, answered No")})
    {
      QTest::addRow("%s, changed", qPrintable(Load)) << Load << true;
      QTest::addRow("%s, as saved", qPrintable(Load)) << Load << false;
    }
  }

  void A_Load_That_Loads_Nothing_Keeps_The_Mark()
  {
    QFETCH(QString, Load);
    QFETCH(bool, Changed_Before);
    if (Changed_Before)
      Make_Step(3);
    QCOMPARE(Test->Window->isWindowModified(), Changed_Before);
    const Bytes Image = Test->Plain_Image();
    if (Load == QStringLiteral("missing file"))
      Test->Open(Folder.filePath(QStringLiteral("Missing.Challenge.Gbx")));
    else if (Load == QStringLiteral("reload of a removed file"))
    {
      QVERIFY(QFile::remove(Path));
      Test->Trigger("ChallengeReload_Item");
    }
    else
    {
      const QString Game_File = Folder.filePath(QStringLiteral("Game.Challenge.Gbx"));
      Write_File_Bytes(Game_File.toStdString(), Game_Map_Challenge().Game_File());
      Test->Dialogs->Answers.push_back(false);
      Test->Open(Game_File);
      QCOMPARE(Test->Dialogs->Shown.back().Kind, TScripted_Dialogs::TKind::Yes_No);
    }
    QCOMPARE(Test->Plain_Image(), Image);
    QCOMPARE(Test->Probe->Current_File_Name(), Path);
    QCOMPARE(Test->Window->isWindowModified(), Changed_Before);
    QVERIFY(!Test->Child<QAction>("EditUndo_Item")->isEnabled());
    // A later step and its undo still leave an image that no file holds.
    Make_Step(3);
    Test->Trigger("EditUndo_Item");
    QCOMPARE(Test->Window->isWindowModified(), Changed_Before);
    // Saved, it is the file's again.
    Test->Trigger("ChallengeSave_Item");
    QVERIFY(!Test->Window->isWindowModified());
  }

  // Save is a point of the history: the title's mark follows whether the image is the file's.
  void Save_Is_A_Point_Of_The_History()
  {
    auto* Undo = Test->Child<QAction>("EditUndo_Item");
    auto* Redo = Test->Child<QAction>("EditRedo_Item");
    QVERIFY(Test->Window->windowTitle().startsWith(QStringLiteral("TMNF/TMUF Korvane Light (Rotate test)")));
    Make_Step(3);
    QVERIFY(Test->Window->isWindowModified());
    Test->Trigger("ChallengeSave_Item");
    QVERIFY(!Test->Window->isWindowModified());
    QVERIFY(Undo->isEnabled());
    Undo->trigger();
    QVERIFY(Test->Window->isWindowModified());
    Redo->trigger();
    QVERIFY(!Test->Window->isWindowModified());
  }

  // At most 64 steps, the oldest dropped first.
  void At_Most_64_Steps()
  {
    auto* Undo = Test->Child<QAction>("EditUndo_Item");
    for (int Step = 0; Step < 70; ++Step)
      Make_Step(3 + Step % 2);
    int Undone = 0;
    while (Undo->isEnabled())
    {
      Undo->trigger();
      ++Undone;
    }
    QCOMPARE(Undone, TEdit_History::Most_Steps);
  }

  // Past its bounds the history lets the oldest image go and copies the next step's into its
  // memory: every image it still holds comes back byte for byte, also after undone steps were
  // dropped by a new one and after a step that changed the image's length.
  void Steps_Past_Its_Bounds_Come_Back_Byte_For_Byte()
  {
    std::vector<Bytes> Images{Test->Plain_Image()};
    const auto Step_And_Keep = [&](int Kind) {
      Make_Step(Kind);
      if (Test->Plain_Image() != Images.back())
        Images.push_back(Test->Plain_Image());
    };
    for (int Step = 0; Step < TEdit_History::Most_Steps + 6; ++Step)
      Step_And_Keep(Step == 30 ? 1 : std::array{0, 3, 0, 4}[Step % 4]);
    auto* Undo = Test->Child<QAction>("EditUndo_Item");
    auto* Redo = Test->Child<QAction>("EditRedo_Item");
    // Five undone and dropped by a new step, then some more past the bounds again.
    for (int Step = 0; Step < 5; ++Step)
      Undo->trigger();
    Images.resize(Images.size() - 5);
    QCOMPARE(Test->Plain_Image(), Images.back());
    for (int Step = 0; Step < 8; ++Step)
      Step_And_Keep(Step % 2 == 0 ? 3 : 0);
    const std::size_t Oldest_Kept = Images.size() - 1 - TEdit_History::Most_Steps;
    for (std::size_t Step = Images.size() - 1; Step > Oldest_Kept; --Step)
    {
      QVERIFY(Undo->isEnabled());
      Undo->trigger();
      QCOMPARE(Test->Plain_Image(), Images[Step - 1]);
    }
    QVERIFY(!Undo->isEnabled());
    for (std::size_t Step = Oldest_Kept + 1; Step < Images.size(); ++Step)
    {
      Redo->trigger();
      QCOMPARE(Test->Plain_Image(), Images[Step]);
    }
  }

  // A big image keeps fewer steps, so that the images the history holds stay within 256 MiB.
  void A_Big_Image_Keeps_Fewer_Steps()
  {
    Write_Challenge(Path, Three_Blocks(40u << 20));
    Test->Open(Path);
    for (int Step = 0; Step < 10; ++Step)
      Make_Step(3 + Step % 2);
    int Undone = 0;
    for (auto* Undo = Test->Child<QAction>("EditUndo_Item"); Undo->isEnabled(); ++Undone)
      Undo->trigger();
    QCOMPARE(Undone, static_cast<int>(TEdit_History::Most_Bytes / Test->Plain_Image().size()));
  }

private:
  void Make_Step(int Kind)
  {
    auto* Save = Test->Child<QPushButton>("Block_Save_BitBtn");
    switch (Kind)
    {
    case 0:
      Test->Click_Line(2);
      Test->Child<TSpin_Edit>("Block_X_SpinEdit")->Set_Value(Test->Child<TSpin_Edit>("Block_X_SpinEdit")->Value() + 1);
      Save->click();
      break;
    case 1:
    {
      Test->Click_Line(1);
      Test->Dialogs->Answers.push_back(true);
      QTest::mouseClick(Test->Child<TSpeed_Button>("Block_Name_Unlock_SpeedButton"), Qt::LeftButton);
      Test->Child<QComboBox>("Block_Name_ComboBox")->setEditText(QStringLiteral("RoadMainLonger"));
      Save->click();
      break;
    }
    case 2:
      Test->Click_Line(2);
      Test->Child<QComboBox>("Block_Name_ComboBox")->setEditText(QStringLiteral("Curve"));
      Save->click();
      break;
    case 3:
      Test->Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
      break;
    default:
      Test->Child<QPushButton>("Rotate_Plus90_BitBtn")->click();
      break;
    }
  }

  QTemporaryDir Folder;
  QString Path;
  std::unique_ptr<TWindow_Under_Test> Test;
};

QTEST_MAIN(TMain_History_Test)
#include "Main_History_Test.moc"
