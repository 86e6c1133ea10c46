#include "Main_Test_Support.h"

#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"
#include "gui/Speed_Button.h"
#include "gui/Spin_Edit.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Memory_Tools.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Block 0 and 1 hold their names, block 2 names its type by a back-reference to entry "RoadMain",
// block 3 brings a name the table holds only after block 2's names.
TChallenge_Fixture Four_Blocks(const std::string& Environment = Test_Environment())
{
  // The third call repeats "RoadMain", which makes block 2 a reference to block 0's name. "Later"
  // comes after it and is missing from the name list that initTestCase writes, so the tests can
  // tell names offered from names merely accepted.
  TChallenge_Fixture Fixture;
  // The eight bytes are rotation, X, Z, Y and then the four variations, with Z before Y. Block 2
  // stores 7 as its rotation, which is above the 3 the inspector shows at most.
  Fixture.Environment(Environment)
    .Add_Block("RoadMain", {1, 2, 3, 4, 5, 6, 7, 8})
    .Add_Block("Curve", {0, 12, 1, 14, 0, 0, 0, 0})
    .Add_Block("RoadMain", {7, 10, 2, 20, 1, 2, 3, 4})
    .Add_Block("Later", {2, 30, 1, 40, 0, 0, 0, 0});
  return Fixture;
}

}

// Selecting a block, the padlock, and saving the block into the image.
class TMain_Inspector_Test : public QObject
{
  Q_OBJECT

private slots:
  // "Loop" is in the list but in no block of the map. It therefore tells apart the two sources of
  // the combo box: a block that holds its name is offered it, a back-reference is not.
  void initTestCase() { Write_Test_Name_List({QStringLiteral("RoadMain"), QStringLiteral("Curve"), QStringLiteral("Loop")}); }
  // The list lies outside the temporary folder, which is private to the test object, so nothing
  // else here removes it.
  void cleanupTestCase() { QFile::remove(Test_Name_List_Path()); }

