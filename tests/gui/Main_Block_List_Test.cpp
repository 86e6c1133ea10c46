/*
 * Builds small challenge files in a temporary folder, opens them in a window under test and
 * compares the block list's lines with what the fixture says it wrote. Row 0 holds the block count
 * and row N + 1 holds block N, so a test that clicks or reads a row is shifted by one. The windows
 * are made anew inside the tests, while the folder and the path are shared and the file is
 * overwritten. One test also catches log messages, through a global pointer that is set just for
 * the time of one open.
 */
#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"

#include <QAction>
#include <QLoggingCategory>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <string>

namespace
{

// The lines the window logs about its name lists while a message handler of this stands.
QStringList* Name_List_Log_Lines = nullptr;

// Qt takes a plain function as its message handler, so the target list comes in through the global
// pointer rather than a capture. Messages of other categories are dropped while this is installed,
// and a null pointer drops them all.
void Keep_Name_List_Log_Line(QtMsgType, const QMessageLogContext& Context, const QString& Message)
{
  if (Name_List_Log_Lines && Context.category && std::string(Context.category) == "korvane.namelists")
    Name_List_Log_Lines->append(Message);
}

// The addition runs on unsigned 32-bit values, so a negative delta works by wrapping: offset 0x120
// with delta -32 adds 0xFFFFFFE0 and gives 0x100, written as 00000100. The upper case comes last
// because arg writes hexadecimal letters in lower case.
QString Position(std::uint32_t Offset, std::int32_t Size_Delta)
{
  return QStringLiteral("%1").arg(static_cast<std::uint32_t>(Offset + static_cast<std::uint32_t>(Size_Delta)), 8, 16,
                                  QLatin1Char('0')).toUpper();
}

}

