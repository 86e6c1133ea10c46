/*
 * Checks how the block name list of an environment, such as Blocks-Stadium.Lst for Stadium, is
 * found in a row of folders and split into names. Each reading test plants files under a temporary
 * folder of its own, calls TMF_Read_Name_List and looks at the Opened, Names, Path and Reason it
 * returns. Data-driven tests take their inputs and expected results from the slot of the same name
 * ending in _data. The last test compares folder paths alone and reads no list.
 */
#include "qt_shared/TMF_Name_Lists.h"

#include "challenge/TMF_Block_Name_Lists.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is no test
// itself: it fills the rows its partner then runs with, once per row.
class TTMF_Name_Lists_Test : public QObject
{
  Q_OBJECT

private slots:
  void Lines_data();
  void Lines();
  void Missing_File_Gives_Path_And_System_Reason();
  void Folder_In_Place_Of_The_File_Is_Not_Opened();
  void Hostile_Environment_Is_Never_A_Path_data();
  void Hostile_Environment_Is_Never_A_Path();
  void The_Empty_Environment_Reads_Its_Ordinary_File();
  void Three_Folders_In_Order_data();
  void Three_Folders_In_Order();
  void The_Editors_Folders();
};

namespace
{

// Creates the parent folders first, so a path such as inner/Blocks-a/b.Lst gets a real folder
// called Blocks-a. A failed check marks the running test as failed but returns from this helper
// alone, so the caller goes on to its next line. File closes on return, which flushes the bytes
// before the list is read.
void Write_File(const QString& Path, const QByteArray& Bytes)
{
  QDir().mkpath(QFileInfo(Path).path());
  QFile File(Path);
  QVERIFY(File.open(QIODevice::WriteOnly));
  QCOMPARE(File.write(Bytes), Bytes.size());
}

}

