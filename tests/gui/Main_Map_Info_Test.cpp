/*
 * Drives the main window over a real map and checks the map info dialog and Save As Copy from the
 * outside. For each test, init() writes a fresh file, opens it in a new window and keeps both the
 * file's bytes and the plain image, so that a test can tell "changed" from "unchanged" byte for
 * byte. The answers to modal dialogs are queued before the click or command that needs them,
 * because the test cannot act while the dialog holds control. Results are read three ways: from
 * the Summary page's labels, from the window's plain image, and by parsing the packed bytes again
 * through TFile_Facts.
 */
#include "Main_Test_Support.h"

#include "Byte_Literals.h"
#include "Lzo_Test_Helpers.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Challenge_Identity.h"
#include "challenge/TMF_Map_Checks.h"
#include "gbx/Gbx_Memory_Tools.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Finds a widget by its object name anywhere below the dialog. It returns a pointer, so QVERIFY,
// which leaves with a bare return, cannot be used here; a missing widget ends the whole test
// program instead of handing a null to the caller.
template <typename TWidget>
TWidget* Dialog_Child(QDialog* Dialog, const char* Name)
{
  auto* Found = Dialog->findChild<TWidget*>(QString::fromLatin1(Name));
  if (!Found)
    qFatal("The dialog has no %s", Name);
  return Found;
}

// The header and the chunks of a plain file as the core reads them.
class TFile_Facts
{
public:
  // Takes the plain bytes of a whole file, so both a file on disk and the window's packed image
  // can be read the same way.
  explicit TFile_Facts(const Bytes& Plain_File)
  {
    TFlexible_Byte_Array Image;
    // Gbx_Unpack gives 0 on success. The image is stored, unpacked and read under one key; a
    // different key in one of these calls would garble what the reads below find.
    if (Gbx_Unpack(Stored_Image(Plain_File, Key), Image, Key) != 0)
      qFatal("The saved file does not unpack");
    Header = TMF_Read_Challenge_Header(Image, Key);
    // The chunk reader needs the block address list, so the list is made first, from the same
    // image and key.
    Chunks = TMF_Read_Challenge_Chunks(Image, Gbx_Read_Block_Address_List(Image, Key), Key);
  }

  static constexpr std::uint8_t Key = 0x17;
  // The name, the UID and the medal times stand both in the header and in the chunks; the tests
  // compare the two, so an edit that misses one place shows up.
  TTMF_Challenge_Header Header;
  TTMF_Challenge_Chunks Chunks;
};
}

// The Summary page's name and medals dialog and Challenge > Save As Copy, on a real map (A01-Race:
// author time 0:24.54, gold 0:25.87, silver 0:29.19, bronze 0:38.03).
class TMain_Map_Info_Test : public QObject
{
  Q_OBJECT

private slots:
  // Qt Test calls this before each test function and each data row, so no test sees the edits of
  // another.
  void init()
  {
    QSKIP_WITHOUT_REAL_MAPS();
    QVERIFY(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("A01.Challenge.Gbx"));
    // Original is the rewritten file, not the real map as found on disk; the tests that expect an
    // untouched file compare with these bytes.
    Original = Rewrite_As_Literal_Run(Read_File_Bytes(Real_Map_Path("A01-Race")));
    Write_File_Bytes(Path.toStdString(), Original);
    Test = std::make_unique<TWindow_Under_Test>();
    Test->Open(Path);
    // Taken before any edit: the undo, cancel and no-change checks all compare with this image.
    Image_Before = Test->Plain_Image();
    auto* Pages = Test->Child<QTabWidget>("Main_PageControl");
    // The edit buttons the tests click with the mouse are on this page, so it has to be the
    // current one.
    Pages->setCurrentWidget(Test->Child<QWidget>("Summary_TabSheet"));
  }

  // The window goes before the next init() writes the same path again.
  void cleanup() { Test.reset(); }

