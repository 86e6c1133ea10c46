#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"
#include "Game_Map_Fixture.h"
#include "Lzo_Test_Helpers.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

QString Run_Tool(const QStringList& Arguments)
{
  QProcess Process;
  Process.start(QStringLiteral(KORVANE_GBX_PATH), Arguments);
  if (!Process.waitForFinished(60000) || Process.exitCode() != 0)
    qFatal("korvane-gbx %s failed", qPrintable(Arguments.join(u' ')));
  return QString::fromLatin1(Process.readAllStandardOutput());
}

// A value of the Summary page as assistive technology reads it, empty when its row is hidden.
QString Summary_Value(const TWindow_Under_Test& Test, const char* Name)
{
  const auto* Label = Test.Child<QLabel>(Name);
  if (Label->isHidden())
    return QString();
  if (Label->textFormat() != Qt::RichText)
    return Label->text();
  QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(Label));
  return Interface ? Interface->text(QAccessible::Name) : QString();
}

QStringList Folder_Listing(const QString& Folder)
{
  return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A question, with the question's icon and caption, that keeps the load's code in its text.
bool Is_Compressed_Question(const TScripted_Dialogs::TShown& Shown)
{
  return Shown.Kind == TScripted_Dialogs::TKind::Yes_No && Shown.Icon == TUser_Box_Icon::Question &&
         Shown.Caption == QStringLiteral("Confirm") &&
         Shown.Text.startsWith(QStringLiteral("Error (2201) loading file\n\n"));
}

// A game map damaged three ways: its end-of-stream mark broken, its end cut off, a size that lies.
Bytes Damaged(Bytes File)
{
  std::fill(File.end() - 3, File.end(), std::uint8_t{0xFF});
  return File;
}

Bytes Truncated(Bytes File)
{
  File.resize(File.size() - 200);
  return File;
}

Bytes Lying_Size(Bytes File)
{
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(File), 0);
  File[Info.Data_Offset - 8] ^= 0x01; // the uncompressed-size field, one off
  return File;
}
}

// The maps the game saves, compressed: opened expanded at the user's word, from the Open dialog and
// from the command line.
class TMain_Game_Maps_Test : public QObject
{
  Q_OBJECT

private slots:
  void init() { QVERIFY(Folder.isValid()); }

  void cleanup()
  {
    QDir(Folder.path()).removeRecursively();
    QDir().mkpath(Folder.path());
  }

  // A game map made by the fixture builder and every real map open through Yes exactly as their
  // expanded files do, save as one literal run of the same body, and their backups are the game's
  // files byte for byte.
  void A_Game_Map_Opens_Expanded_And_Saves_With_The_Original_As_Backup()
  {
    Opens_Expanded_And_Saves_With_The_Original_As_Backup(Game_Map_Challenge().Game_File());
  }

  void Every_Real_Map_Opens_Expanded_And_Saves_With_The_Original_As_Backup()
  {
    QSKIP_WITHOUT_REAL_MAPS();
    for (const std::string& Map : Real_Map_Paths())
    {
      Opens_Expanded_And_Saves_With_The_Original_As_Backup(Read_File_Bytes(Map));
      if (QTest::currentTestFailed())
        QFAIL(Map.c_str());
    }
  }