// The lines of the block list and when they are rebuilt.
class TMain_Block_List_Test : public QObject
{
  Q_OBJECT

private slots:
  void init()
  {
    QVERIFY(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
  }

  void Lines_Name_New_Strings_And_Back_References()
  {
    TChallenge_Fixture Fixture;
    // The literal is split after \xe9 because a hexadecimal escape takes every hex digit that
    // follows, and the B of Block is one.
    const std::string Cafe_Bytes = "Caf\xe9" "Block";
    // Eleven blocks, so that block 10 shows two digits; a Latin-1 name shows as its bytes.
    Fixture.Add_Block("RoadMain").Add_Block(Cafe_Bytes).Add_Block("RoadMain");
    for (int Block = 3; Block < 11; ++Block)
      Fixture.Add_Block(Cafe_Bytes);
    Write_Challenge(Path, Fixture);
    TWindow_Under_Test Test;
    Test.Open(Path);

    const TChallenge_Fixture_Facts Facts = Fixture.Facts();
    const std::int32_t Delta = Test.Probe->Size_Delta();
    const QString Cafe = QString::fromLatin1("Caf\xe9" "Block");
    const QStringList Lines = Test.List_Lines();
    QCOMPARE(Lines.size(), 12);
    QCOMPARE(Lines[0], QStringLiteral("Block Number : 11"));
    QCOMPARE(Lines[1], QStringLiteral("Block 0 (") + Position(Facts.Block_Offsets[0], Delta) +
                         QStringLiteral(")-P : RoadMain"));
    QCOMPARE(Lines[2], QStringLiteral("Block 1 (") + Position(Facts.Block_Offsets[1], Delta) +
                         QStringLiteral(")-P : ") + Cafe);
    // The mark is P where the name string itself stands in the file and @ where it refers back:
    // RoadMain is new at block 0 and repeated at block 2.
    QCOMPARE(Lines[3], QStringLiteral("Block 2 (") + Position(Facts.Block_Offsets[2], Delta) +
                         QStringLiteral(")-@ : RoadMain"));
    QCOMPARE(Lines[11], QStringLiteral("Block 10 (") + Position(Facts.Block_Offsets[10], Delta) +
                          QStringLiteral(")-@ : ") + Cafe);
    QCOMPARE(Test.Child<QListView>("List_Block_ListBox")->selectionModel()->selectedRows().size(), 0);
  }

  void A_Back_Reference_Past_The_Table_Shows_The_Missing_Entry()
  {
    TChallenge_Fixture Fixture;
    Fixture.Add_Block("RoadMain").Add_Block(TFixture_String::Back_Reference(500));
    Write_Challenge(Path, Fixture);
    TWindow_Under_Test Test;
    Test.Open(Path);
    // value() gives an empty string when the list is too short, so a missing line fails the check
    // instead of reading out of range.
    QVERIFY(Test.List_Lines().value(2).endsWith(QStringLiteral(")-@ : <entry 500 missing>")));
  }

  void A_Challenge_Without_Blocks_Lists_The_Count_Alone()
  {
    Write_Challenge(Path, TChallenge_Fixture());
    TWindow_Under_Test Test;
    Test.Open(Path);
    QCOMPARE(Test.List_Lines(), QStringList{QStringLiteral("Block Number : 0")});
  }

  // A name holding a line end, an escape byte or a C1 control character in UTF-8 (C2 9B, CSI) still
  // shows as one line per block, escaped as korvane-gbx escapes it.
  void A_Name_With_Control_Bytes_Stays_On_One_Line()
  {
    TChallenge_Fixture Fixture;
    Fixture.Add_Block(std::string("Road\nBlock 9 (00000000)-P : Forged")).Add_Block("Esc\x1B[2J\\");
    Fixture.Add_Block("Csi\xC2\x9B" "2J");
    Write_Challenge(Path, Fixture);
    TWindow_Under_Test Test;
    Test.Open(Path);
    const QStringList Lines = Test.List_Lines();
    QCOMPARE(Lines.size(), 4);
    QVERIFY2(Lines[1].endsWith(QStringLiteral(")-P : Road\\nBlock 9 (00000000)-P : Forged")), qPrintable(Lines[1]));
    // A backslash in the name is itself doubled, which keeps it apart from the backslash of an
    // escape.
    QVERIFY2(Lines[2].endsWith(QStringLiteral(")-P : Esc\\x1B[2J\\\\")), qPrintable(Lines[2]));
    QVERIFY2(Lines[3].endsWith(QStringLiteral(")-P : Csi\\xC2\\x9B2J")), qPrintable(Lines[3]));
    // The loop below looks only under 0x20 and would miss 0x9B.
    QVERIFY(!Lines[3].contains(QChar(0x9B)));
    for (const QString& Line : Lines)
      QVERIFY(std::none_of(Line.begin(), Line.end(), [](QChar Character) { return Character.unicode() < 0x20; }));
  }

  void A_Walk_Cut_Short_Says_The_List_Is_Incomplete()
  {
    TChallenge_Fixture Fixture;
    // The count claims 1000 blocks where two were added, so the walk runs out of data.
    Fixture.Add_Block("RoadMain", {0, 1, 2, 3}).Add_Block("RoadMain").Block_Count(1000).End_Chunk(false);
    Write_Challenge(Path, Fixture);
    TWindow_Under_Test Test;
    Test.Open(Path);
    const QStringList Lines = Test.List_Lines();
    QVERIFY(Lines[0].startsWith(QStringLiteral("Block Number : ")));
    // The text before the number is 15 characters long. The number found is read from the list
    // instead of being fixed here; with 2 found the list has 4 lines, the count, two blocks and
    // the notice.
    const int Found = Lines[0].mid(15).toInt();
    QCOMPARE(Lines.size(), Found + 2);
    QCOMPARE(Lines.constLast(), QStringLiteral("Block list incomplete: the challenge ends before its last block"));
    QCOMPARE(Test.Child<QStatusBar>("Main_StatusBar")->currentMessage(), Lines.constLast());
    // The last line stands for no block.
    Test.Click_Line(Lines.size() - 1);
    QVERIFY(Test.Child<QWidget>("Block_Panel")->isHidden());
    QCOMPARE(Test.Dialogs->Shown.size(), 1u);
  }

  void Selecting_The_Count_Line_Does_Nothing()
  {
    TChallenge_Fixture Fixture;
    Fixture.Add_Block("RoadMain").Add_Block("RoadMain", {2, 3, 4, 5});
    Write_Challenge(Path, Fixture);
    TWindow_Under_Test Test;
    Test.Open(Path);
    Test.Click_Line(0);
    QVERIFY(Test.Child<QWidget>("Block_Panel")->isHidden());
    QCOMPARE(Test.Probe->Selected_Block(), 0);
    QCOMPARE(Test.Dialogs->Shown.size(), 1u);
    // The keyboard selects a block as the mouse does.
    QTest::keyClick(Test.Child<QListView>("List_Block_ListBox"), Qt::Key_Down);
    // Two steps down from row 0 reach row 2, which is block 1.
    QTest::keyClick(Test.Child<QListView>("List_Block_ListBox"), Qt::Key_Down);
    QCOMPARE(Test.Probe->Selected_Block(), 1);
    QVERIFY(!Test.Child<QWidget>("Block_Panel")->isHidden());
  }

  void Load_Hides_The_Inspector_And_Rebuilds()
  {
    TChallenge_Fixture Fixture;
    Fixture.Add_Block("RoadMain").Add_Block("RoadMain");
    Write_Challenge(Path, Fixture);
    TWindow_Under_Test Test;
    Test.Open(Path);
    Test.Click_Line(2);
    QVERIFY(!Test.Child<QWidget>("Block_Panel")->isHidden());
    Test.Trigger("ChallengeReload_Item");
    QVERIFY(Test.Child<QWidget>("Block_Panel")->isHidden());
    QCOMPARE(Test.List_Lines().size(), 3);
    QCOMPARE(Test.Child<QListView>("List_Block_ListBox")->selectionModel()->selectedRows().size(), 0);
  }

  // Reading a challenge logs where its environment's name list is, when that log is switched on;
  // an environment that is no file name is not looked for.
  void Reading_Logs_Where_The_Name_List_Is_data()
  {
    QTest::addColumn<QByteArray>("Environment");
    QTest::addColumn<QStringList>("Expected");
    const QByteArray Listed = QByteArray::fromStdString(Test_Environment());
    QTest::newRow("list found") << Listed
                                << QStringList{QStringLiteral("block name list for %1 is %2")
                                                 .arg(QString::fromLatin1(Listed), Test_Name_List_Path())};
    QTest::newRow("no list") << Listed + "Unlisted"
                             << QStringList{QStringLiteral("no block name list for %1Unlisted")
                                              .arg(QString::fromLatin1(Listed))};
    // The empty list expects no line at all, not even one saying that no list exists.
    QTest::newRow("not a file name") << QByteArray("../Up") << QStringList();
  }

  void Reading_Logs_Where_The_Name_List_Is()
  {
    QFETCH(QByteArray, Environment);
    QFETCH(QStringList, Expected);
    Write_Test_Name_List({QStringLiteral("RoadMain")});
    TChallenge_Fixture Fixture;
    Fixture.Environment(Environment.toStdString()).Add_Block("RoadMain");
    Write_Challenge(Path, Fixture);
    TWindow_Under_Test Test;

    QStringList Lines;
    // From here to the reset of the pointer no check may stand: a failing QCOMPARE returns at once
    // and would leave the handler installed with a pointer to a dead local.
    Name_List_Log_Lines = &Lines;
    const QtMessageHandler Previous = qInstallMessageHandler(Keep_Name_List_Log_Line);
    QLoggingCategory::setFilterRules(QStringLiteral("korvane.namelists.info=true"));
    Test.Open(Path);
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(Previous);
    Name_List_Log_Lines = nullptr;
    // The list file is removed before the comparison so that a failure cannot leave it for later
    // tests.
    QFile::remove(Test_Name_List_Path());
    QCOMPARE(Lines, Expected);
  }

  void Open_Without_Read_Challenge_Drops_The_Old_List()
  {
    TChallenge_Fixture Fixture;
    Fixture.Add_Block("RoadMain", {0, 10, 1, 20}).Add_Block("RoadMain");
    Write_Challenge(Path, Fixture);
    const QString Other = Folder.filePath(QStringLiteral("Other.Challenge.Gbx"));
    TChallenge_Fixture Other_Fixture;
    Other_Fixture.User_Data_Size(3).Add_Block("Short", {0, 1, 1, 1});
    Write_Challenge(Other, Other_Fixture);

    TWindow_Under_Test Test;
    Test.Open(Path);
    Test.Click_Line(1);
    // The item is a switch: with it off, the next open loads the file but builds no block list.
    Test.Trigger("ChallengeRead_Item");
    Test.Open(Other);
    QVERIFY(Test.List_Lines().isEmpty());
    QVERIFY(Test.Child<QWidget>("Block_Panel")->isHidden());
    // No list of this image: the block commands touch nothing.
    const std::vector<std::uint8_t> Image = Test.Plain_Image();
    // The old challenge's block offsets must not be applied to the new image, where they would
    // turn unrelated bytes.
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    QCOMPARE(Test.Plain_Image(), Image);
    QCOMPARE(Image, Other_Fixture.Plain_Expanded());

    // With the switch on again, the reload lists the count and the one block.
    Test.Trigger("ChallengeRead_Item");
    Test.Trigger("ChallengeReload_Item");
    QCOMPARE(Test.List_Lines().size(), 2);
  }

private:
  QTemporaryDir Folder;
  QString Path;
};

QTEST_MAIN(TMain_Block_List_Test)
#include "Main_Block_List_Test.moc"