  // Name and medals typed in the dialog are one step: every place changes, the page shows them, and
  // undo gives back the image byte for byte.
  void Name_And_Medals_Are_One_Step()
  {
    // Filled inside the script and checked after the dialog has closed.
    QString Preview;
    // A failing QCOMPARE or QVERIFY in a script returns from the script alone; the test function
    // goes on after the click.
    Test->Dialogs->Modal_Scripts.push_back([&Preview](QDialog* Dialog) {
      QCOMPARE(Dialog_Child<QLineEdit>(Dialog, "Map_Name_Edit")->text(), QStringLiteral("A01-Race"));
      QCOMPARE(Dialog_Child<QLineEdit>(Dialog, "Gold_Time_Edit")->text(), QStringLiteral("0:25.87"));
      QCOMPARE(Dialog_Child<QLabel>(Dialog, "Author_Time_Value_Label")->text(), QStringLiteral("0:24.54"));
      // The keys add to the text already there: "A01-Race" becomes "A01-Race $f00Red". The page
      // later shows "A01-Race Red", without the colour code.
      QTest::keyClicks(Dialog_Child<QLineEdit>(Dialog, "Map_Name_Edit"), QStringLiteral(" $f00Red"));
      Preview = Dialog_Child<QLabel>(Dialog, "Map_Name_Preview_Label")->text();
      auto* Gold = Dialog_Child<QLineEdit>(Dialog, "Gold_Time_Edit");
      // Without clear() the new time would be typed into the old "0:25.87".
      Gold->clear();
      // A time without hundredths is accepted: "0:26" is 26000 ms and shows as 0:26.00. It lies
      // between author 0:24.54 and silver 0:29.19, so OK stays enabled.
      QTest::keyClicks(Gold, QStringLiteral("0:26"));
      QVERIFY(Dialog_Child<QPushButton>(Dialog, "Map_Info_Ok_Button")->isEnabled());
      QTest::mouseClick(Dialog_Child<QPushButton>(Dialog, "Map_Info_Ok_Button"), Qt::LeftButton);
    });
    QTest::mouseClick(Test->Child<QPushButton>("Summary_Name_Edit_Button"), Qt::LeftButton);
    // The preview draws the red of $f00 on the page's dark strip.
    QVERIFY2(Preview.contains(QStringLiteral("color:#ff0000")), qPrintable(Preview));

    QCOMPARE(Summary_Value(*Test, "Summary_Name_Label"), QStringLiteral("A01-Race Red"));
    QCOMPARE(Summary_Value(*Test, "Summary_Gold_Label"), QStringLiteral("0:26.00"));
    QCOMPARE(Summary_Value(*Test, "Summary_Author_Time_Label"), QStringLiteral("0:24.54"));
    // The window's image is packed and parsed anew, so these checks do not rest on what the page
    // displays. The name must agree in three places and so must the gold time.
    const TFile_Facts Facts(Plain_Of_Window());
    QCOMPARE(QString::fromStdString(Facts.Header.Name), QStringLiteral("A01-Race $f00Red"));
    QCOMPARE(QString::fromStdString(Facts.Chunks.Header_Identity.Identity.Name), QStringLiteral("A01-Race $f00Red"));
    QCOMPARE(QString::fromStdString(Facts.Chunks.Map.Identity.Name), QStringLiteral("A01-Race $f00Red"));
    QCOMPARE(Facts.Chunks.Header_Times.Medals.Time(TTMF_Medal::Gold), 26000u);
    QCOMPARE(Facts.Chunks.Parameters.Medals.Time(TTMF_Medal::Gold), 26000u);
    QCOMPARE(Facts.Header.Gold_Time, std::optional<std::uint32_t>(26000));
    // The name grew from 8 to 16 bytes; the block list must still find all the blocks after that.
    QCOMPARE(Test->Probe->Block_List()->Block_Count(), 397u);

    auto* Undo = Test->Child<QAction>("EditUndo_Item");
    QCOMPARE(Undo->statusTip(), QStringLiteral("Undo change of the name and the medal times"));
    QVERIFY(Test->Window->isWindowModified());
    // One undo has to take back both the name and the gold time. That Undo is disabled afterwards
    // proves they were not two steps.
    Undo->trigger();
    QCOMPARE(Test->Plain_Image(), Image_Before);
    QCOMPARE(Summary_Value(*Test, "Summary_Name_Label"), QStringLiteral("A01-Race"));
    QCOMPARE(Summary_Value(*Test, "Summary_Gold_Label"), QStringLiteral("0:25.87"));
    QVERIFY(!Test->Window->isWindowModified());
    QVERIFY(!Undo->isEnabled());
    Test->Trigger("EditRedo_Item");
    QCOMPARE(Summary_Value(*Test, "Summary_Name_Label"), QStringLiteral("A01-Race Red"));
  }