void TTMF_Name_Lists_Test::Lines_data()
{
  QTest::addColumn<QByteArray>("Bytes");
  QTest::addColumn<QStringList>("Names");

  // The first four rows spell the same two names with different line ends, so they share one
  // expected list.
  const QStringList Two{QStringLiteral("StadiumRoadMain"), QStringLiteral("StadiumCircuitBase")};
  QTest::newRow("LF") << QByteArray("StadiumRoadMain\nStadiumCircuitBase\n") << Two;
  QTest::newRow("CR LF") << QByteArray("StadiumRoadMain\r\nStadiumCircuitBase\r\n") << Two;
  QTest::newRow("CR") << QByteArray("StadiumRoadMain\rStadiumCircuitBase\r") << Two;
  QTest::newRow("no line end after the last") << QByteArray("StadiumRoadMain\r\nStadiumCircuitBase") << Two;
  // CR LF counts as one line end, but LF CR as two: after C the LF ends its line and the lone CR
  // ends an empty one. The empty line after A is kept too, which gives five names.
  QTest::newRow("mixed, empty line kept") << QByteArray("A\r\n\nB\rC\n\r") << QStringList{QStringLiteral("A"),
    QString(), QStringLiteral("B"), QStringLiteral("C"), QString()};
  // Each byte stands for the character of the same number: E9 becomes U+00E9, and FF and 80 become
  // U+00FF and U+0080. Read as UTF-8 these bytes would be malformed.
  QTest::newRow("Latin-1 bytes") << QByteArray("Pont\xE9\n\xFF\x80 x\n")
                                 << QStringList{QString::fromUtf8("Pont\xC3\xA9"), QString::fromUtf8("\xC3\xBF\xC2\x80 x")};
  // No bytes means no names, not one empty name.
  QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TTMF_Name_Lists_Test::Lines()
{
  QFETCH(QByteArray, Bytes);
  QFETCH(QStringList, Names);

  QTemporaryDir Folder;
  Write_File(Folder.filePath(QStringLiteral("Blocks-Stadium.Lst")), Bytes);
  const TTMF_Name_List List = TMF_Read_Name_List(QStringList{Folder.path()}, "Stadium");
  QVERIFY(List.Opened);
  QCOMPARE(List.Names, Names);
  QCOMPARE(List.Path, Folder.filePath(QStringLiteral("Blocks-Stadium.Lst")));
  QVERIFY(List.Reason.isEmpty());
  // Turning a name back into Latin-1 has to give bytes that occur in the file, so nothing was lost
  // or replaced on the way in.
  for (const QString& Name : List.Names)
    QVERIFY(Bytes.contains(Name.toLatin1()));
}

void TTMF_Name_Lists_Test::Missing_File_Gives_Path_And_System_Reason()
{
  QTemporaryDir Folder;
  // A list for another environment lies in the same folder, so the test also shows that no other
  // list is taken in its place.
  Write_File(Folder.filePath(QStringLiteral("Blocks-Alpine.Lst")), "AlpineRoad\n");
  const TTMF_Name_List List = TMF_Read_Name_List(QStringList{Folder.path()}, "Coast");
  QVERIFY(!List.Opened);
  QVERIFY(List.Names.isEmpty());
  QCOMPARE(List.Path, Folder.path() + QStringLiteral("/Blocks-Coast.Lst"));
  QCOMPARE(List.Reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

// A folder carrying the list's name exists but cannot be read as a file. Only the presence of a
// reason is checked here, not its wording.
void TTMF_Name_Lists_Test::Folder_In_Place_Of_The_File_Is_Not_Opened()
{
  QTemporaryDir Folder;
  QVERIFY(QDir(Folder.path()).mkdir(QStringLiteral("Blocks-Bay.Lst")));
  const TTMF_Name_List List = TMF_Read_Name_List(QStringList{Folder.path()}, "Bay");
  QVERIFY(!List.Opened);
  QVERIFY(!List.Reason.isEmpty());
}

void TTMF_Name_Lists_Test::Hostile_Environment_Is_Never_A_Path_data()
{
  QTest::addColumn<QByteArray>("Environment");
  QTest::addColumn<QString>("Bait");

  // Each row plants a readable list where a plain join of folder and name would lead.
  QTest::newRow("parent folder") << QByteArray("../x") << QStringLiteral("inner/Blocks-../x.Lst");
  QTest::newRow("slash") << QByteArray("a/b") << QStringLiteral("inner/Blocks-a/b.Lst");
  QTest::newRow("backslash") << QByteArray("a\\b") << QStringLiteral("inner/Blocks-a\\b.Lst");
  QTest::newRow("dot dot") << QByteArray("..") << QStringLiteral("inner/Blocks-...Lst");
  QTest::newRow("tab") << QByteArray("x\ty") << QStringLiteral("inner/Blocks-x\ty.Lst");
  // The explicit length 13 keeps the bytes after the NUL, where a plain literal would end at 7.
  // The bait is the name that a path cut off at the NUL would open.
  QTest::newRow("NUL inside") << QByteArray("Stadium\0/../x", 13) << QStringLiteral("inner/Blocks-Stadium");
  QTest::newRow("line end") << QByteArray("Stadium\n") << QStringLiteral("inner/Blocks-Stadium\n.Lst");
  QTest::newRow("delete") << QByteArray("Bay\x7F") << QStringLiteral("inner/Blocks-Bay\x7F.Lst");
}

void TTMF_Name_Lists_Test::Hostile_Environment_Is_Never_A_Path()
{
  QFETCH(QByteArray, Environment);
  QFETCH(QString, Bait);

  QTemporaryDir Root;
  Write_File(Root.filePath(Bait), "Trap\n");
  const QString Folder = Root.filePath(QStringLiteral("inner"));
  // Built from pointer and size, since a string made from the pointer alone would stop at the NUL
  // of the "NUL inside" row.
  const TTMF_Name_List List = TMF_Read_Name_List(QStringList{Folder}, std::string(Environment.constData(), Environment.size()));
  QVERIFY(!List.Opened);
  QVERIFY(List.Names.isEmpty());
  // These words tell a refused name from a file that merely failed to open, which would also leave
  // Opened false.
  QVERIFY(List.Reason.contains(QStringLiteral("environment name")));
  QVERIFY(List.Path.startsWith(Folder + QStringLiteral("/Blocks-")));
  // The reported path still names folder and prefix, but control characters such as the tab in
  // "x\ty" must not reach it raw.
  for (const QChar Character : List.Path)
    QVERIFY(Character.unicode() >= 0x20 && Character.unicode() != 0x7F);
}

// A map whose environment name is empty names "Blocks-.Lst": an ordinary file in the folder, read
// like any other list.
void TTMF_Name_Lists_Test::The_Empty_Environment_Reads_Its_Ordinary_File()
{
  QTemporaryDir Folder;
  Write_File(QDir(Folder.path()).filePath(QStringLiteral("Blocks-.Lst")), "StadiumRoadMain\n");
  const TTMF_Name_List List = TMF_Read_Name_List(QStringList{Folder.path()}, std::string());
  QVERIFY2(List.Opened, qPrintable(List.Reason));
  QCOMPARE(List.Names, QStringList{QStringLiteral("StadiumRoadMain")});
  QCOMPARE(List.Path, QDir(Folder.path()).filePath(QStringLiteral("Blocks-.Lst")));
  // The path lookup has to agree with the reader on which file was found.
  QCOMPARE(TMF_Found_Name_List_Path(QStringList{Folder.path()}, std::string()), List.Path);
}

// Names leaves out the "Shared" entry that stands first in every planted list. With all three
// lists present, bin is read and only the user's extra name follows; Name_share must not appear.
// In the "user only" row the user's list is the one read, so its name comes once.
void TTMF_Name_Lists_Test::Three_Folders_In_Order_data()
{
  QTest::addColumn<QStringList>("Holding");  // the folders that hold a list, by their place
  QTest::addColumn<QString>("Found");       // the one read, empty when none
  QTest::addColumn<QStringList>("Names");

  const QStringList All{QStringLiteral("bin"), QStringLiteral("share"), QStringLiteral("user")};
  QTest::newRow("in all three") << All << QStringLiteral("bin")
                                << QStringList{QStringLiteral("Name_bin"), QStringLiteral("Name_user")};
  QTest::newRow("share and user") << QStringList{QStringLiteral("share"), QStringLiteral("user")}
                                  << QStringLiteral("share")
                                  << QStringList{QStringLiteral("Name_share"), QStringLiteral("Name_user")};
  QTest::newRow("user only") << QStringList{QStringLiteral("user")} << QStringLiteral("user")
                             << QStringList{QStringLiteral("Name_user")};
  QTest::newRow("share only") << QStringList{QStringLiteral("share")} << QStringLiteral("share")
                              << QStringList{QStringLiteral("Name_share")};
  QTest::newRow("none") << QStringList() << QString() << QStringList();
}

// The lists of a build folder, of an installed program and of the user, as fake folders: the first
// that holds the list is read, the user's names it lacks follow, and a missing list names all three.
void TTMF_Name_Lists_Test::Three_Folders_In_Order()
{
  QFETCH(QStringList, Holding);
  QFETCH(QString, Found);
  QFETCH(QStringList, Names);

  QTemporaryDir Root;
  const QString Program = Root.filePath(QStringLiteral("prefix/bin"));
  const QString User = Root.filePath(QStringLiteral("home/.local/share/korvane-light"));
  QVERIFY(QDir().mkpath(Program) && QDir().mkpath(User));
  std::vector<std::string> Core_Folders = TMF_Name_List_Folders(Program.toStdString(), User.toStdString());
  QCOMPARE(Core_Folders.size(), 3u);
  // The second folder is worked out from the first: one step up from prefix/bin, then into share.
  QCOMPARE(QString::fromStdString(Core_Folders[1]), Root.filePath(QStringLiteral("prefix/share/korvane-light")));
  QStringList Folders;
  for (const std::string& Folder : Core_Folders)
    Folders.append(QString::fromStdString(Folder));
  const QStringList Places{QStringLiteral("bin"), QStringLiteral("share"), QStringLiteral("user")};
  for (const QString& Place : Holding)
  {
    // Places and Folders keep the same order, so the position of a place's name is also the
    // position of its folder.
    const QString Folder = Folders[Places.indexOf(Place)];
    // Every list holds the shared name too, so only names a list lacks are added.
    Write_File(Folder + QStringLiteral("/Blocks-Stadium.Lst"), "Shared\nName_" + Place.toLatin1() + '\n');
  }

  const TTMF_Name_List List = TMF_Read_Name_List(Folders, "Stadium");
  QCOMPARE(List.Opened, !Found.isEmpty());
  if (!Found.isEmpty())
  {
    QCOMPARE(List.Path, Folders[Places.indexOf(Found)] + QStringLiteral("/Blocks-Stadium.Lst"));
    QCOMPARE(List.Names, QStringList{QStringLiteral("Shared")} + Names);
    return;
  }
  // With no list anywhere, Path names the first folder's file, and Reason opens with the system's
  // text for a missing file and names the other two.
  QCOMPARE(List.Path, Program + QStringLiteral("/Blocks-Stadium.Lst"));
  for (const QString& Folder : Folders.mid(1))
    QVERIFY2(List.Reason.contains(Folder + QStringLiteral("/Blocks-Stadium.Lst")), qPrintable(List.Reason));
  QVERIFY(List.Reason.startsWith(QString::fromLocal8Bit(std::strerror(ENOENT))));
}

// The editor looks beside its executable, in ../share/korvane-light and in the user's data folder.
void TTMF_Name_Lists_Test::The_Editors_Folders()
{
  QTemporaryDir Home;
  // Has to be set before the folders are asked for, because Qt takes the user's data folder from
  // this variable on Linux. It stays set for the rest of the process, which matters to a test
  // added after this one.
  qputenv("XDG_DATA_HOME", Home.path().toLocal8Bit());
  const QStringList Folders = TMF_Editor_Name_List_Folders();
  QCOMPARE(Folders.size(), 3);
  QCOMPARE(Folders[0], QCoreApplication::applicationDirPath());
  QCOMPARE(Folders[1], QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/korvane-light")));
  QCOMPARE(Folders[2], Home.path() + QStringLiteral("/korvane-light"));
  QCOMPARE(TMF_User_Name_List_Folder(), Folders[2]);
}

// Creates a QCoreApplication without a display, which applicationDirPath needs. The moc file
// follows because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TTMF_Name_Lists_Test)
#include "TMF_Name_Lists_Test.moc"
