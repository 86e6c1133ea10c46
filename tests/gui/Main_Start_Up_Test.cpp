/*
 * Drives a real main window and checks what a user would meet at start-up, in the menus, on drops,
 * on failures and at exit. Each test builds its own TWindow_Under_Test, acts through named
 * controls or synthetic events, and then reads the result from the controls, the probe and the
 * list of dialogs shown. Events and triggers run synchronously, so results can be checked on the
 * next line, but dialog answers must be queued beforehand. The environment, the application font
 * and the MainForm and AboutBox pointers are shared by the whole process, so tests that change
 * them put them back before the next one starts.
 */
#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"
#include "gui/About.h"
#include "gui/Korvane_Start.h"
#include "gui/Spin_Edit.h"
#include "gui/Status_Bar.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Start-up state, hints, shortcuts, the top-level handler and Exit.
class TMain_Start_Up_Test : public QObject
{
  Q_OBJECT

private slots:
  // Qt Test calls this once before the first test, so the environment is in place before any
  // window is constructed.
  void initTestCase()
  {
    // No real game folder of the machine may decide where the first Open starts.
    QVERIFY(Fake_Home.isValid());
    qputenv("HOME", QFile::encodeName(Fake_Home.path()));
    // The prefix is the same .wine folder that Start_Folder_Of_The_First_Open creates and removes,
    // so that test decides alone whether a game folder exists.
    qputenv("WINEPREFIX", QFile::encodeName(Fake_Home.path() + QStringLiteral("/.wine")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Fake_Home.path() + QStringLiteral("/.config")));
  }

  void Controls_At_Start_Up()
  {
    TWindow_Under_Test Test;
    // Child ends the whole program when no control has the name, so a renamed item stops the run
    // here instead of failing one check.
    const auto Enabled = [&](const char* Item) { return Test.Child<QAction>(Item)->isEnabled(); };
    QVERIFY(Enabled("ChallengeOpen_Item"));
    QVERIFY(!Enabled("ChallengeNew_Item"));
    QVERIFY(!Enabled("ChallengeReload_Item"));
    QVERIFY(!Enabled("ChallengeSave_Item"));
    QVERIFY(!Enabled("ChallengeSaveAs_Item"));
    QVERIFY(Enabled("Exit_Item"));
    QVERIFY(Enabled("HelpAboutItem"));
    QVERIFY(Test.Child<QToolButton>("ChallengeOpen_ToolButton")->isEnabled());
    QVERIFY(!Test.Child<QToolButton>("ChallengeNew_ToolButton")->isEnabled());
    QVERIFY(!Test.Child<QToolButton>("ChallengeReload_ToolButton")->isEnabled());
    QVERIFY(!Test.Child<QToolButton>("ChallengeSave_ToolButton")->isEnabled());
    // The commands themselves stay enabled; only New is off for good.
    QVERIFY(Test.Child<QAction>("ChallengeReload_Action")->isEnabled());
    QVERIFY(!Test.Child<QAction>("ChallengeNew_Action")->isEnabled());

    auto* Read_Item = Test.Child<QAction>("ChallengeRead_Item");
    QVERIFY(Read_Item->isChecked());
    // Triggering a checkable action toggles it: checked, unchecked, then checked again, which
    // leaves the item as it was found.
    Read_Item->trigger();
    QVERIFY(!Read_Item->isChecked());
    Read_Item->trigger();
    QVERIFY(Read_Item->isChecked());

    auto* Zone_Size = Test.Child<TSpin_Edit>("Zone_Size_SpinEdit");
    QCOMPARE(Zone_Size->Value(), 44);
    QCOMPARE(Zone_Size->Minimum(), 0);
    QCOMPARE(Zone_Size->Maximum(), 150);
    QVERIFY(Zone_Size->isVisible() && Zone_Size->isEnabled());
    QVERIFY(Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->isVisible());
    QVERIFY(Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->isEnabled());
    // isHidden is true only for a widget hidden itself, whereas !isVisible would also hold for one
    // whose parent or page is merely not showing.
    QVERIFY(Test.Child<QPushButton>("Rotate_Plus90_BitBtn")->isHidden());
    QCOMPARE(Test.Child<QTabWidget>("Main_PageControl")->currentWidget()->objectName(),
             QStringLiteral("Mapping_TabSheet"));
    QVERIFY(Test.Child<QWidget>("Block_Panel")->isHidden());
    QVERIFY(Test.List_Lines().isEmpty());

    // The key is an unsigned byte, so this rules out exactly one value, 255.
    QVERIFY(Test.Probe->Xor_Key() <= 254);
    QVERIFY(Test.Probe->Current_File_Name().isEmpty());
    QCOMPARE(Backup_Counter, 0u);
    // The client area below the menu bar: central area plus status bar.
    QCOMPARE(Test.Window->centralWidget()->width(), 353);
    // Adding the two heights keeps the check independent of how the 603 pixels are split between
    // the central area and the status bar.
    QCOMPARE(Test.Window->centralWidget()->height() + Test.Child<QStatusBar>("Main_StatusBar")->height(), 603);
  }

