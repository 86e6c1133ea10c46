#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"
#include "Game_Map_Fixture.h"
#include "Lzo_Test_Helpers.h"
#include "gui/About.h"
#include "gui/Korvane_Start.h"
#include "gui/User_Dialogs.h"
#include "qt_shared/File_Text.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// "Café" in Latin-1, as old map archives unpack it: a name that is no UTF-8.
const std::string Latin_1_Name = "Caf\xE9.Challenge.Gbx";

// The names in a folder as the system holds them, bytes and all, sorted.
std::vector<std::string> Names_In(const std::string& Folder)
{
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}
}

// Files whose names are not UTF-8, opened from the command line and from the Open dialog, saved
// under their own bytes, and named readably in the window's messages.
class TMain_File_Names_Test : public QObject
{
  Q_OBJECT

private slots:
  void init()
  {
    QVERIFY(Folder.isValid());
    File = Folder.path().toStdString() + '/' + Latin_1_Name;
    Write_File_Bytes(File, Fixture().Plain_File());
  }

  // Through the file system itself: Qt's folder listings leave out the names that are not UTF-8.
  void cleanup()
  {
    std::filesystem::remove_all(Folder.path().toStdString());
    std::filesystem::create_directory(Folder.path().toStdString());
  }

  void Command_Line_Opens_The_File_data()
  {
    QTest::addColumn<bool>("Relative");
    QTest::newRow("absolute") << false;
    QTest::newRow("relative to the current folder") << true;
  }

  // The bytes of argv, as `korvane "$(printf 'Caf\xe9.Challenge.Gbx')"` passes them.
  void Command_Line_Opens_The_File()
  {
    QFETCH(bool, Relative);
    const QString Before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Folder.path()));
    const std::string Argument = Relative ? Latin_1_Name : File;
    const char* const Arguments[] = {"korvane", Argument.c_str()};
    QCommandLineParser Parser;
    Korvane_Describe_Command_Line(Parser);
    QVERIFY(Parser.parse(From_Local_Arguments(2, Arguments)));

    TWindow_Under_Test Test;
    Test.Window->hide();
    TAboutBox About;
    Korvane_Show_Window(*Test.Window, About, Parser);
    MainForm = nullptr;
    AboutBox = nullptr;
    QVERIFY(QDir::setCurrent(Before));
    QVERIFY(Test.Dialogs->Shown.empty());
    QCOMPARE(Local_Path(Test.Probe->Current_File_Name()), File);
    QCOMPARE(Test.List_Lines().size(), 3);
  }

  // A platform's Open dialog passes the name as a URL of its bytes; Save then writes the same file,
  // its backup beside it, and no file under a name that lost the byte.
  void Open_Dialog_Opens_The_File_And_Save_Keeps_Its_Name()
  {
    const QUrl Chosen = QUrl::fromEncoded(QUrl::fromLocalFile(Folder.path()).toEncoded() + "/Caf%E9.Challenge.Gbx");
    TWindow_Under_Test Test;
    Test.Open(From_Local_Url(Chosen));
    QVERIFY(Test.Dialogs->Shown.size() == 1);
    QCOMPARE(Local_Path(Test.Probe->Current_File_Name()), File);
    QCOMPARE(Test.List_Lines().size(), 3);

    Test.Trigger("ChallengeSave_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), 1u);
    QCOMPARE(Names_In(Folder.path().toStdString()), (std::vector<std::string>{Latin_1_Name, Latin_1_Name + ".bak1"}));
    QVERIFY(Read_File_Bytes(File + ".bak1") == Fixture().Plain_File());
  }

  // The game's compressed map under such a name opens expanded at Yes, and its original is the backup.
  void A_Game_Map_Opens_Expanded()
  {
    const Bytes Game_File = Game_Map_Challenge().Game_File();
    Write_File_Bytes(File, Game_File);
    TWindow_Under_Test Test;
    Test.Dialogs->Answers.push_back(true);
    Test.Open(From_Local_Path(File));
    QCOMPARE(Test.Dialogs->Shown.size(), 2u);
    QCOMPARE(Test.Dialogs->Shown[1].Kind, TScripted_Dialogs::TKind::Yes_No);
    QCOMPARE(Test.List_Lines().size(), 301);
    Test.Trigger("ChallengeSave_Item");
    QVERIFY(Read_File_Bytes(File + ".bak1") == Game_File);
    QVERIFY(Read_File_Bytes(File) == Rewrite_As_Literal_Run(Game_File));
  }

  // Save As onto such a file asks first, naming it readably: the byte that is no UTF-8 as \xE9.
  void Save_As_Names_The_File_Readably()
  {
    const std::string Other = Folder.path().toStdString() + "/Other.Challenge.Gbx";
    Write_File_Bytes(Other, Fixture().Plain_File());
    TWindow_Under_Test Test;
    Test.Open(From_Local_Path(Other));
    Test.Dialogs->File_Answers.push_back(From_Local_Path(File));
    Test.Dialogs->Answers.push_back(true);
    Test.Trigger("ChallengeSaveAs_Item");
    QCOMPARE(Test.Dialogs->Shown.back().Kind, TScripted_Dialogs::TKind::Yes_No);
    QCOMPARE(Test.Dialogs->Shown.back().Text,
             QStringLiteral("OK to overwrite ") + Folder.path() + QStringLiteral("/Caf\\xE9.Challenge.Gbx"));
    QCOMPARE(Local_Path(Test.Probe->Current_File_Name()), File);
    QVERIFY(Read_File_Bytes(File) == Read_File_Bytes(Other));
  }

  // Qt's own Save As dialog, offered the open file's name, gives that name back with its bytes.
  void Save_As_Dialog_Gives_The_Offered_Name_Back()
  {
    const std::unique_ptr<TUser_Dialogs> Dialogs = Make_Qt_User_Dialogs();
    QTimer Accept;
    QObject::connect(&Accept, &QTimer::timeout, [] {
      if (auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
        QMetaObject::invokeMethod(Dialog, "accept");
    });
    Accept.start(20);
    const QString Chosen = Dialogs->Ask_Save_File_Name(nullptr, From_Local_Path(File), QStringLiteral("Challenges (*.Challenge.Gbx)"));
    QCOMPARE(Local_Path(Chosen), File);
  }

private:
  using Bytes = std::vector<std::uint8_t>;

  static TChallenge_Fixture Fixture()
  {
    TChallenge_Fixture Challenge;
    Challenge.Add_Block("RoadMain").Add_Block("Curve");
    return Challenge;
  }

  QTemporaryDir Folder;
  std::string File;
};

QTEST_MAIN(TMain_File_Names_Test)
#include "Main_File_Names_Test.moc"