  // No: the window stays as it was, with the challenge open before.
  void No_Leaves_The_Window_As_It_Was()
  {
    const QString Plain = Folder.filePath(QStringLiteral("Plain.Challenge.Gbx"));
    TChallenge_Fixture Fixture;
    Fixture.Add_Block("RoadMain").Add_Block("RoadMain");
    Write_Challenge(Plain, Fixture);
    const QString Game_File = Folder.filePath(QStringLiteral("Game.Challenge.Gbx"));
    Write_File_Bytes(Game_File.toStdString(), Game_Map_Challenge().Game_File());

    TWindow_Under_Test Fresh;
    Fresh.Open(Game_File);
    QVERIFY(Is_Compressed_Question(Fresh.Dialogs->Shown.back()));
    QVERIFY(Fresh.List_Lines().isEmpty());
    QVERIFY(Fresh.Probe->Current_File_Name().isEmpty());
    QVERIFY(Fresh.Child<QWidget>("Block_Panel")->isHidden());

    TWindow_Under_Test Test;
    Test.Open(Plain);
    Test.Click_Line(1);
    const QStringList Lines = Test.List_Lines();
    const Bytes Image = Test.Plain_Image();
    Test.Open(Game_File);
    QVERIFY(Is_Compressed_Question(Test.Dialogs->Shown.back()));
    QCOMPARE(Test.List_Lines(), Lines);
    QCOMPARE(Test.Plain_Image(), Image);
    QCOMPARE(Test.Probe->Current_File_Name(), Plain);
    QVERIFY(!Test.Child<QWidget>("Block_Panel")->isHidden());
  }

  void A_Body_That_Does_Not_Expand_Gives_Only_The_Error_data()
  {
    QTest::addColumn<int>("Damage");
    QTest::newRow("damaged") << 0;
    QTest::newRow("truncated") << 1;
    QTest::newRow("sizes that lie") << 2;
  }

  void A_Body_That_Does_Not_Expand_Gives_Only_The_Error()
  {
    QFETCH(int, Damage);
    for (const std::uint32_t Block_Count : {300u, 3000u})
    {
      const Bytes Original = Game_Map_Challenge(Block_Count).Game_File();
      const Bytes File = Damage == 0 ? Damaged(Original) : Damage == 1 ? Truncated(Original) : Lying_Size(Original);
      const QString Path = Folder.filePath(QStringLiteral("Broken.Challenge.Gbx"));
      Write_File_Bytes(Path.toStdString(), File);
      const QStringList Listing = Folder_Listing(Folder.path());

      TWindow_Under_Test Test;
      Test.Dialogs->Answers.push_back(true);
      Test.Open(Path);
      QCOMPARE(Test.Dialogs->Shown.size(), 2u);
      QCOMPARE(Test.Dialogs->Shown[1].Kind, TScripted_Dialogs::TKind::Message);
      QVERIFY2(Test.Last_Text().startsWith(QStringLiteral("Error (")) &&
                 Test.Last_Text().endsWith(QStringLiteral(") loading file")),
               qPrintable(Test.Last_Text()));
      QVERIFY(Test.List_Lines().isEmpty());
      QVERIFY(Test.Probe->Current_File_Name().isEmpty());
      Test.Trigger("ChallengeSave_Item");
      QCOMPARE(Folder_Listing(Folder.path()), Listing);
      QVERIFY(Read_File_Bytes(Path.toStdString()) == File);
    }
  }