  void Controls_Follow_The_Window_Size()
  {
    TWindow_Under_Test Test;
    auto* List = Test.Child<QWidget>("List_Block_ListBox");
    auto* Panel = Test.Child<QWidget>("Block_Panel");
    auto* Pages = Test.Child<QWidget>("Main_PageControl");
    auto* Zone = Test.Child<QWidget>("Zone_Size_SpinEdit");
    auto* Minus90 = Test.Child<QWidget>("Rotate_Minus90_BitBtn");
    // The zone controls stand in the page control's corner, at the right end of its tabs: at the
    // first size where they always stood across, within the row of tabs.
    const auto In_Client = [&Test](QWidget* Control) {
      // The zone controls are nested in the corner widget, so their own geometry() would be
      // relative to that. Mapping to the central widget gives coordinates that can be compared
      // with fixed positions.
      return QRect(Control->mapTo(Test.Window->centralWidget(), QPoint(0, 0)), Control->size());
    };
    QCOMPARE(Test.Child<QTabWidget>("Main_PageControl")->cornerWidget(Qt::TopRightCorner),
             Test.Child<QWidget>("Zone_Controls"));
    QCOMPARE(List->geometry().topLeft(), QPoint(3, 3));
    QCOMPARE(In_Client(Zone).left(), 237);
    QCOMPARE(In_Client(Zone).size(), QSize(50, 22));
    // The field spans 237 to 286 (237 + 50 = 287 is the first free pixel), so the button at 293
    // leaves a gap of 6 and shares the field's top and height.
    QCOMPARE(In_Client(Minus90), QRect(293, In_Client(Zone).top(), 23, 22));
    QVERIFY(In_Client(Zone).top() >= 24);
    QCOMPARE(Pages->geometry().top(), 24);
    const QRect List_Before = List->geometry();
    const QRect Panel_Before = Panel->geometry();
    const QRect Pages_Before = Pages->geometry();

    // Growing by 100 x 80 must move the right and bottom edges of the list and the pages and leave
    // their top left corners alone. The panel's top moves by 80 as well, so it gets wider but
    // keeps its height and stays with the bottom edge.
    Test.Window->resize(Test.Window->size() + QSize(100, 80));
    QCOMPARE(List->geometry(), List_Before.adjusted(0, 0, 100, 80));
    QCOMPARE(Panel->geometry(), Panel_Before.adjusted(0, 80, 100, 80));
    QCOMPARE(Pages->geometry(), Pages_Before.adjusted(0, 0, 100, 80));
    // Still at the right end of the tabs.
    QCOMPARE(In_Client(Zone).left(), 337);
    QCOMPARE(In_Client(Minus90).left(), 393);

    // The request is below the minimum in both directions, so Qt clamps it and the window ends at
    // exactly 353 x 329.
    Test.Window->resize(100, 100);
    QCOMPARE(Test.Window->size(), Test.Window->minimumSize());
    QCOMPARE(Test.Window->minimumSize(), QSize(353, 329));
  }

