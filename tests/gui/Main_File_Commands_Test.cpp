/*
 * Drives Open, Reload, Save and Save As through their menu items and compares the files on disk,
 * the window's image and the dialogs shown. Answers for dialogs are queued before the command that
 * asks, and Dialogs->Shown records what came up, with the first Open at index 0. Saved_File and
 * File_Saved_With_X pack an image in the test itself and give the bytes that a file should hold.
 * The backup number is one counter for all files, and the tests that check it count on 0 at their
 * start.
 */
#include "Main_Test_Support.h"

#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Game_Map_Fixture.h"
#include "Lzo_Test_Helpers.h"
#include "challenge/TMF_Block_Edit.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// X is the position of block 0 and serves as a mark: two files made with different X never have
// the same image.
TChallenge_Fixture Two_Blocks(std::uint8_t X = 5)
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain", {0, X, 1, 9}).Add_Block("RoadMain", {1, 6, 1, 9});
  return Fixture;
}

}

// Open, Reload, Save with its backups, Save As.
class TMain_File_Commands_Test : public QObject
{
  Q_OBJECT

private slots:
  void init()
  {
    QVERIFY(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
    Write_Challenge(Path, Two_Blocks());
  }

  // The temporary folder outlives a single test, so backups, folders and lock files would carry
  // over; it is deleted whole and made again under the same name.
  void cleanup()
  {
    QDir(Folder.path()).removeRecursively();
    QDir().mkpath(Folder.path());
  }

  void Open_Cancelled_Changes_Nothing()
  {
    TWindow_Under_Test Test;
    Test.Open(Path);
    const std::vector<std::uint8_t> Image = Test.Plain_Image();
    const QString Folder_Before = Test.Probe->Current_Folder();
    // No file answer is queued, which stands for a cancelled dialog.
    Test.Trigger("ChallengeOpen_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), 2u);
    QCOMPARE(Test.Dialogs->Shown[1].Text, Folder_Before);
    QCOMPARE(Test.Probe->Current_File_Name(), Path);
    QCOMPARE(Test.Plain_Image(), Image);
    QCOMPARE(Test.List_Lines().size(), 3);
  }

  void Open_That_Fails_Keeps_The_Open_Challenge_data()
  {
    QTest::addColumn<QString>("File");
    QTest::addColumn<QString>("Message");
    QTest::newRow("missing file") << QStringLiteral("Missing.Challenge.Gbx") << QStringLiteral("Error (1001) loading file");
    QTest::newRow("empty file") << QStringLiteral("Empty.Challenge.Gbx") << QStringLiteral("Error (2001) loading file");
    // <game> is a marker, not a file name; the test replaces it with a file it builds.
    QTest::newRow("game map with a damaged LZO body") << QStringLiteral("<game>")
                                                     << QStringLiteral("Error (2201) loading file");
  }

  void Open_That_Fails_Keeps_The_Open_Challenge()
  {
    QFETCH(QString, File);
    QFETCH(QString, Message);
    QString Failing = Folder.filePath(File);
    if (File == QStringLiteral("<game>"))
    {
      // Its end-of-stream mark broken, the body does not expand, so no question is asked.
      std::vector<std::uint8_t> Damaged = Game_Map_Challenge().Game_File();
      std::fill(Damaged.end() - 3, Damaged.end(), std::uint8_t{0xFF});
      Failing = Folder.filePath(QStringLiteral("Damaged.Challenge.Gbx"));
      Write_File_Bytes(Failing.toStdString(), Damaged);
    }
    // Opening for writing creates the file, and the temporary QFile closes it at once with nothing
    // in it.
    if (File.startsWith(QStringLiteral("Empty")))
      QVERIFY(QFile(Failing).open(QIODevice::WriteOnly));

    TWindow_Under_Test Test;
    // A good file is opened first so that the failing one has something to spoil: image, list,
    // name and folder must all come through.
    Test.Open(Path);
    const std::vector<std::uint8_t> Image = Test.Plain_Image();
    const QStringList Lines = Test.List_Lines();
    const QString Folder_Before = Test.Probe->Current_Folder();
    Test.Open(Failing);
    QCOMPARE(Test.Dialogs->Shown.back().Kind, TScripted_Dialogs::TKind::Message);
    QCOMPARE(Test.Dialogs->Shown.back().Icon, TUser_Box_Icon::Error);
    QCOMPARE(Test.Dialogs->Shown.back().Caption, QStringLiteral("Error"));
    QCOMPARE(Test.Last_Text(), Message);
    QCOMPARE(Test.Probe->Current_File_Name(), Path);
    QCOMPARE(Test.Probe->Current_Folder(), Folder_Before);
    QCOMPARE(Test.Plain_Image(), Image);
    QCOMPARE(Test.List_Lines(), Lines);
    QVERIFY(Test.Child<QAction>("ChallengeSave_Item")->isEnabled());
  }

  void Open_Of_A_Good_File()
  {
    TWindow_Under_Test Test;
    Test.Open(Path);
    QCOMPARE(Test.Dialogs->Shown.size(), 1u);
    QCOMPARE(Test.Probe->Current_File_Name(), Path);
    QCOMPARE(Test.Probe->Current_Folder(), Folder.path() + QLatin1Char('/'));
    const TChallenge_Fixture Fixture = Two_Blocks();
    QCOMPARE(Test.Plain_Image(), Fixture.Plain_Expanded());
    TFlexible_Byte_Array Packed;
    QCOMPARE(Gbx_Pack(Test.Probe->Challenge_Data(), Packed, 0, Test.Probe->Xor_Key()), 0u);
    // Both lengths are made signed before the subtraction because the packed form can be shorter:
    // 400 packed against 1000 expanded gives -600.
    QCOMPARE(Test.Probe->Size_Delta(),
             static_cast<std::int32_t>(Packed.Length()) - static_cast<std::int32_t>(Test.Probe->Challenge_Data().Length()));
    QCOMPARE(Test.List_Lines().constFirst(), QStringLiteral("Block Number : 2"));
    for (const char* Item : {"ChallengeReload_Item", "ChallengeSave_Item", "ChallengeSaveAs_Item"})
      QVERIFY2(Test.Child<QAction>(Item)->isEnabled(), Item);
    QVERIFY(Test.Child<QToolButton>("ChallengeReload_ToolButton")->isEnabled());
    QVERIFY(Test.Child<QToolButton>("ChallengeSave_ToolButton")->isEnabled());

    Test.Trigger("ChallengeOpen_Item");
    QCOMPARE(Test.Dialogs->Shown.back().Text, Folder.path() + QLatin1Char('/'));
  }

  void Reload_Drops_Changes_And_Survives_A_Deleted_File()
  {
    TWindow_Under_Test Test;
    Test.Open(Path);
    const std::vector<std::uint8_t> From_File = Test.Plain_Image();
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    QVERIFY(Test.Plain_Image() != From_File);
    Test.Trigger("ChallengeReload_Item");
    QCOMPARE(Test.Plain_Image(), From_File);
    // Still just the dialog of the first Open: a reload drops the changes without asking.
    QCOMPARE(Test.Dialogs->Shown.size(), 1u);

    // The image is changed once more so that a failed reload can be told from one that restored
    // the old content.
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    const std::vector<std::uint8_t> Changed = Test.Plain_Image();
    const QStringList Lines = Test.List_Lines();
    QVERIFY(QFile::remove(Path));
    Test.Trigger("ChallengeReload_Item");
    QCOMPARE(Test.Last_Text(), QStringLiteral("Error (1001) loading file"));
    QCOMPARE(Test.Plain_Image(), Changed);
    QCOMPARE(Test.List_Lines(), Lines);
    QVERIFY(Test.Probe->Block_List() != nullptr);
  }

  void Ten_Saves_Make_Nine_Backups_Then_Replace_The_First()
  {
    TWindow_Under_Test Test;
    Test.Open(Path);
    // Save N first copies the file of save N - 1 to the backup with the counter's number, then
    // writes X = N. The counter goes 1 to 9 and then back to 1.
    for (std::uint8_t Save = 1; Save <= 10; ++Save)
    {
      // Each save writes X = its number, so every backup tells which file it copied.
      TTMF_Block_Bytes Bytes{0, Save, 1, 9};
      QVERIFY(TMF_Write_Block_Bytes(Test.Probe->Challenge_Data(), *Test.Probe->Block_List(), 0, Bytes,
                                    Test.Probe->Xor_Key()));
      Test.Trigger("ChallengeSave_Item");
      QCOMPARE(Backup_Counter, Save == 10 ? 1u : Save);
    }
    QCOMPARE(Test.Dialogs->Shown.size(), 1u);
    const auto Backup = [&](int Number) { return Path + QStringLiteral(".bak") + QString::number(Number); };
    for (int Number = 1; Number <= 9; ++Number)
      QVERIFY2(QFile::exists(Backup(Number)), qPrintable(Backup(Number)));
    QVERIFY(!QFile::exists(Backup(10)));
    // Backup 1 first held the original with X 5, and the tenth save replaced it with the file of
    // save 9. Backup 2 was made by save 2 from the file of save 1, and backup 9 by save 9 from
    // that of save 8.
    QCOMPARE(File_Bytes(Backup(1)), File_Saved_With_X(9));
    QCOMPARE(File_Bytes(Backup(2)), File_Saved_With_X(1));
    QCOMPARE(File_Bytes(Backup(9)), File_Saved_With_X(8));
    QCOMPARE(File_Bytes(Path), File_Saved_With_X(10));
  }

  void Backup_Counter_Is_Shared_Across_Files()
  {
    const QString Other = Folder.filePath(QStringLiteral("Other.Challenge.Gbx"));
    Write_Challenge(Other, Two_Blocks(7));
    TWindow_Under_Test Test;
    Test.Open(Path);
    for (int Save = 0; Save < 3; ++Save)
      Test.Trigger("ChallengeSave_Item");
    Test.Open(Other);
    Test.Trigger("ChallengeSave_Item");
    // Three saves of the first file took numbers 1 to 3, so the second file's first backup is
    // number 4.
    QVERIFY(QFile::exists(Other + QStringLiteral(".bak4")));
    QVERIFY(!QFile::exists(Other + QStringLiteral(".bak1")));
  }

  void Failed_Backup_Asks_Whether_To_Overwrite_data()
  {
    Answer_Rows();
  }

  void Failed_Backup_Asks_Whether_To_Overwrite()
  {
    QFETCH(bool, Answer);
    // A folder where the backup copy should go makes the copy fail.
    QVERIFY(QDir().mkpath(Path + QStringLiteral(".bak1")));
    TWindow_Under_Test Test;
    Test.Open(Path);
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    // The turn changes only the image in memory, so this is still the original file.
    const QByteArray Before = File_Bytes(Path);
    Test.Dialogs->Answers.push_back(Answer);
    Test.Trigger("ChallengeSave_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), 2u);
    QCOMPARE(Test.Dialogs->Shown[1].Kind, TScripted_Dialogs::TKind::Yes_No);
    QCOMPARE(Test.Dialogs->Shown[1].Icon, TUser_Box_Icon::Error);
    QCOMPARE(Test.Dialogs->Shown[1].Caption, QStringLiteral("Error"));
    QCOMPARE(Test.Last_Text(),
             QStringLiteral("Error saving .bak file. Do you want to overwrite original without backup?"));
    // The number is used up even though the copy failed, so the next save goes on to .bak2 and
    // does not meet the blocking folder again.
    QCOMPARE(Backup_Counter, 1u);
    if (Answer)
      QCOMPARE(File_Bytes(Path), Saved_File(Test));
    else
      QCOMPARE(File_Bytes(Path), Before);

    Test.Trigger("ChallengeSave_Item");
    QVERIFY(QFile::exists(Path + QStringLiteral(".bak2")));
  }

  void Save_Of_A_Deleted_File_Writes_It_Anew()
  {
    TWindow_Under_Test Test;
    Test.Open(Path);
    QVERIFY(QFile::remove(Path));
    Test.Trigger("ChallengeSave_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), 1u);
    // With no file to copy, no backup number is taken and no question is asked.
    QCOMPARE(Backup_Counter, 0u);
    QCOMPARE(File_Bytes(Path), Saved_File(Test));
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files).size(), 1);
  }

  void Save_After_Another_Program_Changed_The_File_Asks_data()
  {
    Answer_Rows();
  }

  // Another program saved the open file: Save asks before replacing it, No the default, and No leaves
  // their file as it is, unbacked-up. Once saved, the window's own file is asked about no more.
  void Save_After_Another_Program_Changed_The_File_Asks()
  {
    QFETCH(bool, Answer);
    TWindow_Under_Test Test;
    Test.Open(Path);
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    // X 99 makes their file differ from both the one opened and the one in the window.
    Write_Challenge(Path, Two_Blocks(99));
    const QByteArray Theirs = File_Bytes(Path);
    Test.Dialogs->Answers.push_back(Answer);
    Test.Trigger("ChallengeSave_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), 2u);
    QCOMPARE(Test.Dialogs->Shown[1].Kind, TScripted_Dialogs::TKind::Yes_No_Default_No);
    QCOMPARE(Test.Dialogs->Shown[1].Icon, TUser_Box_Icon::Warning);
    QCOMPARE(Test.Dialogs->Shown[1].Caption, QStringLiteral("Confirm"));
    QCOMPARE(Test.Last_Text(), QStringLiteral("The file changed on disk since it was opened. Replace it?"));
    QCOMPARE(File_Bytes(Path), Answer ? Saved_File(Test) : Theirs);
    QCOMPARE(QFile::exists(Path + QStringLiteral(".bak1")), Answer);
    // The backup keeps the other program's version, not the one the window first read.
    if (Answer)
      QCOMPARE(File_Bytes(Path + QStringLiteral(".bak1")), Theirs);

    // After Yes the file on disk is the window's own, so nothing is asked and this answer stays
    // unused. After No it is still theirs, so the question comes again and makes the third dialog.
    Test.Dialogs->Answers.push_back(true);
    Test.Trigger("ChallengeSave_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), Answer ? 2u : 3u);
    QCOMPARE(File_Bytes(Path), Saved_File(Test));
  }

  // While another program saves the file (here flock(1) holding its lock file, as every save of the
  // editor and korvane-gbx takes it), Save waits a moment, then says so and writes nothing.
  void Save_While_Another_Program_Saves_Is_Refused()
  {
    const QString Lock_File = Folder.filePath(QStringLiteral(".Track.Challenge.Gbx.korvane-lock"));
    QProcess Holder;
    // --no-fork: the sleep itself holds the lock, so killing it lets go.
    Holder.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), Lock_File, QStringLiteral("sleep"), QStringLiteral("60")});
    QVERIFY(Holder.waitForStarted());
    // A started process need not hold the lock yet, so the test polls until the lock is seen, for
    // at most ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(Is_Locked_Elsewhere(Lock_File), 10000);
    TWindow_Under_Test Test;
    Test.Open(Path);
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    const QByteArray Before = File_Bytes(Path);
    Test.Trigger("ChallengeSave_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), 2u);
    QCOMPARE(Test.Dialogs->Shown[1].Caption, QStringLiteral("Error"));
    QCOMPARE(Test.Last_Text(), QStringLiteral("Another program is saving ") + Path +
                                 QStringLiteral(". Nothing was saved; try again once it is done."));
    QCOMPARE(File_Bytes(Path), Before);
    QVERIFY(!QFile::exists(Path + QStringLiteral(".bak1")));
    QCOMPARE(Backup_Counter, 0u);
    // Killing the process closes its descriptor, which releases the lock; waiting for its end
    // makes sure of that before the next save.
    Holder.kill();
    QVERIFY(Holder.waitForFinished());

    Test.Trigger("ChallengeSave_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), 2u);
    QCOMPARE(File_Bytes(Path), Saved_File(Test));
    QVERIFY(!QFile::exists(Lock_File));
  }

  void Save_As_Onto_An_Existing_File_data()
  {
    Answer_Rows();
  }

  void Save_As_Onto_An_Existing_File()
  {
    QFETCH(bool, Answer);
    const QString Target = Folder.filePath(QStringLiteral("Target.Challenge.Gbx"));
    Write_Challenge(Target, Two_Blocks(77));
    const QByteArray Target_Before = File_Bytes(Target);
    TWindow_Under_Test Test;
    Test.Open(Path);
    Test.Dialogs->File_Answers.push_back(Target);
    Test.Dialogs->Answers.push_back(Answer);
    Test.Trigger("ChallengeSaveAs_Item");
    QCOMPARE(Test.Dialogs->Shown[1].Kind, TScripted_Dialogs::TKind::Save_File);
    QCOMPARE(Test.Dialogs->Shown[1].Text, Path);
    QCOMPARE(Test.Dialogs->Shown[1].Filter, QStringLiteral("Challenge files (*.Challenge.Gbx)"));
    QCOMPARE(Test.Dialogs->Shown.size(), 3u);
    QCOMPARE(Test.Dialogs->Shown[2].Kind, TScripted_Dialogs::TKind::Yes_No);
    QCOMPARE(Test.Dialogs->Shown[2].Icon, TUser_Box_Icon::Question);
    QCOMPARE(Test.Dialogs->Shown[2].Caption, QStringLiteral("Confirm"));
    QCOMPARE(Test.Last_Text(), QStringLiteral("OK to overwrite ") + Target);
    QCOMPARE(File_Bytes(Target), Answer ? Saved_File(Test) : Target_Before);
    QCOMPARE(Test.Probe->Current_File_Name(), Answer ? Target : Path);
    // Save As makes no backup, even when it overwrites, and takes no number.
    QVERIFY(!QFile::exists(Target + QStringLiteral(".bak1")));
    QCOMPARE(Backup_Counter, 0u);
  }

  void Save_As_Under_A_New_Name()
  {
    QVERIFY(QDir().mkpath(Folder.filePath(QStringLiteral("Elsewhere"))));
    const QString Target = Folder.filePath(QStringLiteral("Elsewhere/New.Challenge.Gbx"));
    TWindow_Under_Test Test;
    Test.Open(Path);
    Test.Dialogs->File_Answers.push_back(Target);
    Test.Trigger("ChallengeSaveAs_Item");
    // A new name brings no overwrite question, so just the two file dialogs were shown.
    QCOMPARE(Test.Dialogs->Shown.size(), 2u);
    QCOMPARE(Test.Probe->Current_File_Name(), Target);
    QCOMPARE(File_Bytes(Target), Saved_File(Test));

    // From here on the new file is the current one: Save backs it up, Reload looks for it and so
    // fails once it is deleted, and Open starts in its folder.
    Test.Trigger("ChallengeSave_Item");
    QVERIFY(QFile::exists(Target + QStringLiteral(".bak1")));
    QVERIFY(QFile::remove(Target));
    Test.Trigger("ChallengeReload_Item");
    QCOMPARE(Test.Last_Text(), QStringLiteral("Error (1001) loading file"));
    Test.Trigger("ChallengeOpen_Item");
    QCOMPARE(Test.Dialogs->Shown.back().Text, Folder.filePath(QStringLiteral("Elsewhere/")));
  }

  void Save_As_That_Fails_Keeps_The_Current_File()
  {
    const QString Target = Folder.filePath(QStringLiteral("Target.Challenge.Gbx"));
    TWindow_Under_Test Test;
    Test.Open(Path);
    // An image whose format letters were lost cannot be packed.
    TFlexible_Byte_Array& Image = Test.Probe->Challenge_Data();
    // The image is kept XORed with the key, so the new letter is XORed as well to read as a plain
    // X when packed.
    Image[5] = static_cast<std::uint8_t>('X' ^ Test.Probe->Xor_Key());
    Test.Dialogs->File_Answers.push_back(Target);
    Test.Trigger("ChallengeSaveAs_Item");
    QCOMPARE(Test.Dialogs->Shown.back().Caption, QStringLiteral("Error"));
    QCOMPARE(Test.Last_Text(), QStringLiteral("Error (2101) saving file"));
    QCOMPARE(Test.Probe->Current_File_Name(), Path);
    QVERIFY(!QFile::exists(Target));
    // The failed attempt leaves a .bad file beside the target, and the target itself is not
    // created.
    QVERIFY(QFile::exists(Target + QStringLiteral(".bad")));
  }

  // Save As onto a FIFO is refused with the system's words, and the node stays a FIFO.
  void Save_As_Onto_A_Fifo_Is_Refused()
  {
    const QString Fifo = Folder.filePath(QStringLiteral("Pipe.Challenge.Gbx"));
    QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0644), 0);
    TWindow_Under_Test Test;
    Test.Open(Path);
    Test.Dialogs->File_Answers.push_back(Fifo);
    Test.Trigger("ChallengeSaveAs_Item");
    QCOMPARE(Test.Dialogs->Shown.back().Kind, TScripted_Dialogs::TKind::Message);
    QCOMPARE(Test.Dialogs->Shown.back().Caption, QStringLiteral("Korvane Light"));
    QVERIFY2(Test.Last_Text().contains(QStringLiteral("it is not a regular file (a FIFO)")), qPrintable(Test.Last_Text()));
    QCOMPARE(Test.Probe->Current_File_Name(), Path);
    // isFile is false for a FIFO, so a regular file put in its place would be noticed.
    QVERIFY(QFileInfo(Fifo).isFile() == false && QFileInfo::exists(Fifo));
    // System is needed for the listing to include the FIFO, and Hidden to show a leftover dot
    // file. The two entries are the opened map and the FIFO.
    QCOMPARE(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
  }

private:
  // A test's two rows: the person answers No, or Yes.
  static void Answer_Rows()
  {
    // Shared by the data functions of the three tests that ask a question.
    QTest::addColumn<bool>("Answer");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
  }

  // Whether another process holds an flock(2) on the file.
  static bool Is_Locked_Elsewhere(const QString& Lock_File)
  {
    // Without O_CREAT the open fails until the other process has made the file, and that counts as
    // not locked.
    const int Descriptor = ::open(QFile::encodeName(Lock_File).constData(), O_RDONLY | O_CLOEXEC);
    if (Descriptor < 0)
      return false;
    // LOCK_NB makes flock fail at once instead of waiting. If the lock was free, this call takes
    // it and the close gives it back.
    const bool Locked = ::flock(Descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(Descriptor);
    return Locked;
  }

  // The file Save writes for the window's image.
  static QByteArray Saved_File(const TWindow_Under_Test& Test)
  {
    // Packing goes through the window's key, and Plain_Bytes takes the key off again, since the
    // file is plain. A packing error gives an empty array, which then fails the comparison with a
    // real file.
    TFlexible_Byte_Array Packed;
    if (Gbx_Pack(Test.Probe->Challenge_Data(), Packed, 0, Test.Probe->Xor_Key()) != 0)
      return QByteArray();
    const std::vector<std::uint8_t> Plain = Plain_Bytes(Packed, Test.Probe->Xor_Key());
    return QByteArray(reinterpret_cast<const char*>(Plain.data()), static_cast<qsizetype>(Plain.size()));
  }

  // Makes the file for a given X from the fixture alone, with key 0, so the expected bytes do not
  // depend on the window's image.
  QByteArray File_Saved_With_X(std::uint8_t X) const
  {
    TFlexible_Byte_Array Packed;
    if (Gbx_Pack(Two_Blocks(X).Expanded_Image(0), Packed, 0, 0) != 0)
      return QByteArray();
    const std::vector<std::uint8_t> Plain = Plain_Bytes(Packed, 0);
    return QByteArray(reinterpret_cast<const char*>(Plain.data()), static_cast<qsizetype>(Plain.size()));
  }

  QTemporaryDir Folder;
  QString Path;
};

QTEST_MAIN(TMain_File_Commands_Test)
#include "Main_File_Commands_Test.moc"