  // The medals' button puts the focus in gold; the game's proposal fills the three times.
  void The_Proposal_Fills_The_Medals()
  {
    Test->Dialogs->Modal_Scripts.push_back([](QDialog* Dialog) {
      QCOMPARE(Dialog_Child<QLabel>(Dialog, "Medal_Suggestion_Label")->text(),
               QStringLiteral("The game proposes gold 0:27.00, silver 0:30.00, bronze 0:37.00."));
      QCOMPARE(Dialog->focusWidget(), Dialog_Child<QLineEdit>(Dialog, "Gold_Time_Edit"));
      QTest::mouseClick(Dialog_Child<QPushButton>(Dialog, "Medal_Suggestion_Button"), Qt::LeftButton);
      // The proposal fills the fields at once, before the dialog is accepted.
      QCOMPARE(Dialog_Child<QLineEdit>(Dialog, "Silver_Time_Edit")->text(), QStringLiteral("0:30.00"));
      Dialog->accept();
    });
    QTest::mouseClick(Test->Child<QPushButton>("Summary_Medals_Edit_Button"), Qt::LeftButton);
    QCOMPARE(Summary_Value(*Test, "Summary_Gold_Label"), QStringLiteral("0:27.00"));
    QCOMPARE(Summary_Value(*Test, "Summary_Silver_Label"), QStringLiteral("0:30.00"));
    QCOMPARE(Summary_Value(*Test, "Summary_Bronze_Label"), QStringLiteral("0:37.00"));
    // The name was left alone, so the undo text speaks of the medal times only.
    QCOMPARE(Summary_Value(*Test, "Summary_Name_Label"), QStringLiteral("A01-Race"));
    QCOMPARE(Test->Child<QAction>("EditUndo_Item")->statusTip(), QStringLiteral("Undo change of the medal times"));
  }

  // What the core would refuse keeps OK disabled and says why; cancelling changes nothing.
  void Refused_Values_Keep_Ok_Disabled_data()
  {
    // Edit is the object name of the field to change, Text what is put in it and Problem the
    // message expected. The other fields keep the map's own values, so a row breaks one rule at a
    // time.
    QTest::addColumn<QString>("Edit");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Problem");
    // One hundredth below the author time; by the rule in the message, 0:24.54 itself would still
    // do.
    QTest::newRow("gold before author") << QStringLiteral("Gold_Time_Edit") << QStringLiteral("0:24.53")
                                        << QStringLiteral("The medals must keep author 0:24.54 \u2264 gold \u2264 "
                                                          "silver \u2264 bronze.");
    // 29000 ms is 0:29.00, just under the silver time of 0:29.19. The row also shows that a time
    // in plain milliseconds is understood, since the complaint is about the order and not the
    // format.
    QTest::newRow("bronze before silver") << QStringLiteral("Bronze_Time_Edit") << QStringLiteral("29000")
                                          << QStringLiteral("The medals must keep author 0:24.54 \u2264 gold \u2264 "
                                                            "silver \u2264 bronze.");
    QTest::newRow("not a time") << QStringLiteral("Silver_Time_Edit") << QStringLiteral("half a minute")
                                << QStringLiteral("Type each time as m:ss.cc (0:24.54) or in milliseconds (24540).");
    // One byte over the limit of 255.
    QTest::newRow("name of 256 bytes") << QStringLiteral("Map_Name_Edit") << QString(256, QLatin1Char('N'))
                                       << QStringLiteral("The name is longer than the 255 bytes the game takes.");
    // The limit counts bytes, not characters: U+00E9 takes two bytes in UTF-8, so 128 of them make
    // 256, although 128 characters would fit.
    QTest::newRow("128 accents: 256 bytes") << QStringLiteral("Map_Name_Edit") << QString(128, QChar(0xE9))
                                            << QStringLiteral("The name is longer than the 255 bytes the game takes.");
    QTest::newRow("empty name") << QStringLiteral("Map_Name_Edit") << QString()
                                << QStringLiteral("The map needs a name.");
  }