  void init()
  {
    QVERIFY(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
    // Written anew for each run, because tests save over this file and the folder is shared by all
    // of them.
    Write_Challenge(Path, Four_Blocks());
    Test = std::make_unique<TWindow_Under_Test>();
    Test->Open(Path);
    Test->Window->activateWindow();
    // Keyboard focus exists only in an active window: without this wait the typed keys and the
    // check of QApplication::focusWidget() would depend on timing. A QVERIFY that fails in init()
    // makes Qt Test skip the test function.
    QVERIFY(QTest::qWaitForWindowActive(Test->Window.get()));
  }

  // Also runs after a failed test, so no window, dialog record or queued answer reaches the next
  // one.
  void cleanup() { Test.reset(); }

  void Selecting_A_Back_Reference()
  {
    Test->Click_Line(3);
    QCOMPARE(Test->Probe->Selected_Block(), 2);
    auto* Combo = Test->Child<QComboBox>("Block_Name_ComboBox");
    QCOMPARE(Combo->currentText(), QStringLiteral("RoadMain"));
    // "Loop" is absent because the map has no such entry, and "Later" because its entry comes only
    // after this block.
    QCOMPARE(Items(Combo), (QStringList{QStringLiteral("RoadMain"), QStringLiteral("Curve")}));
    QVERIFY(Combo->isEnabled());
    QVERIFY(Test->Child<TSpeed_Button>("Block_Name_Unlock_SpeedButton")->isHidden());
    QVERIFY(!Test->Child<QWidget>("Block_Panel")->isHidden());
    // Direction 7 shows as 3, the others as stored.
    QCOMPARE(Edit_Values(), (std::vector<int>{3, 10, 2, 20, 1, 2, 3, 4}));

    // Nothing was edited, yet byte 0 changes from 7 to 3: a save writes what the edits show, not
    // what was stored.
    Click_Save();
    QCOMPARE(Plain_Bytes_Of_Block(2), (TTMF_Block_Bytes{3, 10, 2, 20, 1, 2, 3, 4}));
  }

  void Selecting_A_Block_That_Holds_Its_Name()
  {
    Test->Click_Line(2);
    auto* Combo = Test->Child<QComboBox>("Block_Name_ComboBox");
    auto* Padlock = Test->Child<TSpeed_Button>("Block_Name_Unlock_SpeedButton");
    QCOMPARE(Combo->currentText(), QStringLiteral("Curve"));
    QCOMPARE(Items(Combo), (QStringList{QStringLiteral("RoadMain"), QStringLiteral("Curve"), QStringLiteral("Loop")}));
    QVERIFY(!Combo->isEnabled());
    QVERIFY(!Padlock->isHidden());
    QVERIFY(!Padlock->Down());
    QCOMPARE(Padlock->Tag(), 0);
    QCOMPARE(Edit_Values(), (std::vector<int>{0, 12, 1, 14, 0, 0, 0, 0}));

    // Saved without unlocking: the same name again, both size fields and the length kept.
    const std::vector<std::uint8_t> Image = Test->Plain_Image();
    // The whole image is compared, not just the block, so a rewrite of the name that moved or
    // resized anything would show up here.
    Click_Save();
    QCOMPARE(Test->Plain_Image(), Image);
  }

  void Typed_Values_Are_Clamped_When_Saved_data()
  {
    QTest::addColumn<QString>("Edit");
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<int>("Byte");
    QTest::addColumn<int>("Written");
    // Columns are the edit, the text typed, the index of the byte in the block and the value
    // expected there. Block 2 starts as 7, 10, 2, 20, 1, 2, 3, 4, so every expected value differs
    // from the one stored and a save that did nothing would fail each row.
    QTest::newRow("300 in X") << QStringLiteral("Block_X_SpinEdit") << QStringLiteral("300") << 1 << 255;
    QTest::newRow("5 in rotation") << QStringLiteral("Block_Rotation_SpinEdit") << QStringLiteral("5") << 0 << 3;
    QTest::newRow("empty Z") << QStringLiteral("Block_Z_SpinEdit") << QString() << 2 << 0;
    QTest::newRow("no number in variation 4") << QStringLiteral("Block_V4_SpinEdit") << QStringLiteral("abc") << 7 << 0;
    QTest::newRow("-7 in Y") << QStringLiteral("Block_Y_SpinEdit") << QStringLiteral("-7") << 3 << 0;
  }

  void Typed_Values_Are_Clamped_When_Saved()
  {
    QFETCH(QString, Edit);
    QFETCH(QString, Typed);
    QFETCH(int, Byte);
    QFETCH(int, Written);
    Test->Click_Line(3);
    // The edit's name comes from the data row, and findChild returns null when no child has it,
    // hence the check that follows.
    auto* Spin_Edit = Test->Window->findChild<TSpin_Edit*>(Edit);
    QVERIFY(Spin_Edit);
    Spin_Edit->setFocus();
    // The old text has to go first, or the typed characters would be added to it: "5" next to an
    // old digit would test another number.
    QTest::keyClick(Spin_Edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Spin_Edit, Qt::Key_Delete);
    QTest::keyClicks(Spin_Edit, Typed);
    Click_Save();
    QCOMPARE(static_cast<int>(Plain_Bytes_Of_Block(2)[static_cast<std::size_t>(Byte)]), Written);
    // The edit must show the clamped value too: after "300" was typed it reads 255, the same as
    // the byte written.
    QCOMPARE(Spin_Edit->Value(), Written);
  }

  void Renaming_The_Main_Description_data()
  {
    QTest::addColumn<QString>("New_Name");
    QTest::newRow("3 longer") << QStringLiteral("RoadMainXYZ");
    QTest::newRow("shorter") << QStringLiteral("Road");
    QTest::newRow("empty") << QString();
    // Four characters, the last outside ASCII. The length checks count characters, so they hold
    // only if this one takes a single byte in the image; as UTF-8 it would take two.
    QTest::newRow("Latin-1 byte") << QString::fromLatin1("Rou\xe9");
  }

  void Renaming_The_Main_Description()
  {
    QFETCH(QString, New_Name);
    // 8 is the length of "RoadMain". "RoadMainXYZ" gives 3, "Road" gives -4 and the empty name -8.
    // A negative value cast to unsigned wraps, and adding it wraps back, so the sums below
    // subtract as needed.
    const auto Delta = static_cast<std::int32_t>(New_Name.size()) - 8;
    const std::uint32_t Length = Test->Probe->Challenge_Data().Length();
    const std::uint32_t Sizes_Offset = Test->Probe->Block_List()->Sizes_Offset;
    const std::uint32_t Uncompressed = Field(Sizes_Offset);
    const std::uint32_t Compressed = Field(Sizes_Offset + 4);
    // A copy, because the save changes the list that the probe points to and the old offsets are
    // needed for comparison.
    const std::vector<std::uint32_t> Offsets = Test->Probe->Block_List()->Block_Offsets;

    Test->Click_Line(1);
    // Queued before the click, since the padlock asks its question while the click is being
    // handled.
    Test->Dialogs->Answers.push_back(true);
    QTest::mouseClick(Test->Child<TSpeed_Button>("Block_Name_Unlock_SpeedButton"), Qt::LeftButton);
    auto* Combo = Test->Child<QComboBox>("Block_Name_ComboBox");
    QVERIFY(Combo->isEnabled());
    Combo->lineEdit()->selectAll();
    Combo->lineEdit()->del();
    Combo->lineEdit()->insert(New_Name);
    QCOMPARE(Combo->currentText(), New_Name);
    Click_Save();

    QCOMPARE(Test->Probe->Challenge_Data().Length(), Length + static_cast<std::uint32_t>(Delta));
    QCOMPARE(Field(Sizes_Offset), Uncompressed + static_cast<std::uint32_t>(Delta));
    QCOMPARE(Field(Sizes_Offset + 4), Compressed + static_cast<std::uint32_t>(Delta));
    const std::vector<std::uint32_t>& Moved = Test->Probe->Block_List()->Block_Offsets;
    QCOMPARE(Moved.size(), Offsets.size());
    // Block 0 starts before the name that changes length, so its offset stays. The blocks after it
    // all move by the same amount.
    QCOMPARE(Moved[0], Offsets[0]);
    for (std::size_t Block = 1; Block < Offsets.size(); ++Block)
      QCOMPARE(Moved[Block], Offsets[Block] + static_cast<std::uint32_t>(Delta));
    const QStringList Lines = Test->List_Lines();
    QVERIFY(Lines[1].endsWith(QStringLiteral(")-P : ") + New_Name));
    // Block 2 was not edited: it shows the new name because it refers to the one held by block 0.
    QVERIFY(Lines[3].endsWith(QStringLiteral(")-@ : ") + New_Name));
    QCOMPARE(Plain_Bytes_Of_Block(0), (TTMF_Block_Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(Plain_Bytes_Of_Block(3), (TTMF_Block_Bytes{2, 30, 1, 40, 0, 0, 0, 0}));

    // Saved and opened again, the challenge still walks to the same blocks.
    Test->Trigger("ChallengeSave_Item");
    Test->Trigger("ChallengeReload_Item");
    QCOMPARE(Test->List_Lines(), Lines);
    // One entry is there before the padlock is touched and its warning is the second, so neither
    // the rename nor the save and reload may show a dialog.
    QCOMPARE(Test->Dialogs->Shown.size(), 2u);
  }

  // A rename whose body crosses a 255-byte step of the packed run's instruction makes the packed file
  // one byte longer: the offsets shown at once are those a Reload of the saved file shows.
  void Rename_Across_A_Step_Of_The_Run_Shows_The_Offsets_Saved()
  {
    TChallenge_Fixture Fixture = Four_Blocks();
    // Measured without padding first, as the padding needed depends on this size.
    const std::uint32_t Compressed = Gbx_Get_Compression_Info(Fixture.Expanded_Image(0), 0).Compressed_Size;
    // Padded so that the body ends right on a step: one byte more needs a longer instruction.
    Fixture.Raw_Bytes(std::vector<std::uint8_t>((255 - (Compressed - 21) % 255) % 255, 0x42));
    // Guards the setup: if the padding missed the step, the rename would not cross it and the test
    // would pass without testing anything. For example, a size less 21 of 300 leaves 45, so 210
    // bytes are added and 510 is a multiple of 255. With nothing left over, the outer remainder
    // turns 255 into 0 bytes.
    QCOMPARE((Gbx_Get_Compression_Info(Fixture.Expanded_Image(0), 0).Compressed_Size - 21) % 255, 0u);
    Write_Challenge(Path, Fixture);
    Test->Open(Path);
    const QStringList Before = Test->List_Lines();

    Test->Click_Line(1);
    Test->Dialogs->Answers.push_back(true);
    QTest::mouseClick(Test->Child<TSpeed_Button>("Block_Name_Unlock_SpeedButton"), Qt::LeftButton);
    // One character longer than "RoadMain", which is just enough to pass the step.
    Test->Child<QComboBox>("Block_Name_ComboBox")->setEditText(QStringLiteral("RoadMainX"));
    Click_Save();
    const QStringList Renamed = Test->List_Lines();
    QVERIFY(Renamed[2] != Before[2]);
    Test->Trigger("ChallengeSave_Item");
    Test->Trigger("ChallengeReload_Item");
    QCOMPARE(Test->List_Lines(), Renamed);
  }

  void Back_Reference_Saved_To_An_Entry_data()
  {
    QTest::addColumn<QString>("Name");
    QTest::newRow("another offered name") << QStringLiteral("Curve");
    // Not offered in the combo box, yet accepted when typed: the offer is narrower than what a
    // save takes.
    QTest::newRow("a name only a later block holds") << QStringLiteral("Later");
    QTest::newRow("an entry that is no block name") << QStringLiteral("Day");
  }

  void Back_Reference_Saved_To_An_Entry()
  {
    QFETCH(QString, Name);
    const std::uint32_t Length = Test->Probe->Challenge_Data().Length();
    Test->Click_Line(3);
    auto* Combo = Test->Child<QComboBox>("Block_Name_ComboBox");
    Combo->setEditText(Name);
    Click_Save();
    // Pointing at another entry leaves the length alone, unlike a rename, which moves all that
    // follows.
    QCOMPARE(Test->Probe->Challenge_Data().Length(), Length);
    QVERIFY2(Test->List_Lines()[3].endsWith(QStringLiteral(")-@ : ") + Name), qPrintable(Test->List_Lines()[3]));
    QCOMPARE(Test->Dialogs->Shown.size(), 1u);
  }

  // On every real map, the first block that refers to its name cannot be pointed at "Nadeo": the walk
  // would take it for an author and lose the rest of the list. The name is not offered, and a save
  // typed by hand changes nothing and says why.
  void Pointing_A_Real_Map_Block_At_The_Author_Is_Refused()
  {
    // Needs map files that may be absent, in which case the test is skipped rather than failed.
    QSKIP_WITHOUT_REAL_MAPS();
    int Maps_Tried = 0;
    for (const std::string& Map : Real_Map_Paths())
    {
      const QString Expanded = Folder.filePath(QStringLiteral("Real.Challenge.Gbx"));
      Write_File_Bytes(Expanded.toStdString(), Rewrite_As_Literal_Run(Read_File_Bytes(Map)));
      Test->Open(Expanded);
      const QStringList Lines = Test->List_Lines();
      // "-@" marks a block that refers to its name and "-P" one that holds it. The index found is
      // also the line to click, as both count from the heading line.
      const qsizetype Line = Lines.indexOf(QRegularExpression(QStringLiteral("^Block \\d+ \\([0-9A-F]{8}\\)-@ : .*")));
      if (Line < 0)
        continue;
      // Counted only when a map has such a block. The minimum at the end keeps the test from
      // passing because every map was passed over.
      ++Maps_Tried;
      Test->Click_Line(static_cast<int>(Line));
      auto* Combo = Test->Child<QComboBox>("Block_Name_ComboBox");
      QVERIFY2(!Items(Combo).contains(QStringLiteral("nadeo"), Qt::CaseInsensitive), Map.c_str());
      const std::vector<std::uint8_t> Before = Test->Plain_Image();
      Combo->setEditText(QStringLiteral("Nadeo"));
      Click_Save();
      QCOMPARE(Test->Plain_Image(), Before);
      QCOMPARE(Test->List_Lines(), Lines);
      QVERIFY2(Test->Child<QStatusBar>("Main_StatusBar")->currentMessage().startsWith(QStringLiteral("Not saved")),
               Map.c_str());
    }
    QVERIFY(Maps_Tried >= 15);
  }

  void Back_Reference_To_No_Entry_Keeps_The_Name()
  {
    Test->Click_Line(3);
    Test->Child<QComboBox>("Block_Name_ComboBox")->setEditText(QStringLiteral("NoSuchBlock"));
    Test->Child<TSpin_Edit>("Block_X_SpinEdit")->Set_Value(99);
    Click_Save();
    QVERIFY(Test->List_Lines()[3].endsWith(QStringLiteral(")-@ : RoadMain")));
    // Only the name is turned down: the X typed in the same save is still written, and the status
    // bar quotes the name that was not found.
    QCOMPARE(Plain_Bytes_Of_Block(2)[1], 99);
    QVERIFY(Test->Child<QStatusBar>("Main_StatusBar")->currentMessage().contains(QStringLiteral("\"NoSuchBlock\"")));
  }

  void Save_Selects_The_Block_Again_From_Code()
  {
    Test->Click_Line(2);
    Test->Dialogs->Answers.push_back(true);
    auto* Padlock = Test->Child<TSpeed_Button>("Block_Name_Unlock_SpeedButton");
    QTest::mouseClick(Padlock, Qt::LeftButton);
    Click_Save();
    auto* List = Test->Child<QListView>("List_Block_ListBox");
    QCOMPARE(List->currentIndex().row(), 2);
    QCOMPARE(List->selectionModel()->selectedRows().size(), 1);
    // The click went to the save button, so focus on the list shows that the save handed it back.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List));
    // The selection came from code: the unlock state of this selection stays.
    QCOMPARE(Padlock->Tag(), 1);
    // Clicking a line resets the tag to 0 and locks the name, as the padlock test checks, so a
    // save that selected the block the same way would fail here.
    QVERIFY(Padlock->Down());
    QCOMPARE(Test->List_Lines()[0], QStringLiteral("Block Number : 4"));
  }

  void Padlock_Warning_Accepted_And_Cancelled()
  {
    Test->Click_Line(1);
    auto* Padlock = Test->Child<TSpeed_Button>("Block_Name_Unlock_SpeedButton");
    auto* Combo = Test->Child<QComboBox>("Block_Name_ComboBox");
    // Compared word for word with the dialog, so any change to the window's text has to be made
    // here too.
    const QString Warning = QStringLiteral("This block contain the main description. If you modify it name, all "
                                           "instances of this block type will be modified");

    Test->Dialogs->Answers.push_back(false);
    QTest::mouseClick(Padlock, Qt::LeftButton);
    QCOMPARE(Test->Dialogs->Shown.back().Kind, TScripted_Dialogs::TKind::Ok_Cancel);
    QCOMPARE(Test->Dialogs->Shown.back().Icon, TUser_Box_Icon::Warning);
    QCOMPARE(Test->Last_Text(), Warning);
    QVERIFY(!Padlock->Down());
    QVERIFY(!Combo->isEnabled());
    QCOMPARE(Padlock->Tag(), 0);

    Test->Dialogs->Answers.push_back(true);
    QTest::mouseClick(Padlock, Qt::LeftButton);
    // One entry from before, then the warning cancelled and the warning accepted.
    QCOMPARE(Test->Dialogs->Shown.size(), 3u);
    QVERIFY(Padlock->Down());
    QVERIFY(Combo->isEnabled());
    QCOMPARE(Padlock->Tag(), 1);

    QTest::mouseClick(Padlock, Qt::LeftButton);
    // No answer is queued for this click: an unlocked padlock must not ask again, and clicking it
    // does not lock it.
    QCOMPARE(Test->Dialogs->Shown.size(), 3u);
    QVERIFY(Padlock->Down());

    // A new selection locks the name again.
    Test->Click_Line(2);
    QVERIFY(!Padlock->Down());
    QCOMPARE(Padlock->Tag(), 0);
    QVERIFY(!Combo->isEnabled());
  }

  void Name_List_That_Cannot_Be_Opened_data()
  {
    QTest::addColumn<QString>("Environment");
    QTest::newRow("no list for the environment") << QStringLiteral("Nowhere");
    QTest::newRow("hostile environment name") << QStringLiteral("../../etc/passwd");
  }

  void Name_List_That_Cannot_Be_Opened()
  {
    QFETCH(QString, Environment);
    // The window still holds the map from init(); the reload brings in this one, whose environment
    // has no name list that can be opened.
    Write_Challenge(Path, Four_Blocks(Environment.toStdString()));
    Test->Trigger("ChallengeReload_Item");
    Test->Click_Line(3);
    // A back-reference is offered names from the map itself, so it shows its panel even without
    // the list. This also fills the panel with block 2 before the failing selection.
    QVERIFY(!Test->Child<QWidget>("Block_Panel")->isHidden());
    const std::vector<std::uint8_t> Image = Test->Plain_Image();

    // Block 1 holds its own name, so this selection needs the list file.
    Test->Click_Line(2);
    QCOMPARE(Test->Dialogs->Shown.back().Kind, TScripted_Dialogs::TKind::Message);
    QCOMPARE(Test->Dialogs->Shown.back().Caption, QStringLiteral("Error"));
    QVERIFY2(Test->Last_Text().startsWith(QStringLiteral("Cannot open file \"")), qPrintable(Test->Last_Text()));
    if (Environment == QStringLiteral("Nowhere"))
    {
      const QString Expected_Start = QStringLiteral("Cannot open file \"") + QApplication::applicationDirPath() +
                                     QStringLiteral("/Blocks-Nowhere.Lst\". ");
      QVERIFY2(Test->Last_Text().startsWith(Expected_Start), qPrintable(Test->Last_Text()));
      // The message must go on after the fixed part, with some reason for the failure. The text of
      // that reason is left open.
      QVERIFY(Test->Last_Text().size() > Expected_Start.size());
    }
    // The panel held the block shown before: hidden, it can save nothing into the new block.
    QVERIFY(Test->Child<QWidget>("Block_Panel")->isHidden());
    // The selection has moved to block 1 although its panel could not be filled, which is why a
    // save must do nothing here.
    QCOMPARE(Test->Probe->Selected_Block(), 1);
    // click() acts on a hidden button too, so this reaches the save handler where a user could
    // not.
    Test->Child<QPushButton>("Block_Save_BitBtn")->click();
    QCOMPARE(Test->Plain_Image(), Image);
  }

private:
  // In the order shown, so the comparisons check the order of the names as well as their presence.
  static QStringList Items(const QComboBox* Combo)
  {
    QStringList Texts;
    for (int Item = 0; Item < Combo->count(); ++Item)
      Texts.append(Combo->itemText(Item));
    return Texts;
  }

  std::vector<int> Edit_Values() const
  {
    std::vector<int> Values;
    // Listed in the order of the block's bytes, Z before Y, so that the result compares directly
    // with the values given to Add_Block.
    for (const char* Name : {"Block_Rotation_SpinEdit", "Block_X_SpinEdit", "Block_Z_SpinEdit", "Block_Y_SpinEdit",
                             "Block_V1_SpinEdit", "Block_V2_SpinEdit", "Block_V3_SpinEdit", "Block_V4_SpinEdit"})
      Values.push_back(Test->Child<TSpin_Edit>(Name)->Value());
    return Values;
  }

  void Click_Save() const { QTest::mouseClick(Test->Child<QPushButton>("Block_Save_BitBtn"), Qt::LeftButton); }

  TTMF_Block_Bytes Plain_Bytes_Of_Block(std::uint32_t Block) const
  {
    // Reads the image in memory, not the file, so a test sees a save from the inspector without
    // saving the challenge.
    TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Test->Probe->Challenge_Data(), *Test->Probe->Block_List(), Block,
                                                  Test->Probe->Xor_Key());
    return Bytes;
  }

  std::uint32_t Field(std::uint32_t Offset) const
  {
    // Goes through the window's key like the block bytes above, so the sizes can be compared as
    // plain numbers.
    return Read_Cardinal(Test->Probe->Challenge_Data(), Offset, false, Test->Probe->Xor_Key());
  }

  // One folder serves the whole run and is deleted with the test object, while the window below is
  // made anew by init().
  QTemporaryDir Folder;
  QString Path;
  std::unique_ptr<TWindow_Under_Test> Test;
};

QTEST_MAIN(TMain_Inspector_Test)
#include "Main_Inspector_Test.moc"