  // Reload of a map opened expanded expands it again without asking; once saved, it reads as usual.
  void Reload_Before_And_After_Save()
  {
    const QString Game_File = Folder.filePath(QStringLiteral("Game.Challenge.Gbx"));
    Write_File_Bytes(Game_File.toStdString(), Game_Map_Challenge().Game_File());
    TWindow_Under_Test Test;
    Test.Dialogs->Answers.push_back(true);
    Test.Open(Game_File);
    const QStringList Lines = Test.List_Lines();
    const Bytes Image = Test.Plain_Image();

    Test.Trigger("ChallengeReload_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), 2u);
    QCOMPARE(Test.List_Lines(), Lines);
    QCOMPARE(Test.Plain_Image(), Image);

    Test.Trigger("ChallengeSave_Item");
    Test.Trigger("ChallengeReload_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), 2u);
    QCOMPARE(Test.List_Lines(), Lines);
    QCOMPARE(Test.Plain_Image(), Image);
  }

  // What `korvane FILE` does at start: a compressed, a plain and a missing file.
  void Command_Line_Opens_Its_File()
  {
    const QString Game_File = Folder.filePath(QStringLiteral("Game.Challenge.Gbx"));
    Write_File_Bytes(Game_File.toStdString(), Game_Map_Challenge().Game_File());
    TWindow_Under_Test Compressed;
    Compressed.Dialogs->Answers.push_back(true);
    Compressed.Window->Open_Named_File(Game_File);
    QCOMPARE(Compressed.Dialogs->Shown.size(), 1u);
    QVERIFY(Is_Compressed_Question(Compressed.Dialogs->Shown[0]));
    QVERIFY(Compressed.List_Lines().size() > 1);
    QCOMPARE(Compressed.Probe->Current_File_Name(), Game_File);

    const QString Plain = Folder.filePath(QStringLiteral("Plain.Challenge.Gbx"));
    TChallenge_Fixture Fixture;
    Fixture.Add_Block("RoadMain").Add_Block("RoadMain");
    Write_Challenge(Plain, Fixture);
    TWindow_Under_Test Plain_Test;
    Plain_Test.Window->Open_Named_File(Plain);
    QVERIFY(Plain_Test.Dialogs->Shown.empty());
    QCOMPARE(Plain_Test.List_Lines().size(), 3);
    QCOMPARE(Plain_Test.Probe->Current_File_Name(), Plain);
    QCOMPARE(Plain_Test.Probe->Current_Folder(), Folder.path() + u'/');

    TWindow_Under_Test Missing;
    Missing.Window->Open_Named_File(Folder.filePath(QStringLiteral("Nowhere.Challenge.Gbx")));
    QCOMPARE(Missing.Dialogs->Shown.size(), 1u);
    QCOMPARE(Missing.Last_Text(), QStringLiteral("Error (1001) loading file"));
    QVERIFY(Missing.List_Lines().isEmpty());
    QVERIFY(Missing.Probe->Current_File_Name().isEmpty());
  }

  // The Summary page follows Open, Reload, an edit, a failed Open and Read Challenge turned off.
  void Summary_Follows_The_Open_Challenge()
  {
    QSKIP_WITHOUT_REAL_MAPS();
    const QString Game_File = Folder.filePath(QStringLiteral("Game.Challenge.Gbx"));
    Write_File_Bytes(Game_File.toStdString(), Read_File_Bytes(Real_Map_Path("A01-Race")));
    const QString Other = Folder.filePath(QStringLiteral("Other.Gbx"));
    Write_File_Bytes(Other.toStdString(), {'G', 'B', 'X', 6, 0, 'B', 'U', 'C', 'R', 1, 2, 3, 4, 0, 0, 0, 0});
    TWindow_Under_Test Test;
    QVERIFY(Summary_Value(Test, "Summary_Author_Label").isEmpty());
    QVERIFY(!Test.Child<QLabel>("Summary_Empty_Label")->isHidden());

    auto* Pages = Test.Child<QTabWidget>("Main_PageControl");
    const auto Show_Page = [&](const char* Page) { Pages->setCurrentWidget(Test.Child<QWidget>(Page)); };

    // Opened on another page, the map shows once the Summary page is.
    Test.Dialogs->Answers.push_back(true);
    Test.Open(Game_File);
    const QString Count = Test.List_Lines().front().mid(15);
    Show_Page("Summary_TabSheet");
    QCOMPARE(Summary_Value(Test, "Summary_Name_Label"), QStringLiteral("A01-Race"));
    QCOMPARE(Summary_Value(Test, "Summary_Author_Label"), QStringLiteral("Nadeo"));
    QCOMPARE(Summary_Value(Test, "Summary_Author_Time_Label"), QStringLiteral("0:24.54"));
    QCOMPARE(Summary_Value(Test, "Summary_Blocks_Label"), Count);
    QCOMPARE(Summary_Value(Test, "Summary_Body_Label"), QStringLiteral("Compressed by the game, opened expanded"));
    QVERIFY(!Test.Child<QLabel>("Summary_Thumbnail_Label")->isHidden());

    Test.Trigger("ChallengeReload_Item");
    QCOMPARE(Summary_Value(Test, "Summary_Name_Label"), QStringLiteral("A01-Race"));
    QCOMPARE(Summary_Value(Test, "Summary_Blocks_Label"), Count);

    // A file that is no challenge leaves the page on the challenge still open.
    Test.Open(Other);
    QCOMPARE(Test.Last_Text(), QStringLiteral("Error (2001) loading file"));
    QCOMPARE(Summary_Value(Test, "Summary_Name_Label"), QStringLiteral("A01-Race"));

    // Saved and reloaded while another page is shown, the page tells what was loaded last.
    Test.Trigger("ChallengeSave_Item");
    Test.Trigger("ChallengeRead_Item");
    Show_Page("Mapping_TabSheet");
    Test.Trigger("ChallengeReload_Item");
    Show_Page("Summary_TabSheet");
    QCOMPARE(Summary_Value(Test, "Summary_Body_Label"), QStringLiteral("Literal runs, as the editor saves it"));
    QVERIFY(Summary_Value(Test, "Summary_Blocks_Label").isEmpty());
    Test.Trigger("ChallengeRead_Item");
    Test.Trigger("ChallengeReload_Item");
    QCOMPARE(Summary_Value(Test, "Summary_Blocks_Label"), Count);
  }

  // The tool bar's pictures show at their own 16 x 16 in buttons of 23 x 22, on a bar 22 high.
  void Tool_Bar_Pictures_Are_Shown_At_Their_Own_Size()
  {
    TWindow_Under_Test Test;
    QCOMPARE(Test.Child<QToolBar>("Main_ToolBar")->height(), 22);
    for (const char* Name : {"ChallengeNew_ToolButton", "ChallengeOpen_ToolButton", "ChallengeReload_ToolButton",
                             "ChallengeSave_ToolButton"})
    {
      auto* Button = Test.Child<QToolButton>(Name);
      QCOMPARE(Button->size(), QSize(23, 22));
      QCOMPARE(Button->iconSize(), QSize(16, 16));
      QCOMPARE(Button->icon().availableSizes(), QList<QSize>{QSize(16, 16)});
      QCOMPARE(Button->geometry().bottom() + 1, 22);
    }
  }

private:
  // Run by the two slots above; a failed check returns from it and leaves the test failed.
  void Opens_Expanded_And_Saves_With_The_Original_As_Backup(const Bytes& Original)
  {
    const QString Game_File = Folder.filePath(QStringLiteral("Game.Challenge.Gbx"));
    Write_File_Bytes(Game_File.toStdString(), Original);
    const QString Expanded = Folder.filePath(QStringLiteral("Expanded.Challenge.Gbx"));
    Run_Tool({QStringLiteral("expand"), Game_File, QStringLiteral("-o"), Expanded});
    const QStringList Expected = Run_Tool({QStringLiteral("blocks"), Expanded}).split(u'\n', Qt::SkipEmptyParts);

    TWindow_Under_Test Test;
    Test.Dialogs->Answers.push_back(true);
    Test.Open(Game_File);
    QCOMPARE(Test.Dialogs->Shown.size(), 2u);
    QVERIFY(Is_Compressed_Question(Test.Dialogs->Shown[1]));
    QCOMPARE(Test.List_Lines(), Expected);
    QCOMPARE(Test.Probe->Current_File_Name(), Game_File);
    QCOMPARE(Test.Probe->Current_Folder(), Folder.path() + u'/');
    QVERIFY(Test.Child<QStatusBar>("Main_StatusBar")->currentMessage().startsWith(QStringLiteral("Expanded")));

    Test.Trigger("ChallengeSave_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), 2u);
    const Bytes Saved = Read_File_Bytes(Game_File.toStdString());
    QVERIFY(Saved == Rewrite_As_Literal_Run(Original));
    QVERIFY(Lzo_Decompress_Body(Saved) == Lzo_Decompress_Body(Original));
    QVERIFY(Read_File_Bytes(Game_File.toStdString() + ".bak1") == Original);
    cleanup();
  }

  QTemporaryDir Folder;
};

QTEST_MAIN(TMain_Game_Maps_Test)
#include "Main_Game_Maps_Test.moc"