  void Refused_Values_Keep_Ok_Disabled()
  {
    QFETCH(QString, Edit);
    QFETCH(QString, Text);
    QFETCH(QString, Problem);
    // Capturing by reference is sound here because the script runs during the click below, while
    // these locals still live.
    Test->Dialogs->Modal_Scripts.push_back([&](QDialog* Dialog) {
      auto* Field = Dialog->findChild<QLineEdit*>(Edit);
      QVERIFY(Field);
      Field->setText(Text);
      QVERIFY(!Dialog_Child<QPushButton>(Dialog, "Map_Info_Ok_Button")->isEnabled());
      QCOMPARE(Dialog_Child<QLabel>(Dialog, "Map_Info_Problem_Label")->text(), Problem);
      QTest::mouseClick(Dialog_Child<QPushButton>(Dialog, "Map_Info_Cancel_Button"), Qt::LeftButton);
    });
    QTest::mouseClick(Test->Child<QPushButton>("Summary_Name_Edit_Button"), Qt::LeftButton);
    // An empty queue proves that the dialog opened and the script ran; otherwise its checks would
    // be skipped without a failure.
    QVERIFY(Test->Dialogs->Modal_Scripts.empty());
    QCOMPARE(Test->Plain_Image(), Image_Before);
    QVERIFY(!Test->Child<QAction>("EditUndo_Item")->isEnabled());
  }

  // OK with nothing changed makes no step.
  void Ok_Without_A_Change_Makes_No_Step()
  {
    // accept() closes the dialog as OK would, with the fields as they were filled.
    Test->Dialogs->Modal_Scripts.push_back([](QDialog* Dialog) { Dialog->accept(); });
    QTest::mouseClick(Test->Child<QPushButton>("Summary_Name_Edit_Button"), Qt::LeftButton);
    QCOMPARE(Test->Plain_Image(), Image_Before);
    QVERIFY(!Test->Child<QAction>("EditUndo_Item")->isEnabled());
  }