  // With a system font half again as large, the row of tabs still ends before the zone controls
  // begin (the tabs then scroll within it), and every tab can be reached.
  void Zone_Controls_Never_Cover_The_Tabs()
  {
    // The font belongs to the application, not to a window, so the usual one is kept here to be
    // set again at the end.
    const QFont Usual = QApplication::font();
    QFont Larger = Usual;
    Larger.setPointSizeF(Usual.pointSizeF() * 1.5);
    QApplication::setFont(Larger);
    {
      // The inner block ends the window's life before the usual font returns, so it is built, laid
      // out and measured under the larger font alone.
      TWindow_Under_Test Test;
      auto* Pages = Test.Child<QTabWidget>("Main_PageControl");
      QTabBar* Tabs = Pages->tabBar();
      // The tab bar and the size field have different parents, so both are mapped to the window.
      // Width - 1 is the bar's last pixel column, which makes the strict comparison below mean
      // that the two do not share a pixel.
      const int Tab_End = Tabs->mapTo(Test.Window.get(), QPoint(Tabs->width() - 1, 0)).x();
      const int Controls_Start = Test.Child<QWidget>("Zone_Size_SpinEdit")->mapTo(Test.Window.get(), QPoint(0, 0)).x();
      QVERIFY2(Tab_End < Controls_Start, qPrintable(QStringLiteral("%1 >= %2").arg(Tab_End).arg(Controls_Start)));
      QVERIFY(Test.Child<QWidget>("Rotate_Minus90_BitBtn")->isVisible());
      Pages->setCurrentIndex(Pages->count() - 1);
      // Selecting the last tab makes the bar scroll to it, and tabRect takes that scrolling into
      // account. The tab's right edge may pass the end of the bar by less than one bar height.
      QVERIFY(Tabs->tabRect(Pages->count() - 1).right() < Tabs->width() + Tabs->height());
    }
    QApplication::setFont(Usual);
  }

  // A message longer than the bar is cut in its middle with an ellipsis, and the whole message is
  // the bar's tooltip; a short one shows whole.
  void Status_Bar_Elides_In_The_Middle()
  {
    TWindow_Under_Test Test;
    auto* Bar = Test.Child<TStatus_Bar>("Main_StatusBar");
    // The text has 5 + 200 + 8 = 213 characters, with a recognisable start and end, so the checks
    // below can tell a cut in the middle from a cut at either end.
    const QString Long = QStringLiteral("Undo ") + QString(200, QLatin1Char('x')) + QStringLiteral(" the end");
    Bar->showMessage(Long);
    QCOMPARE(Bar->toolTip(), Long);
    const QString Shown = Bar->Shown_Message();
    QVERIFY(Shown.contains(QChar(0x2026)));
    QVERIFY(Shown.startsWith(QStringLiteral("Undo ")));
    QVERIFY(Shown.endsWith(QStringLiteral("the end")));
    QVERIFY(Bar->fontMetrics().horizontalAdvance(Shown) < Bar->width());
    Bar->showMessage(QStringLiteral("Short"));
    QCOMPARE(Bar->Shown_Message(), QStringLiteral("Short"));
    QCOMPARE(Bar->toolTip(), QStringLiteral("Short"));
  }

