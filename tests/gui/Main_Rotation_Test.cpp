#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"
#include "gui/Spin_Edit.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The -90 command over the whole map, and its hidden +90 counterpart.
class TMain_Rotation_Test : public QObject
{
  Q_OBJECT

private slots:
  void init()
  {
    QVERIFY(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
  }

  void Minus90_Turns_Every_Block_data()
  {
    QTest::addColumn<QString>("Zone_Size");
    QTest::addColumn<int>("Direction");
    QTest::addColumn<int>("X");
    QTest::addColumn<int>("Y");
    QTest::addColumn<int>("New_Direction");
    QTest::addColumn<int>("New_X");
    QTest::addColumn<int>("New_Y");
    QTest::newRow("zone 44 at (10, 20)") << QStringLiteral("44") << 0 << 10 << 20 << 3 << 20 << 34;
    QTest::newRow("zone smaller than x wraps") << QStringLiteral("44") << 1 << 50 << 7 << 0 << 7 << 250;
    QTest::newRow("direction 7") << QStringLiteral("44") << 7 << 1 << 2 << 6 << 2 << 43;
    QTest::newRow("zone typed above 150") << QStringLiteral("200") << 2 << 10 << 20 << 1 << 20 << 140;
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
    QTest::keyClick(Zone, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Zone, Qt::Key_Delete);
    QTest::keyClicks(Zone, Zone_Size);
    QTest::mouseClick(Test.Child<QPushButton>("Rotate_Minus90_BitBtn"), Qt::LeftButton);

    const TTMF_Challenge_Block_Address_List& List = *Test.Probe->Block_List();
    const TTMF_Block_Bytes First = TMF_Read_Block_Bytes(Test.Probe->Challenge_Data(), List, 0, Test.Probe->Xor_Key());
    const TTMF_Block_Bytes Second = TMF_Read_Block_Bytes(Test.Probe->Challenge_Data(), List, 1, Test.Probe->Xor_Key());
    QCOMPARE(First, (TTMF_Block_Bytes{Byte(New_Direction), Byte(New_X), 9, Byte(New_Y), 1, 2, 3, 4}));
    QCOMPARE(Second, (TTMF_Block_Bytes{Byte(New_Direction), Byte(New_X), 5, Byte(New_Y), 5, 6, 7, 8}));
    QCOMPARE(Test.List_Lines(), Lines);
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
    for (int Turn = 0; Turn < 4; ++Turn)
    {
      QVERIFY(Turn == 0 || Test.Plain_Image() != Image);
      Minus90->click();
    }
    QCOMPARE(Test.Plain_Image(), Image);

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
    QCOMPARE(Test.Child<TSpin_Edit>("Block_X_SpinEdit")->Value(), 10);
  }

  void Rotation_With_No_Challenge_Does_Nothing()
  {
    TWindow_Under_Test Test;
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    QVERIFY(Test.Probe->Challenge_Data().Empty());
    QVERIFY(Test.List_Lines().isEmpty());
    QVERIFY(Test.Dialogs->Shown.empty());
  }

private:
  QTemporaryDir Folder;
  QString Path;
};

QTEST_MAIN(TMain_Rotation_Test)
#include "Main_Rotation_Test.moc"