  // Save As Copy writes the map under the new name with a new UID in every place, says so, and the
  // window goes on with the copy; the original file stays as it was.
  void Save_As_Copy_Gives_The_Copy_A_New_Uid()
  {
    const QString Copy_Path = Folder.filePath(QStringLiteral("Copy.Challenge.Gbx"));
    // Queued first: the command takes this path as the user's choice of file.
    Test->Dialogs->File_Answers.push_back(Copy_Path);
    Test->Trigger("ChallengeSaveAsCopy_Item");

    QCOMPARE(Read_File_Bytes(Path.toStdString()), Original);
    const TFile_Facts Copy(Read_File_Bytes(Copy_Path.toStdString()));
    const std::string Uid = Copy.Header.Uid;
    QCOMPARE(Uid.size(), TMF_New_Uid_Length);
    // The length alone would also pass for a UID carried over, so the value is compared too.
    QVERIFY(Uid != "BeySZdnfuSh4nHY5xztiXLmlrXe");
    QCOMPARE(Copy.Chunks.Header_Identity.Identity.Uid.Text, Uid);
    QCOMPARE(Copy.Chunks.Map.Identity.Uid.Text, Uid);
    // The password's CRC is computed from its hash and the UID, so a new UID needs a new CRC; one
    // left from the old UID would fail here.
    QCOMPARE(Copy.Chunks.Password.Crc, TMF_Password_Crc(Copy.Chunks.Password.Hash, Uid));
    QCOMPARE(Copy.Header.Name, std::string("A01-Race"));
    QCOMPARE(Copy.Header.Author, std::string("Nadeo"));

    QCOMPARE(Test->Probe->Current_File_Name(), Copy_Path);
    // The copy is already on disk, so the window counts as unmodified although the new UID remains
    // as a step to undo.
    QVERIFY(!Test->Window->isWindowModified());
    const QString Message = Test->Child<QStatusBar>("Main_StatusBar")->currentMessage();
    QCOMPARE(Message, QStringLiteral("Saved as a copy with the new UID %1: the game tells it apart from the original")
                        .arg(QString::fromStdString(Uid)));
    QCOMPARE(Summary_Value(*Test, "Summary_Uid_Label"), QString::fromStdString(Uid));
    QCOMPARE(Test->Child<QAction>("EditUndo_Item")->statusTip(),
             QStringLiteral("Undo new UID %1").arg(QString::fromStdString(Uid)));
    // What the window holds after saving must equal what opening the copy gives, or further edits
    // would work on an image unlike the file.
    QCOMPARE(Test->Plain_Image(), Plain_Image_Of(Copy_Path));
  }

  // A copy over the challenge's own file, or one cancelled, writes nothing.
  void Save_As_Copy_Needs_A_File_Of_Its_Own()
  {
    Test->Dialogs->File_Answers.push_back(Path);
    Test->Trigger("ChallengeSaveAsCopy_Item");
    QCOMPARE(Test->Last_Text(),
             QStringLiteral("A copy needs a file of its own: choose another name than the challenge's"));
    // No file answer is queued this time, which stands for a cancelled file dialog. The checks
    // below cover both attempts together.
    Test->Trigger("ChallengeSaveAsCopy_Item");
    QCOMPARE(Read_File_Bytes(Path.toStdString()), Original);
    QCOMPARE(Test->Plain_Image(), Image_Before);
    QCOMPARE(Test->Probe->Current_File_Name(), Path);
    QVERIFY(!Test->Child<QAction>("EditUndo_Item")->isEnabled());
  }

private:
  // The window's image as a saved file would hold it.
  Bytes Plain_Of_Window() const
  {
    // Packs the window's image under the window's own key; Plain_Bytes is then given the same key
    // to get the plain file that TFile_Facts expects.
    TFlexible_Byte_Array Packed;
    if (Gbx_Pack(Test->Probe->Challenge_Data(), Packed, 0, Test->Probe->Xor_Key()) != 0)
      qFatal("The window's image does not pack");
    return Plain_Bytes(Packed, Test->Probe->Xor_Key());
  }

  // A file's image as the window holds it once opened, plain.
  static Bytes Plain_Image_Of(const QString& File)
  {
    // With key 0 the stored bytes are the plain ones, so they can be compared directly with
    // Plain_Image().
    TFlexible_Byte_Array Image;
    if (Gbx_Unpack(Stored_Image(Read_File_Bytes(File.toStdString()), 0), Image, 0) != 0)
      qFatal("The file does not unpack");
    return Image.Stored_Bytes();
  }

  // One folder serves all the tests and is deleted with the test object.
  QTemporaryDir Folder;
  QString Path;
  Bytes Original;
  Bytes Image_Before;
  std::unique_ptr<TWindow_Under_Test> Test;
};

// Supplies main() with the application object widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TMain_Map_Info_Test)
#include "Main_Map_Info_Test.moc"