  // A challenge dropped on the window opens as Open opens it; anything else is not taken.
  void A_Dropped_Challenge_Opens()
  {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("Dropped.Challenge.Gbx"));
    Write_Challenge(Path, TChallenge_Fixture().Add_Block("RoadMain"));
    const QString Other = Folder.filePath(QStringLiteral("notes.txt"));
    // The temporary QFile creates an empty file and closes it at the end of the statement, so the
    // first refused drop below names a file that does exist.
    QFile(Other).open(QIODevice::WriteOnly);
    TWindow_Under_Test Test;
    // Plays a drag the way Qt delivers one: the enter event goes first, and the drop follows only
    // when the enter was accepted. The result is whether the enter was accepted. Data lives on
    // this function's stack and outlasts both events.
    const auto Drop = [&Test](const QList<QUrl>& Urls) {
      QMimeData Data;
      Data.setUrls(Urls);
      QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(Test.Window.get(), &Enter);
      const bool Accepted = Enter.isAccepted();
      if (Accepted)
      {
        QDropEvent Dropped(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Test.Window.get(), &Dropped);
      }
      return Accepted;
    };
    QVERIFY(!Drop({QUrl::fromLocalFile(Other)}));
    // Both entries name a valid challenge, so it is the number of files that gets this drop
    // refused.
    QVERIFY(!Drop({QUrl::fromLocalFile(Path), QUrl::fromLocalFile(Path)}));
    QVERIFY(Test.Probe->Current_File_Name().isEmpty());
    QVERIFY(Drop({QUrl::fromLocalFile(Path)}));
    QCOMPARE(Test.Probe->Current_File_Name(), Path);
    QCOMPARE(Test.List_Lines().size(), 2);
    // Neither the refused drops nor the accepted one may have asked or reported anything.
    QVERIFY(Test.Dialogs->Shown.empty());
  }

  // Qt Test calls this first and then runs the test of the same name once for each row. The column
  // name must match the one given to QFETCH.
  void Start_Folder_Of_The_First_Open_data()
  {
    QTest::addColumn<bool>("Game_Folder_Present");
    QTest::newRow("game folder in the Wine documents") << true;
    QTest::newRow("no game folder") << false;
  }

  void Start_Folder_Of_The_First_Open()
  {
    QFETCH(bool, Game_Folder_Present);
    const QString User = qEnvironmentVariable("USER", QStringLiteral("player"));
    // The user part of the path comes from USER, or is "player" when that is unset.
    const QString Game_Folder =
      Fake_Home.path() + QStringLiteral("/.wine/drive_c/users/") + User + QStringLiteral("/Documents/TrackMania");
    // The folder must be made or removed before the window is built and Open is triggered.
    // Removing the whole .wine folder makes the second row independent of anything left there.
    if (Game_Folder_Present)
      QVERIFY(QDir().mkpath(Game_Folder));
    else
      QDir(Fake_Home.path() + QStringLiteral("/.wine")).removeRecursively();

    TWindow_Under_Test Test;
    // No answer is queued, so the dialog is recorded and then cancelled. The test needs just the
    // folder it was offered.
    Test.Trigger("ChallengeOpen_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), 1u);
    // With the game folder present the path ends in TrackMania/Tracks/Challenges/, otherwise the
    // same tail follows the current directory. The test itself creates nothing below TrackMania.
    const QString Expected = (Game_Folder_Present ? Game_Folder : QDir::currentPath()) + QStringLiteral("/Tracks/Challenges/");
    QCOMPARE(Test.Dialogs->Shown[0].Text, Expected);
    QCOMPARE(Test.Dialogs->Shown[0].Filter, QStringLiteral("Challenge files (*.Challenge.Gbx)"));
    // Later tests share this home folder and must not find the game folder in it.
    QDir(Fake_Home.path() + QStringLiteral("/.wine")).removeRecursively();
  }

  void Hints()
  {
    TWindow_Under_Test Test;
    QCOMPARE(Test.Child<QToolButton>("ChallengeNew_ToolButton")->toolTip(), QStringLiteral("New"));
    QCOMPARE(Test.Child<QToolButton>("ChallengeOpen_ToolButton")->toolTip(), QStringLiteral("Open"));
    QCOMPARE(Test.Child<QToolButton>("ChallengeSave_ToolButton")->toolTip(), QStringLiteral("Save"));
    QVERIFY(Test.Child<QToolButton>("ChallengeReload_ToolButton")->toolTip().isEmpty());

    auto* Status = Test.Child<QStatusBar>("Main_StatusBar");
    auto* Menu = Test.Child<QMenu>("Challenge_Menu");
    // popup returns at once, while exec would block the test until the menu closed.
    Menu->popup(Test.Window->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(Menu));
    Menu->setActiveAction(Test.Child<QAction>("ChallengeRead_Item"));
    QCOMPARE(Status->currentMessage(), QStringLiteral("Read challenge infos"));
    Menu->setActiveAction(Test.Child<QAction>("ChallengeOpen_Item"));
    QCOMPARE(Status->currentMessage(), QStringLiteral("Open a challenge"));
    Menu->hide();

    Test.Window->menuBar()->setActiveAction(Menu->menuAction());
    QCOMPARE(Status->currentMessage(), QStringLiteral("File related commands"));
    Test.Window->menuBar()->setActiveAction(Test.Child<QMenu>("Help1")->menuAction());
    QCOMPARE(Status->currentMessage(), QStringLiteral("Help topics"));
    // Activating an entry of the menu bar can open its menu, so it is closed before the pointer is
    // played over the tool button.
    Test.Child<QMenu>("Help1")->hide();

    // The pointer entering a tool button shows its long hint.
    auto* Save_Button = Test.Child<QToolButton>("ChallengeSave_ToolButton");
    // A synthetic enter event takes the place of the real pointer, so its position on the machine
    // does not matter. The three points are the local, window and screen positions.
    QEnterEvent Enter(QPointF(2, 2), QPointF(2, 2), Save_Button->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(Save_Button, &Enter);
    QCOMPARE(Status->currentMessage(), QStringLiteral("Save current challenge"));
  }

  void Shortcuts_Act_Only_Through_Enabled_Items()
  {
    TWindow_Under_Test Test;
    // The spies watch the command actions, not the menu items. ChallengeReload_Action is enabled
    // even at start-up, so a count of 0 shows that the disabled item held the shortcut back.
    QSignalSpy Reloads(Test.Child<QAction>("ChallengeReload_Action"), &QAction::triggered);
    QSignalSpy Saves(Test.Child<QAction>("ChallengeSave_Action"), &QAction::triggered);
    QSignalSpy News(Test.Child<QAction>("ChallengeNew_Action"), &QAction::triggered);
    QTest::keyClick(Test.Window.get(), Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(Test.Window.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(Test.Window.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(Reloads.count(), 0);
    QCOMPARE(Saves.count(), 0);
    QCOMPARE(News.count(), 0);

    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
    Write_Challenge(Path, TChallenge_Fixture().Add_Block("RoadMain"));
    // The answer has to be queued before Ctrl+O, because the dialog is asked for while the key
    // click is still being handled.
    Test.Dialogs->File_Answers.push_back(Path);
    QTest::keyClick(Test.Window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(Test.Probe->Current_File_Name(), Path);
    QTest::keyClick(Test.Window.get(), Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(Test.Window.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(Test.Window.get(), Qt::Key_N, Qt::ControlModifier);
    // The same three keys now give one reload and one save, while New stays at 0 because its
    // action is disabled with a challenge open as well.
    QCOMPARE(Reloads.count(), 1);
    QCOMPARE(Saves.count(), 1);
    QCOMPARE(News.count(), 0);
    QVERIFY(QFile::exists(Path + QStringLiteral(".bak1")));
  }

  void Top_Level_Handler_Shows_An_Input_Output_Failure()
  {
    TWindow_Under_Test Test;
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
    Write_Challenge(Path, TChallenge_Fixture().Add_Block("RoadMain"));
    Test.Open(Path);
    // A missing parent folder makes creating the file fail whatever rights the user has, which a
    // write-protected folder would not do for an administrator.
    const QString Unreachable = Folder.filePath(QStringLiteral("no such folder/Track.Challenge.Gbx"));
    Test.Dialogs->File_Answers.push_back(Unreachable);
    Test.Trigger("ChallengeSaveAs_Item");

    // The Save As dialog was recorded before the failure, so the error box has to be the last
    // entry.
    QCOMPARE(Test.Dialogs->Shown.back().Kind, TScripted_Dialogs::TKind::Message);
    QCOMPARE(Test.Dialogs->Shown.back().Icon, TUser_Box_Icon::Error);
    QCOMPARE(Test.Dialogs->Shown.back().Caption, QStringLiteral("Korvane Light"));
    QVERIFY2(Test.Last_Text().contains(QStringLiteral("no such folder")), qPrintable(Test.Last_Text()));
    // A failed Save As must leave the window on the file it had, or the Save below would go to the
    // unreachable path.
    QCOMPARE(Test.Probe->Current_File_Name(), Path);
    QVERIFY(!QFile::exists(Unreachable));

    // The program carries on: the next command runs as usual.
    const std::size_t Shown_Before = Test.Dialogs->Shown.size();
    Test.Trigger("ChallengeSave_Item");
    QCOMPARE(Test.Dialogs->Shown.size(), Shown_Before);
    QVERIFY(QFile::exists(Path + QStringLiteral(".bak1")));
  }

  void Exit_Asks_Nothing_And_Writes_Nothing()
  {
    TWindow_Under_Test Test;
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
    Write_Challenge(Path, TChallenge_Fixture().Add_Block("RoadMain", {0, 10, 1, 20}));
    Test.Open(Path);
    // The bytes are taken before the rotation, so any write by the rotation or by Exit would show
    // as a difference.
    const QByteArray Before = File_Bytes(Path);
    Test.Child<QPushButton>("Rotate_Minus90_BitBtn")->click();
    Test.Trigger("Exit_Item");
    QVERIFY(!Test.Window->isVisible());
    // The single entry is the Open dialog itself, so neither the rotation nor Exit asked anything.
    QCOMPARE(Test.Dialogs->Shown.size(), 1u);
    QCOMPARE(File_Bytes(Path), Before);
    // Only the track may be in the folder. A save would have added a .bak1 file beside it.
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files).size(), 1);
  }

  void About_Shows_The_About_Box_Modally()
  {
    TWindow_Under_Test Test;
    TAboutBox Box;
    // The menu command finds the box through this global pointer. With no modal script queued,
    // showing it returns at once.
    AboutBox = &Box;
    Test.Trigger("HelpAboutItem");
    // The pointer is cleared before the checks because a failing QCOMPARE returns from the
    // function, which would leave it pointing at a destroyed local.
    AboutBox = nullptr;
    QCOMPARE(Test.Dialogs->Shown.size(), 1u);
    QCOMPARE(Test.Dialogs->Shown[0].Kind, TScripted_Dialogs::TKind::Modal);
    QCOMPARE(Test.Dialogs->Shown[0].Dialog, static_cast<QDialog*>(&Box));
  }

  // What the program entry does once its command line is read: the window and the about box become
  // the run's, the window shows, and the challenge the command line names opens (none, or the first).
  void Start_Shows_The_Window_And_Opens_The_Named_Challenge_data()
  {
    QTest::addColumn<QStringList>("Files");
    QTest::addColumn<bool>("Opened");
    QTest::newRow("no file") << QStringList() << false;
    QTest::newRow("one file") << QStringList{QStringLiteral("Track.Challenge.Gbx")} << true;
    // The second file is never written to disk, so an attempt to open it could not succeed.
    QTest::newRow("two files, the first opens")
      << QStringList{QStringLiteral("Track.Challenge.Gbx"), QStringLiteral("Other.Challenge.Gbx")} << true;
  }

  void Start_Shows_The_Window_And_Opens_The_Named_Challenge()
  {
    QFETCH(QStringList, Files);
    QFETCH(bool, Opened);
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("Track.Challenge.Gbx"));
    Write_Challenge(Path, TChallenge_Fixture().Add_Block("RoadMain"));
    // The parser takes the first argument as the program's name and skips it, so the files have to
    // start at the second.
    QStringList Arguments{QStringLiteral("korvane")};
    for (const QString& File : Files)
      Arguments << Folder.filePath(File);
    QCommandLineParser Parser;
    Korvane_Describe_Command_Line(Parser);
    // parse only reports its result, whereas process would end the test program on a bad option.
    QVERIFY(Parser.parse(Arguments));

    TWindow_Under_Test Test;
    // The constructor of TWindow_Under_Test has already shown the window, so without hiding it the
    // visibility check below would prove nothing.
    Test.Window->hide();
    TAboutBox About;
    Korvane_Show_Window(*Test.Window, About, Parser);
    QCOMPARE(MainForm, Test.Window.get());
    QCOMPARE(AboutBox, &About);
    // Both pointers refer to locals of this function and must not outlive them.
    MainForm = nullptr;
    AboutBox = nullptr;
    QVERIFY(Test.Window->isVisible());
    QCOMPARE(Test.Probe->Current_File_Name(), Opened ? Path : QString());
    QCOMPARE(Test.List_Lines().size(), Opened ? 2 : 0);
    QVERIFY(Test.Dialogs->Shown.empty());
  }

private:
  // As a member it exists from before initTestCase until after the last test, and its destructor
  // deletes the folder with its contents.
  QTemporaryDir Fake_Home;
};

// Creates the application object and runs the private slots in order of declaration. The moc
// include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TMain_Start_Up_Test)
#include "Main_Start_Up_Test.moc"
