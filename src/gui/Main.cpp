#include "gui/Main.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Edit.h"
#include "challenge/TMF_Block_Lines.h"
#include "challenge/TMF_Block_Name_Lists.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Block_Save.h"
#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Challenge_Identity.h"
#include "challenge/TMF_Map_Checks.h"
#include "challenge/TMF_Map_Compare.h"
#include "challenge/TMF_Map_Layout.h"
#include "challenge/TMF_Map_Turn.h"
#include "game/TMF_Base_Tools.h"
#include "gbx/Gbx_Backup.h"
#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "gbx/Gbx_Save_Lock.h"
#include "gui/About.h"
#include "gui/Anchored_Area.h"
#include "gui/Block_Lines_Model.h"
#include "gui/Block_List_View.h"
#include "gui/Compare_Panel.h"
#include "gui/Edit_History.h"
#include "gui/Map_Info_Dialog.h"
#include "gui/Map_Compare_Layer.h"
#include "gui/Map_View.h"
#include "gui/Speed_Button.h"
#include "gui/Spin_Edit.h"
#include "gui/Status_Bar.h"
#include "gui/Summary_Page.h"
#include "qt_shared/File_Text.h"
#include "qt_shared/TMF_Name_Lists.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QFrame>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <random>
#include <string>

// Where the editor finds its block name lists, told when a challenge is read. Off by default;
// QT_LOGGING_RULES="korvane.namelists.info=true" shows it on standard error.
Q_LOGGING_CATEGORY(Name_List_Log, "korvane.namelists", QtWarningMsg)

std::uint32_t Backup_Counter = 0;
TMainForm* MainForm = nullptr;

namespace
{

// Translatable texts of the file commands.
const char* const SOverwrite = QT_TRANSLATE_NOOP("TMainForm", "OK to overwrite %1");
const char* const SLoad_Error = QT_TRANSLATE_NOOP("TMainForm", "Error (%1) loading file");
const char* const SSave_Error = QT_TRANSLATE_NOOP("TMainForm", "Error (%1) saving file");
const char* const SSave_Busy =
  QT_TRANSLATE_NOOP("TMainForm", "Another program is saving %1. Nothing was saved; try again once it is done.");
const char* const SChanged_On_Disk =
  QT_TRANSLATE_NOOP("TMainForm", "The file changed on disk since it was opened. Replace it?");
const char* const SBackup_Error =
  QT_TRANSLATE_NOOP("TMainForm", "Error saving .bak file. Do you want to overwrite original without backup?");
const char* const SMain_Description_Warning =
  QT_TRANSLATE_NOOP("TMainForm", "This block contain the main description. If you modify it name, all instances "
                                 "of this block type will be modified");
const char* const SName_List_Error = QT_TRANSLATE_NOOP("TMainForm", "Cannot open file \"%1\". %2");
const char* const SList_Incomplete =
  QT_TRANSLATE_NOOP("TMainForm", "Block list incomplete: the challenge ends before its last block");
const char* const SName_Not_Found =
  QT_TRANSLATE_NOOP("TMainForm", "No string table entry is named \"%1\": the block keeps its name");
const char* const SSave_Would_Move_Blocks =
  QT_TRANSLATE_NOOP("TMainForm", "Not saved: with the name \"%1\" the block list would no longer read the same "
                                 "blocks (the name is taken for an author); the challenge is unchanged");
const char* const SSave_Entry_Too_High =
  QT_TRANSLATE_NOOP("TMainForm", "Not saved: entry %1 of the string table is past what a block can name");
const char* const SSave_Too_Large =
  QT_TRANSLATE_NOOP("TMainForm", "Not saved: the renamed challenge would be larger than 4 GiB");
const char* const SSave_Sizes_Misplaced =
  QT_TRANSLATE_NOOP("TMainForm", "Not saved: the challenge's body sizes do not lie before this block");
const char* const SSave_Block_Outside =
  QT_TRANSLATE_NOOP("TMainForm", "Not saved: the block does not lie wholly inside the challenge");
const char* const SCompressed_Question =
  QT_TRANSLATE_NOOP("TMainForm", "This map is compressed, as the game saves its maps. The editor can open it "
                                 "expanded; saving then writes it in the editor's form, which the game reads too, "
                                 "after a backup copy of the original. Open it expanded?");
const char* const SOpened_Expanded =
  QT_TRANSLATE_NOOP("TMainForm", "Expanded: Save writes the editor's form, with a backup");
const char* const SMap_Nothing_Open = QT_TRANSLATE_NOOP("TMainForm", "Open a challenge to see it from above.");
const char* const SMap_Not_Read =
  QT_TRANSLATE_NOOP("TMainForm", "The challenge was opened without Read Challenge: its blocks were not read.");
const char* const SMap_Selected = QT_TRANSLATE_NOOP("TMainForm", "Selected %1");
const char* const SCopy_Needs_Own_File =
  QT_TRANSLATE_NOOP("TMainForm", "A copy needs a file of its own: choose another name than the challenge's");
const char* const SSaved_As_Copy =
  QT_TRANSLATE_NOOP("TMainForm", "Saved as a copy with the new UID %1: the game tells it apart from the original");
const char* const SUnknown_Failure = QT_TRANSLATE_NOOP("TMainForm", "The command failed for an unknown reason.");

const char* const SCompare_Incomplete =
  QT_TRANSLATE_NOOP("TMainForm", "Cannot compare: the block list of %1 ends before its last block");

const QString Challenge_Filter = QStringLiteral("Challenge files (*.Challenge.Gbx)");

// A map to compare with is often a backup copy.
const QString Compare_Filter = QStringLiteral("Challenge files and backups (*.Challenge.Gbx *.Challenge.Gbx.bak?)");

// Sizes of the window at 96 dots per inch. The client area is what lies below the menu bar; the
// smallest outer size 361 x 360 leaves a client of 353 wide and, below the title bar and the frame,
// 329 high with the menu bar.
constexpr int Client_Width = 353;
constexpr int Client_Height = 603;
constexpr int Minimum_Width = 353;
constexpr int Minimum_Height = 329;
constexpr int Status_Bar_Height = 19;
constexpr int Tool_Bar_Height = 22;
constexpr int Tool_Button_Width = 23;

// The three pages' tabs must fit beside the rotation controls at the window's first size: their
// captions are drawn half a point smaller than the window's text, which leaves the style's margins whole.
class TPage_Control final : public QTabWidget
{
public:
  explicit TPage_Control(QWidget* Parent = nullptr) : QTabWidget(Parent)
  {
    QFont Caption_Font = tabBar()->font();
    Caption_Font.setPointSizeF(Caption_Font.pointSizeF() - 0.5);
    tabBar()->setFont(Caption_Font);
  }
};

// The editor's own 16 x 16 pictures, the same on every desktop whatever its icon theme.
QIcon Command_Icon(const char* Picture)
{
  return QIcon(QStringLiteral(":/") + QString::fromLatin1(Picture));
}

QAction* Make_Command(QObject* Owner, const QString& Name, const QString& Caption, const QString& Short_Hint,
                      const QString& Long_Hint, const QKeySequence& Shortcut = QKeySequence(),
                      const QIcon& Icon = QIcon())
{
  auto* Command = new QAction(Icon, Caption, Owner);
  Command->setObjectName(Name);
  Command->setToolTip(Short_Hint);
  Command->setStatusTip(Long_Hint);
  Command->setShortcut(Shortcut);
  return Command;
}

// A control's own action made from its command: the same caption, hints and picture, and triggering it
// triggers the command. Only menu items carry the command's shortcut.
QAction* Make_Control_Action(QAction* Command, const QString& Name, bool With_Shortcut)
{
  auto* Control_Action = new QAction(Command->icon(), Command->text(), Command->parent());
  Control_Action->setObjectName(Name);
  Control_Action->setToolTip(Command->toolTip());
  Control_Action->setStatusTip(Command->statusTip());
  Control_Action->setEnabled(Command->isEnabled());
  if (With_Shortcut)
    Control_Action->setShortcut(Command->shortcut());
  QObject::connect(Control_Action, &QAction::triggered, Command, [Command] { Command->trigger(); });
  return Control_Action;
}

// A page of the page control that one widget fills whole.
QWidget* Make_Tab_Sheet(const QString& Name, QWidget* Content)
{
  auto* Sheet = new QWidget;
  Sheet->setObjectName(Name);
  auto* Layout = new QVBoxLayout(Sheet);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(Content);
  return Sheet;
}

TSpin_Edit* Make_Spin_Edit(const QString& Name, const QString& Accessible_Name, int Minimum, int Maximum)
{
  auto* Edit = new TSpin_Edit;
  Edit->setObjectName(Name);
  Edit->setAccessibleName(Accessible_Name);
  Edit->Set_Range(Minimum, Maximum);
  Edit->Set_Value(Minimum);
  return Edit;
}

// The value a spin edit holds once it lost the focus: the integer its text spells, clamped into its range.
int Value_In_Range(const TSpin_Edit* Edit)
{
  return std::clamp(Edit->Value(), Edit->Minimum(), Edit->Maximum());
}

// What a block save did, as the history names it.
QString Save_Step_Text(const TTMF_Block_Save_Outcome& Outcome, const TTMF_Block_Save_Request& Request)
{
  switch (Outcome.Name_Change)
  {
  case TTMF_Name_Change::Renamed:
    return QCoreApplication::translate("TMainForm", "rename of %1 to %2")
      .arg(From_File_Bytes(Outcome.Old_Name), From_File_Bytes(*Request.Name));
  case TTMF_Name_Change::Pointed:
    return QCoreApplication::translate("TMainForm", "change of block %1 to %2")
      .arg(Request.Block)
      .arg(From_File_Bytes(*Request.Name));
  default:
    return QCoreApplication::translate("TMainForm", "change of block %1").arg(Request.Block);
  }
}

// Why a block save was refused, for the status bar; Name is the name typed.
QString Save_Refusal_Text(const TTMF_Block_Save_Outcome& Outcome, const QString& Name)
{
  switch (Outcome.Refusal)
  {
  case TTMF_Edit_Refusal::Entry_Past_Index_Word:
    return QCoreApplication::translate("TMainForm", SSave_Entry_Too_High).arg(Outcome.Entry);
  case TTMF_Edit_Refusal::Image_Too_Large:
    return QCoreApplication::translate("TMainForm", SSave_Too_Large);
  case TTMF_Edit_Refusal::Sizes_Not_Before_Block:
    return QCoreApplication::translate("TMainForm", SSave_Sizes_Misplaced);
  case TTMF_Edit_Refusal::No_Such_Entry:
    return QCoreApplication::translate("TMainForm", SName_Not_Found).arg(Name);
  case TTMF_Edit_Refusal::Blocks_Would_Move:
    return QCoreApplication::translate("TMainForm", SSave_Would_Move_Blocks).arg(Name);
  default:
    return QCoreApplication::translate("TMainForm", SSave_Block_Outside);
  }
}

}

TMainForm::TMainForm(std::unique_ptr<TUser_Dialogs> Dialogs, QWidget* Parent)
    : QMainWindow(Parent), Dialogs(std::move(Dialogs))
{
  setObjectName(QStringLiteral("MainForm"));
  // "[*]" is where the title marks a change in memory that no file holds yet.
  setWindowTitle(QStringLiteral("TMNF/TMUF Korvane Light (Rotate test)[*]"));
  setWindowIcon(QIcon(QStringLiteral(":/korvane.png")));
  Build_Commands();
  Build_Menu();
  Build_Client_Area();
  setMinimumSize(Minimum_Width, Minimum_Height);
  // A challenge dropped on the window opens as Open opens it.
  setAcceptDrops(true);
  resize(Client_Width, Main_Menu->sizeHint().height() + Client_Height);
  move(192, 102);
  FormCreate();
}

TMainForm::~TMainForm()
{
  // The list's lines read the image, and the image goes before the widgets that show them do.
  List_Block_Lines->Clear();
}

void TMainForm::Build_Commands()
{
  ChallengeNew_Action = Make_Command(this, QStringLiteral("ChallengeNew_Action"), tr("&New"), tr("New"),
                                     tr("Create a new challenge"), QKeySequence(Qt::CTRL | Qt::Key_N),
                                     Command_Icon("challenge_new.png"));
  ChallengeNew_Action->setEnabled(false);
  ChallengeOpen_Action =
    Make_Command(this, QStringLiteral("ChallengeOpen_Action"), tr("&Open"), tr("Open"), tr("Open a challenge"),
                 QKeySequence(Qt::CTRL | Qt::Key_O),
                 Command_Icon("challenge_open.png"));
  ChallengeReload_Action = Make_Command(
    this, QStringLiteral("ChallengeReload_Action"), tr("&Reload"), tr("Reload"), tr("Reload current challenge"),
    QKeySequence(Qt::CTRL | Qt::Key_R),
    Command_Icon("challenge_reload.png"));
  ChallengeSave_Action = Make_Command(
    this, QStringLiteral("ChallengeSave_Action"), tr("&Save"), tr("Save"), tr("Save current challenge"),
    QKeySequence(Qt::CTRL | Qt::Key_S),
    Command_Icon("challenge_save.png"));
  ChallengeSaveAs_Action = Make_Command(this, QStringLiteral("ChallengeSaveAs_Action"), tr("Save &As..."),
                                        tr("Save As"), tr("Save current challenge with different name"));
  ChallengeSaveAsCopy_Action =
    Make_Command(this, QStringLiteral("ChallengeSaveAsCopy_Action"), tr("Save As &Copy..."), tr("Save As Copy"),
                 tr("Save a copy of the challenge under a new name, with a new UID"));
  Exit_Action =
    Make_Command(this, QStringLiteral("Exit_Action"), tr("E&xit"), tr("Exit"), tr("Exit application"));
  Help_About = Make_Command(this, QStringLiteral("Help_About"), tr("&About..."), tr("About"),
                            tr("Displays program information, version number, and copyright"));

  Connect_Command(ChallengeNew_Action, &TMainForm::ChallengeNew_ActionExecute);
  Connect_Command(ChallengeOpen_Action, &TMainForm::ChallengeOpen_ActionExecute);
  Connect_Command(ChallengeReload_Action, &TMainForm::ChallengeReload_ActionExecute);
  Connect_Command(ChallengeSave_Action, &TMainForm::ChallengeSave_ActionExecute);
  Connect_Command(ChallengeSaveAs_Action, &TMainForm::ChallengeSaveAs_ActionExecute);
  Connect_Command(ChallengeSaveAsCopy_Action, &TMainForm::ChallengeSaveAsCopy_ActionExecute);
  Connect_Command(Exit_Action, &TMainForm::Exit_ActionExecute);
  Connect_Command(Help_About, &TMainForm::Help_AboutExecute);
  Build_Compare_Commands();
}

void TMainForm::Build_Compare_Commands()
{
  ChallengeCompare_Action =
    Make_Command(this, QStringLiteral("ChallengeCompare_Action"), tr("Compare &With..."), tr("Compare With"),
                 tr("Show what differs between another version of this challenge and the open one"));
  ChallengeStopCompare_Action =
    Make_Command(this, QStringLiteral("ChallengeStopCompare_Action"), tr("Stop &Comparing"), tr("Stop Comparing"),
                 tr("Hide the differences"), QKeySequence(Qt::Key_Escape));
  Connect_Command(ChallengeCompare_Action, &TMainForm::ChallengeCompare_ActionExecute);
  Connect_Command(ChallengeStopCompare_Action, &TMainForm::ChallengeStopCompare_ActionExecute);
}

void TMainForm::Build_Menu()
{
  Main_Menu = new QMenuBar(this);
  Main_Menu->setObjectName(QStringLiteral("Main_Menu"));
  setMenuBar(Main_Menu);

  Challenge_Menu = Main_Menu->addMenu(tr("&Challenge"));
  Challenge_Menu->setObjectName(QStringLiteral("Challenge_Menu"));
  Challenge_Menu->menuAction()->setObjectName(QStringLiteral("Challenge_Menu_Title"));
  Challenge_Menu->menuAction()->setStatusTip(tr("File related commands"));
  ChallengeNew_Item = Make_Control_Action(ChallengeNew_Action, QStringLiteral("ChallengeNew_Item"), true);
  ChallengeOpen_Item = Make_Control_Action(ChallengeOpen_Action, QStringLiteral("ChallengeOpen_Item"), true);
  ChallengeReload_Item = Make_Control_Action(ChallengeReload_Action, QStringLiteral("ChallengeReload_Item"), true);
  ChallengeSave_Item = Make_Control_Action(ChallengeSave_Action, QStringLiteral("ChallengeSave_Item"), true);
  ChallengeSaveAs_Item = Make_Control_Action(ChallengeSaveAs_Action, QStringLiteral("ChallengeSaveAs_Item"), true);
  ChallengeSaveAsCopy_Item =
    Make_Control_Action(ChallengeSaveAsCopy_Action, QStringLiteral("ChallengeSaveAsCopy_Item"), true);
  Exit_Item = Make_Control_Action(Exit_Action, QStringLiteral("Exit_Item"), true);
  // Bound to no command: it only carries its check mark, which Open and Reload read.
  ChallengeRead_Item = new QAction(tr("Read &Challenge"), this);
  ChallengeRead_Item->setObjectName(QStringLiteral("ChallengeRead_Item"));
  ChallengeRead_Item->setToolTip(tr("Read"));
  ChallengeRead_Item->setStatusTip(tr("Read challenge infos"));
  ChallengeRead_Item->setCheckable(true);
  ChallengeRead_Item->setChecked(true);
  Challenge_Menu->addAction(ChallengeNew_Item);
  Challenge_Menu->addAction(ChallengeOpen_Item);
  Challenge_Menu->addAction(ChallengeReload_Item);
  Challenge_Menu->addAction(ChallengeSave_Item);
  Challenge_Menu->addAction(ChallengeSaveAs_Item);
  Challenge_Menu->addAction(ChallengeSaveAsCopy_Item);
  Challenge_Menu->addSeparator();
  ChallengeCompare_Item = Make_Control_Action(ChallengeCompare_Action, QStringLiteral("ChallengeCompare_Item"), true);
  ChallengeStopCompare_Item =
    Make_Control_Action(ChallengeStopCompare_Action, QStringLiteral("ChallengeStopCompare_Item"), true);
  Challenge_Menu->addAction(ChallengeCompare_Item);
  Challenge_Menu->addAction(ChallengeStopCompare_Item);
  Challenge_Menu->addSeparator();
  Challenge_Menu->addAction(ChallengeRead_Item);
  Challenge_Menu->addSeparator();
  Challenge_Menu->addAction(Exit_Item);

  Build_Edit_Menu();

  Help1 = Main_Menu->addMenu(tr("&Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  Help1->menuAction()->setObjectName(QStringLiteral("Help1_Title"));
  Help1->menuAction()->setStatusTip(tr("Help topics"));
  HelpAboutItem = Make_Control_Action(Help_About, QStringLiteral("HelpAboutItem"), true);
  Help1->addAction(HelpAboutItem);
}

void TMainForm::Build_Edit_Menu()
{
  History = new TEdit_History(Challenge_Data, [this] { After_History_Step(); }, this);
  Edit_Menu = Main_Menu->addMenu(tr("&Edit"));
  Edit_Menu->setObjectName(QStringLiteral("Edit_Menu"));
  Edit_Menu->menuAction()->setObjectName(QStringLiteral("Edit_Menu_Title"));
  Edit_Menu->menuAction()->setStatusTip(tr("Undo and redo the changes made in memory"));
  EditUndo_Item = Edit_Menu->addAction(tr("&Undo"));
  EditUndo_Item->setObjectName(QStringLiteral("EditUndo_Item"));
  EditUndo_Item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  EditRedo_Item = Edit_Menu->addAction(tr("&Redo"));
  EditRedo_Item->setObjectName(QStringLiteral("EditRedo_Item"));
  EditRedo_Item->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  QUndoStack* Stack = History->Stack();
  connect(EditUndo_Item, &QAction::triggered, this, [this] { Run_Command([this] { History->Stack()->undo(); }); });
  connect(EditRedo_Item, &QAction::triggered, this, [this] { Run_Command([this] { History->Stack()->redo(); }); });
  connect(Stack, &QUndoStack::indexChanged, this, [this] { Show_History_State(); });
  connect(Stack, &QUndoStack::cleanChanged, this, [this] { Show_History_State(); });
  Show_History_State();
  Build_Group_Menu();
}

void TMainForm::Show_History_State()
{
  const QUndoStack* Stack = History->Stack();
  EditUndo_Item->setEnabled(Stack->canUndo());
  EditRedo_Item->setEnabled(Stack->canRedo());
  EditUndo_Item->setStatusTip(Stack->canUndo() ? tr("Undo %1").arg(Stack->undoText()) : tr("Nothing to undo"));
  EditRedo_Item->setStatusTip(Stack->canRedo() ? tr("Redo %1").arg(Stack->redoText()) : tr("Nothing to redo"));
  // The title's mark: the image differs from the file last loaded or saved.
  setWindowModified(!Stack->isClean());
}

void TMainForm::After_History_Step()
{
  if (Block_List)
    List_Block_BitBtnClick();
  // The inspector shows values of the image replaced: a save would write them back over the step.
  Block_Panel->hide();
  // The step may have been a change of the map's name, medals or UID.
  Refresh_Summary_Page();
}

void TMainForm::Build_Client_Area()
{
  Main_StatusBar = new TStatus_Bar(this);
  Main_StatusBar->setObjectName(QStringLiteral("Main_StatusBar"));
  Main_StatusBar->setAccessibleName(tr("Status"));
  Main_StatusBar->setFixedHeight(Status_Bar_Height);
  Main_StatusBar->setSizeGripEnabled(true);
  setStatusBar(Main_StatusBar);

  const int Area_Height = Client_Height - Status_Bar_Height;
  auto* Client = new TAnchored_Area(QSize(Client_Width, Area_Height), this);
  Client->setObjectName(QStringLiteral("Client_Area"));
  setCentralWidget(Client);

  Main_ToolBar = new QToolBar(tr("Challenge"));
  Main_ToolBar->setObjectName(QStringLiteral("Main_ToolBar"));
  Main_ToolBar->setAccessibleName(tr("Challenge tools"));
  Main_ToolBar->setMovable(false);
  Main_ToolBar->setFloatable(false);
  Main_ToolBar->setIconSize(QSize(16, 16));
  Main_ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  Main_ToolBar->setContentsMargins(0, 0, 0, 0);
  // The bar is as high as its buttons: no frame, margin or gap of its own around them.
  Main_ToolBar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 0px; }"));
  Main_ToolBar->layout()->setContentsMargins(0, 0, 0, 0);
  const auto Add_Tool_Button = [this](QAction* Command, const QString& Name) {
    auto* Button = new QToolButton;
    Button->setObjectName(Name);
    Button->setDefaultAction(Make_Control_Action(Command, Name + QStringLiteral("_Action"), false));
    Button->setAutoRaise(true);
    // Each picture shows at its own 16 x 16, never scaled.
    Button->setIconSize(QSize(16, 16));
    Button->setFixedSize(Tool_Button_Width, Tool_Bar_Height);
    Button->setAccessibleName(Command->toolTip());
    Main_ToolBar->addWidget(Button);
    return Button;
  };
  ChallengeNew_ToolButton = Add_Tool_Button(ChallengeNew_Action, QStringLiteral("ChallengeNew_ToolButton"));
  ChallengeOpen_ToolButton = Add_Tool_Button(ChallengeOpen_Action, QStringLiteral("ChallengeOpen_ToolButton"));
  ChallengeReload_ToolButton = Add_Tool_Button(ChallengeReload_Action, QStringLiteral("ChallengeReload_ToolButton"));
  ChallengeSave_ToolButton = Add_Tool_Button(ChallengeSave_Action, QStringLiteral("ChallengeSave_ToolButton"));
  // The Reload button shows no tooltip: an empty tip is never shown.
  ChallengeReload_ToolButton->setToolTip(QString());
  Client->Place(Main_ToolBar, QRect(0, 0, Client_Width, Tool_Bar_Height), Anchor_Left | Anchor_Top | Anchor_Right);

  Main_PageControl = new TPage_Control;
  Main_PageControl->setObjectName(QStringLiteral("Main_PageControl"));
  Main_PageControl->setAccessibleName(tr("Pages"));
  Main_PageControl->setDocumentMode(false);
  Summary_Page = new TSummary_Page;
  Summary_TabSheet = Make_Tab_Sheet(QStringLiteral("Summary_TabSheet"), Summary_Page);
  Main_PageControl->addTab(Summary_TabSheet, tr("Summary"));

  // The design size of the page inside the page control; the list and the panel keep their distances
  // to its sides as it follows the window.
  auto* Mapping_Page = new TAnchored_Area(QSize(345, 532));
  Mapping_TabSheet = Mapping_Page;
  Mapping_TabSheet->setObjectName(QStringLiteral("Mapping_TabSheet"));
  Main_PageControl->addTab(Mapping_TabSheet, tr("Mapping Zone"));
  Map_View = new TMap_View;
  Map_TabSheet = Make_Tab_Sheet(QStringLiteral("Map_TabSheet"), Map_View);
  Main_PageControl->addTab(Map_TabSheet, tr("Map"));
  connect(Summary_Page, &TSummary_Page::Edit_Name_Requested, this,
          [this] { Run_Command([this] { Edit_Map_Info(false); }); });
  connect(Summary_Page, &TSummary_Page::Edit_Medals_Requested, this,
          [this] { Run_Command([this] { Edit_Map_Info(true); }); });
  connect(Map_View, &TMap_View::Block_Clicked, this, [this](int Block) { Select_Block_From_Map(Block); });
  Build_Compare_View();
  connect(Main_PageControl, &QTabWidget::currentChanged, this, [this] {
    Show_Summary_Page();
    Show_Map_Page();
  });
  Main_PageControl->setCurrentWidget(Mapping_TabSheet);
  Client->Place(Main_PageControl, QRect(0, 24, Client_Width, Area_Height - 24), Anchor_All);

  List_Block_Lines = new TBlock_Lines_Model(Challenge_Data, this);
  List_Block_ListBox = new TBlock_List_View;
  List_Block_ListBox->setObjectName(QStringLiteral("List_Block_ListBox"));
  List_Block_ListBox->setAccessibleName(tr("Blocks"));
  List_Block_ListBox->setModel(List_Block_Lines);
  List_Block_ListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List_Block_ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  List_Block_ListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Mapping_Page->Place(List_Block_ListBox, QRect(3, 3, 340, 334), Anchor_All);
  connect(List_Block_ListBox->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    Map_View->Select_Block(Selected_Line_Block());
    if (!Changing_List_From_Code)
      Run_Command([this] {
        List_Block_ListBoxDblClick();
        Show_Selection();
      });
  });

  Build_Block_Panel(Mapping_Page);
  Build_Group_Controls(Mapping_Page);
  setTabOrder(List_Block_ListBox, Block_Name_ComboBox);

  Build_Zone_Controls();
}

void TMainForm::Build_Zone_Controls()
{
  // The zone size and the two turns sit in the page control's corner, at the right end of its row of
  // tabs, so that the tabs never run under them, whatever the font. At the window's first size that
  // puts the spin edit at 237 and "-90" at 293, with the hidden "+90"'s room kept beside it.
  Zone_Controls = new QWidget;
  Zone_Controls->setObjectName(QStringLiteral("Zone_Controls"));
  auto* Row = new QHBoxLayout(Zone_Controls);
  Row->setContentsMargins(0, 0, Client_Width - 345, 0);
  Row->setSpacing(6);
  Zone_Size_SpinEdit = Make_Spin_Edit(QStringLiteral("Zone_Size_SpinEdit"), tr("Zone size"), 0, 150);
  Zone_Size_SpinEdit->Set_Value(44);
  // It has no label; the tooltip says what the number is.
  Zone_Size_SpinEdit->setToolTip(tr("Zone size of the -90 rotation"));
  Zone_Size_SpinEdit->setFixedSize(50, 22);
  Rotate_Minus90_BitBtn = new QPushButton(QStringLiteral("-90"));
  Rotate_Minus90_BitBtn->setObjectName(QStringLiteral("Rotate_Minus90_BitBtn"));
  Rotate_Minus90_BitBtn->setFixedSize(23, 22);
  Rotate_Plus90_BitBtn = new QPushButton(QStringLiteral("+90"));
  Rotate_Plus90_BitBtn->setObjectName(QStringLiteral("Rotate_Plus90_BitBtn"));
  Rotate_Plus90_BitBtn->setFixedSize(23, 22);
  Rotate_Plus90_BitBtn->hide();
  // The hidden button keeps its room in the row.
  QSizePolicy Kept_Room = Rotate_Plus90_BitBtn->sizePolicy();
  Kept_Room.setRetainSizeWhenHidden(true);
  Rotate_Plus90_BitBtn->setSizePolicy(Kept_Room);
  Row->addWidget(Zone_Size_SpinEdit);
  Row->addWidget(Rotate_Minus90_BitBtn);
  Row->addWidget(Rotate_Plus90_BitBtn);
  Main_PageControl->setCornerWidget(Zone_Controls, Qt::TopRightCorner);
  // The two buttons are only 23 wide: a point smaller, their captions keep a margin inside the frame.
  QFont Caption_Font = Rotate_Minus90_BitBtn->font();
  Caption_Font.setPointSizeF(Caption_Font.pointSizeF() - 1);
  Rotate_Minus90_BitBtn->setFont(Caption_Font);
  Rotate_Plus90_BitBtn->setFont(Caption_Font);
  connect(Rotate_Minus90_BitBtn, &QPushButton::clicked, this,
          [this] { Run_Command(&TMainForm::Rotate_Minus90_BitBtnClick); });
  connect(Rotate_Plus90_BitBtn, &QPushButton::clicked, this,
          [this] { Run_Command(&TMainForm::Rotate_Plus90_BitBtnClick); });
}

void TMainForm::Build_Compare_View()
{
  Map_Compare_Layer = new TMap_Compare_Layer(Map_View);
  Compare_Panel = new TCompare_Panel(ChallengeStopCompare_Item);
  Compare_Panel->setFixedHeight(190);
  Map_TabSheet->layout()->addWidget(Compare_Panel);
  Compare_Panel->hide();
  connect(Compare_Panel, &TCompare_Panel::Difference_Selected, this,
          [this](int Difference) { Run_Command([this, Difference] { Select_Difference(Difference); }); });
}

void TMainForm::Build_Block_Panel(QWidget* Page)
{
  Block_Panel = new QFrame;
  Block_Panel->setObjectName(QStringLiteral("Block_Panel"));
  Block_Panel->setAccessibleName(tr("Block"));
  Block_Panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  static_cast<TAnchored_Area*>(Page)->Place(Block_Panel, QRect(3, 343, 339, 187),
                                             Anchor_Left | Anchor_Right | Anchor_Bottom);

  Block_Name_ComboBox = new QComboBox(Block_Panel);
  Block_Name_ComboBox->setObjectName(QStringLiteral("Block_Name_ComboBox"));
  Block_Name_ComboBox->setAccessibleName(tr("Block name"));
  Block_Name_ComboBox->setEditable(true);
  Block_Name_ComboBox->setInsertPolicy(QComboBox::NoInsert);
  Block_Name_ComboBox->setMaxVisibleItems(10);
  // The names are bytes of the file and must come back unchanged: no completion may alter what was typed.
  Block_Name_ComboBox->setCompleter(nullptr);
  Block_Name_ComboBox->setGeometry(10, 10, 297, 21);

  Block_Name_Unlock_SpeedButton = new TSpeed_Button(Block_Panel);
  Block_Name_Unlock_SpeedButton->setObjectName(QStringLiteral("Block_Name_Unlock_SpeedButton"));
  Block_Name_Unlock_SpeedButton->setAccessibleName(tr("Unlock block name"));
  Block_Name_Unlock_SpeedButton->setToolTip(tr("Unlock the block name"));
  Block_Name_Unlock_SpeedButton->Set_Pictures(QIcon(QStringLiteral(":/padlock_closed.png")),
                                              QIcon(QStringLiteral(":/padlock_open.png")),
                                              QIcon(QStringLiteral(":/padlock_disabled.png")));
  Block_Name_Unlock_SpeedButton->Set_Group_Index(1);
  Block_Name_Unlock_SpeedButton->setGeometry(307, 10, 21, 21);
  connect(Block_Name_Unlock_SpeedButton, &TSpeed_Button::clicked, this,
          [this] { Run_Command(&TMainForm::Block_Name_Unlock_SpeedButtonClick); });

  class TRow
  {
  public:
    TSpin_Edit** Edit;
    const char* Name;
    QString Caption;
    int Maximum;
    int X;
    int Y;
  };
  const TRow Rows[] = {
    {&Block_Rotation_SpinEdit, "Block_Rotation_SpinEdit", tr("Rotation :"), 3, 90, 40},
    {&Block_X_SpinEdit, "Block_X_SpinEdit", tr("X :"), 255, 90, 70},
    {&Block_Z_SpinEdit, "Block_Z_SpinEdit", tr("Z :"), 255, 90, 100},
    {&Block_Y_SpinEdit, "Block_Y_SpinEdit", tr("Y :"), 255, 90, 130},
    {&Block_V1_SpinEdit, "Block_V1_SpinEdit", tr("Variation 1 :"), 255, 280, 40},
    {&Block_V2_SpinEdit, "Block_V2_SpinEdit", tr("variation 2 :"), 255, 280, 70},
    {&Block_V3_SpinEdit, "Block_V3_SpinEdit", tr("Variation 3 :"), 255, 280, 100},
    {&Block_V4_SpinEdit, "Block_V4_SpinEdit", tr("Variation 4 :"), 255, 280, 130},
  };
  for (const TRow& Row : Rows)
  {
    const QString Name = QString::fromLatin1(Row.Name);
    const QString Accessible_Name = Row.Caption.chopped(2);
    *Row.Edit = Make_Spin_Edit(Name, Accessible_Name, 0, Row.Maximum);
    (*Row.Edit)->setParent(Block_Panel);
    (*Row.Edit)->setGeometry(Row.X, Row.Y, 50, 22);
    auto* Label = new QLabel(Row.Caption, Block_Panel);
    Label->setObjectName(Name.chopped(int(sizeof("SpinEdit") - 1)) + QStringLiteral("Label"));
    Label->setBuddy(*Row.Edit);
    Label->adjustSize();
    // Each label stands 5 below its edit's top, at the left of its column.
    Label->move(Row.X == 90 ? 15 : 190, Row.Y + 5);
  }

  Block_Save_BitBtn = new QPushButton(tr("Save block modifications to memory"), Block_Panel);
  Block_Save_BitBtn->setObjectName(QStringLiteral("Block_Save_BitBtn"));
  Block_Save_BitBtn->setGeometry(10, 160, 320, 20);
  connect(Block_Save_BitBtn, &QPushButton::clicked, this, [this] { Run_Command(&TMainForm::Block_Save_BitBtnClick); });

  setTabOrder(Block_Name_ComboBox, Block_Name_Unlock_SpeedButton);
  QWidget* Previous = Block_Name_Unlock_SpeedButton;
  for (QWidget* Edit : {Block_Rotation_SpinEdit, Block_X_SpinEdit, Block_Z_SpinEdit, Block_Y_SpinEdit,
                        Block_V1_SpinEdit, Block_V2_SpinEdit, Block_V3_SpinEdit, Block_V4_SpinEdit})
  {
    setTabOrder(Previous, Edit);
    Previous = Edit;
  }
  setTabOrder(Previous, Block_Save_BitBtn);
  Block_Panel->hide();
}

void TMainForm::Run_Command(void (TMainForm::*Handler)()) noexcept
{
  Run_Command([this, Handler] { (this->*Handler)(); });
}

void TMainForm::Run_Command(const std::function<void()>& Handler) noexcept
{
  QString Failure;
  try
  {
    Handler();
    return;
  }
  catch (const EIn_Out_Error& Error)
  {
    Failure = QString::fromLocal8Bit(Error.what());
  }
  catch (const std::exception& Error)
  {
    Failure = QString::fromLocal8Bit(Error.what());
  }
  catch (...)
  {
    Failure = tr(SUnknown_Failure);
  }
  try
  {
    Dialogs->Show_Message(this, TUser_Box_Icon::Error, Application_Title, Failure);
  }
  catch (...)
  {
    // Not even the box could be shown; the command has ended and the program carries on.
  }
}

void TMainForm::Connect_Command(QAction* Command, void (TMainForm::*Handler)())
{
  connect(Command, &QAction::triggered, this, [this, Handler] { Run_Command(Handler); });
}

void TMainForm::FormCreate()
{
  std::mt19937 Generator(
    static_cast<std::mt19937::result_type>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  Xor_Key = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 254)(Generator));
  Backup_Counter = 0;
  QString Folder = Get_TrackMania_Folder();
  if (!Folder.endsWith(QLatin1Char('/')))
    Folder += QLatin1Char('/');
  Current_Folder = Folder + QStringLiteral("Tracks/Challenges/");
  Current_File_Name.clear();
  Challenge_Data.Clear();
  Block_List.reset();
  Size_Delta = 0;
  Selected_Block = 0;
  FormUpdate();
}

void TMainForm::FormUpdate()
{
  const bool Challenge_Open = !Current_File_Name.isEmpty();
  ChallengeOpen_ToolButton->setEnabled(true);
  ChallengeOpen_Item->setEnabled(true);
  ChallengeReload_ToolButton->setEnabled(Challenge_Open);
  ChallengeReload_Item->setEnabled(Challenge_Open);
  ChallengeSave_ToolButton->setEnabled(Challenge_Open);
  ChallengeSave_Item->setEnabled(Challenge_Open);
  ChallengeSaveAs_Item->setEnabled(Challenge_Open);
  ChallengeSaveAsCopy_Item->setEnabled(Challenge_Open);
  ChallengeCompare_Item->setEnabled(Challenge_Open && Block_List);
  ChallengeStopCompare_Item->setEnabled(Compared_Side != nullptr);
}

void TMainForm::Show_Error(const QString& Text)
{
  Dialogs->Show_Message(this, TUser_Box_Icon::Error, tr("Error"), Text);
}

void TMainForm::ChallengeNew_ActionExecute()
{
}

void TMainForm::ChallengeOpen_ActionExecute()
{
  const QString Path = Dialogs->Ask_Open_File_Name(this, Current_Folder, Challenge_Filter);
  if (Path.isEmpty())
    return;
  Open_Challenge(Path);
}

void TMainForm::Open_Challenge(const QString& Path)
{
  Load_Challenge(Path, TLoad_Kind::Open);
  FormUpdate();
}

void TMainForm::Open_Named_File(const QString& Path)
{
  Run_Command([this, Path] { Open_Challenge(Path); });
}

void TMainForm::ChallengeReload_ActionExecute()
{
  if (Current_File_Name.isEmpty())
    return;
  Load_Challenge(Current_File_Name, TLoad_Kind::Reload);
  FormUpdate();
}

void TMainForm::Load_Challenge(const QString& Path, TLoad_Kind Kind)
{
  TGbx_Loaded_File Loaded = Gbx_Load_File_Any_Body(Local_Path(Path), Xor_Key);
  if (Loaded.Code == Gbx_Code::Ok)
  {
    Disk_Stamp = Loaded.Stamp;
    Take_Loaded_Image(Path, std::move(Loaded.Image), false);
    return;
  }
  const QString Error = tr(SLoad_Error).arg(Loaded.Code);
  // A load that fails keeps the challenge open before, and whether it differs from its file, but not
  // its history.
  History->Forget();
  // Only a body that really expands as LZO1X is offered; a damaged one gets the plain error.
  if (Loaded.Code != Gbx_Code::Instruction_Refused || !Loaded.Expanded_From_Lzo)
  {
    Show_Error(Error);
    return;
  }
  // Reloading a map the user chose to open expanded asks nothing again.
  const bool Asked_Before = Kind == TLoad_Kind::Reload && Opened_Expanded;
  // A question, so the question's icon and caption; the text keeps the load's code.
  if (!Asked_Before && !Dialogs->Ask_Yes_No(this, TUser_Box_Icon::Question, tr("Confirm"),
                                            Error + QStringLiteral("\n\n") + tr(SCompressed_Question)))
    return;
  Disk_Stamp = Loaded.Stamp;
  Take_Loaded_Image(Path, std::move(Loaded.Image), true);
  Main_StatusBar->showMessage(tr(SOpened_Expanded));
}

void TMainForm::Take_Loaded_Image(const QString& Path, TFlexible_Byte_Array&& Image, bool Expanded)
{
  // Another map ends the comparison; a reload of the same one keeps comparing what it now holds.
  if (Path != Current_File_Name)
    Stop_Comparing();
  // Named first: the pages shown below tell an open challenge by its name.
  Current_File_Name = Path;
  Current_Folder = Folder_Part(Path);
  Challenge_Data = std::move(Image);
  Opened_Expanded = Expanded;
  History->Start(Challenge_Data.Length());
  // Only the packed length matters here; a packing failure shows when the challenge is saved.
  Size_Delta = Gbx_Packed_Size_Delta(Challenge_Data, Xor_Key);
  if (ChallengeRead_Item->isChecked())
  {
    // Another challenge is seen whole again.
    Map_View->Fit_To_Page();
    List_Block_BitBtnClick();
    Block_Panel->hide();
    Log_Name_List();
  }
  else
  {
    // Loaded without reading it: the old list and inspector describe another image, so they go, and
    // the block commands find no list to act on until the next read.
    Drop_Block_List();
  }
  Summary_Page_Stale = true;
  Show_Summary_Page();
}

void TMainForm::Log_Name_List() const
{
  if (!Name_List_Log().isInfoEnabled() || !TMF_Environment_Is_Usable(Block_List->Environment))
    return;
  const QString Path = TMF_Found_Name_List_Path(TMF_Editor_Name_List_Folders(), Block_List->Environment);
  if (Path.isEmpty())
    qCInfo(Name_List_Log).noquote() << "no block name list for" << From_File_Bytes(Block_List->Environment);
  else
    qCInfo(Name_List_Log).noquote() << "block name list for" << From_File_Bytes(Block_List->Environment) << "is"
                                    << Path;
}

int TMainForm::Selected_Line_Block() const
{
  const int Line = List_Block_ListBox->currentIndex().row();
  return Block_List && Line >= 1 && static_cast<std::uint32_t>(Line - 1) < Block_List->Block_Count() ? Line - 1 : -1;
}

void TMainForm::Show_Summary_Page()
{
  // The header is read and its thumbnail decoded only when the page is seen: most opens never show
  // it, and the picture costs more than the rest of an open. A change of the header marks the page
  // stale again (Refresh_Summary_Page).
  if (Main_PageControl->currentWidget() != Summary_TabSheet)
    return;
  // The checks walk every block: made, as the map's picture is, only when the page is seen.
  if (Checks_Stale)
  {
    Checks_Stale = false;
    Summary_Page->Set_Checks(Block_List ? std::optional(TMF_Check_Map(Challenge_Data, *Block_List, Xor_Key))
                                        : std::nullopt);
  }
  if (!Summary_Page_Stale)
    return;
  Summary_Page_Stale = false;
  Summary_Page->Show_Challenge(TMF_Read_Challenge_Header(Challenge_Data, Xor_Key),
                               Block_List ? std::optional<std::uint32_t>(Block_List->Block_Count()) : std::nullopt,
                               Opened_Expanded ? TSummary_Body_Form::Expanded_From_Compressed
                                               : TSummary_Body_Form::Literal_Runs);
}

void TMainForm::Refresh_Summary_Page()
{
  if (Current_File_Name.isEmpty())
    return;
  Summary_Page_Stale = true;
  Show_Summary_Page();
}

void TMainForm::Show_Map_Page()
{
  // The picture is made only when the page is seen: the list's rebuild need not wait for it.
  if (!Map_Page_Stale || Main_PageControl->currentWidget() != Map_TabSheet)
    return;
  Map_Page_Stale = false;
  if (!Block_List)
  {
    Map_View->Clear(Current_File_Name.isEmpty() ? tr(SMap_Nothing_Open) : tr(SMap_Not_Read));
    return;
  }
  Map_View->Set_Map(TMF_Map_Layout(Challenge_Data, *Block_List, Xor_Key),
                    [this](std::uint32_t Block) { return List_Block_Lines->Block_Line(Block); });
  Map_View->Select_Block(Selected_Line_Block());
  if (Compared_Side)
    Show_Comparison();
}

void TMainForm::Select_Block_From_Map(int Block)
{
  // As a person selecting the block's line: the inspector fills, on the Mapping Zone page.
  List_Block_ListBox->setCurrentIndex(List_Block_Lines->index(Block + 1));
  List_Block_ListBox->scrollTo(List_Block_ListBox->currentIndex());
  Main_StatusBar->showMessage(tr(SMap_Selected).arg(List_Block_Lines->index(Block + 1).data().toString()));
}

void TMainForm::ChallengeCompare_ActionExecute()
{
  if (Current_File_Name.isEmpty() || !Block_List)
    return;
  if (Block_List->Walk_Cut_Short)
  {
    Show_Error(tr(SCompare_Incomplete).arg(Current_File_Name));
    return;
  }
  // "What did I change since the last save?": the copy the last save made is offered first.
  const std::string Last_Backup = Gbx_Last_Backup_Name(Local_Path(Current_File_Name));
  const QString Path = Dialogs->Ask_Compare_File_Name(
    this, Last_Backup.empty() ? QString() : From_Local_Path(Last_Backup), Current_Folder, Compare_Filter);
  if (Path.isEmpty())
    return;
  // Read only: a map the game compressed is expanded in memory without asking, since nothing is written.
  const TGbx_Loaded_File Other = Gbx_Load_File_Any_Body(Local_Path(Path), Xor_Key);
  if (!Other.Opened())
  {
    Show_Error(tr(SLoad_Error).arg(Other.Code));
    return;
  }
  const TTMF_Challenge_Block_Address_List Other_List = Gbx_Read_Block_Address_List(Other.Image, Xor_Key);
  if (Other_List.Walk_Cut_Short)
  {
    Show_Error(tr(SCompare_Incomplete).arg(Path));
    return;
  }
  Compared_Side = std::make_unique<TTMF_Compare_Side>(TMF_Compare_Side(Other.Image, Other_List, Xor_Key));
  Compared_Path = Path;
  FormUpdate();
  // The Map page compares as it makes its picture.
  Map_Page_Stale = true;
  if (Main_PageControl->currentWidget() == Map_TabSheet)
    Show_Map_Page();
  else
    Main_PageControl->setCurrentWidget(Map_TabSheet);
}

void TMainForm::ChallengeStopCompare_ActionExecute()
{
  Stop_Comparing();
}

void TMainForm::Show_Comparison()
{
  Comparison = std::make_shared<const TTMF_Map_Comparison>(
    TMF_Compare_Maps(*Compared_Side, TTMF_Walked_Map{Challenge_Data, *Block_List, Xor_Key}));
  Compare_Panel->Show_Comparison(Comparison, Compared_Path);
  Compare_Panel->show();
  Map_Compare_Layer->Show_Comparison(Comparison);
  Main_StatusBar->showMessage(QString::fromStdString(TMF_Comparison_Count_Line(*Comparison)));
}

void TMainForm::Select_Difference(int Difference)
{
  Map_Compare_Layer->Select_Difference(Difference);
  if (!Comparison || Difference < 0 || static_cast<std::size_t>(Difference) >= Comparison->Blocks.size())
    return;
  const TTMF_Block_Difference& Selected = Comparison->Blocks[static_cast<std::size_t>(Difference)];
  if (Selected.Has_New())
  {
    Select_Block_From_Map(static_cast<int>(Selected.New.Block));
    return;
  }
  // A removed block is in the open map no more: nothing is selected, its old cell is shown.
  List_Block_ListBox->setCurrentIndex(QModelIndex());
  Map_View->Show_Cell(Selected.Old.X, Selected.Old.Y);
  Main_StatusBar->showMessage(From_File_Bytes(TMF_Block_Difference_Line(*Comparison, Selected)));
}

void TMainForm::Stop_Comparing()
{
  if (!Compared_Side)
    return;
  Compared_Side.reset();
  Compared_Path.clear();
  Comparison.reset();
  Compare_Panel->Clear();
  Compare_Panel->hide();
  Map_Compare_Layer->Clear();
  Main_StatusBar->clearMessage();
  FormUpdate();
}

void TMainForm::Drop_Block_List()
{
  Stop_Comparing();
  Block_List.reset();
  Summary_Page->Set_Block_Count(std::nullopt);
  Checks_Stale = true;
  Map_Page_Stale = true;
  Show_Map_Page();
  Changing_List_From_Code = true;
  List_Block_Lines->Clear();
  Changing_List_From_Code = false;
  Block_Panel->hide();
}

void TMainForm::ChallengeSave_ActionExecute()
{
  if (Current_File_Name.isEmpty())
    return;
  const std::string File_Name = Local_Path(Current_File_Name);
  // Held from before the backup copy reads the file until it is replaced. An Open takes none: a map
  // may stay open for hours, and what another program did meanwhile is asked about here.
  const TGbx_Save_Lock Lock = Gbx_Lock_For_Saving(File_Name);
  if (!Lock.Held())
  {
    Show_Error(tr(SSave_Busy).arg(Current_File_Name));
    return;
  }
  // Asked with the lock held, so that the file replaced is the one the person agreed to replace.
  if (Gbx_File_Changed_Since(File_Name, Disk_Stamp) &&
      !Dialogs->Ask_Yes_No_Default_No(this, TUser_Box_Icon::Warning, tr("Confirm"), tr(SChanged_On_Disk)))
    return;
  if (Gbx_File_Exists(File_Name))
  {
    Backup_Counter = Gbx_Next_Backup_Number(Backup_Counter);
    if (!Gbx_Copy_File(File_Name, Gbx_Backup_Name(File_Name, Backup_Counter)) &&
        !Dialogs->Ask_Yes_No(this, TUser_Box_Icon::Error, tr("Error"), tr(SBackup_Error)))
      return;
  }
  const std::uint32_t Code = Gbx_Save_File(File_Name, Challenge_Data, 0, Xor_Key);
  if (Code != Gbx_Code::Ok)
  {
    Show_Error(tr(SSave_Error).arg(Code));
    return;
  }
  Disk_Stamp = Gbx_File_Stamp(File_Name);
  History->Mark_Saved();
}

QString TMainForm::Ask_Save_Path(const QString& Own_File_Refusal)
{
  const QString Path = Dialogs->Ask_Save_File_Name(this, Current_File_Name, Challenge_Filter);
  if (Path.isEmpty())
    return QString();
  const std::string File_Name = Local_Path(Path);
  if (!Own_File_Refusal.isEmpty() && File_Name == Local_Path(Current_File_Name))
  {
    Show_Error(Own_File_Refusal);
    return QString();
  }
  if (Gbx_File_Exists(File_Name) &&
      !Dialogs->Ask_Yes_No(this, TUser_Box_Icon::Question, tr("Confirm"), tr(SOverwrite).arg(Shown_Path(Path))))
    return QString();
  return Path;
}

void TMainForm::ChallengeSaveAs_ActionExecute()
{
  if (Current_File_Name.isEmpty())
    return;
  const QString Path = Ask_Save_Path();
  if (Path.isEmpty() || !Save_Image_As(Path, Challenge_Data))
    return;
  History->Mark_Saved();
  FormUpdate();
}

bool TMainForm::Save_Image_As(const QString& Path, const TFlexible_Byte_Array& Image)
{
  const std::string File_Name = Local_Path(Path);
  const TGbx_Save_Lock Lock = Gbx_Lock_For_Saving(File_Name);
  if (!Lock.Held())
  {
    Show_Error(tr(SSave_Busy).arg(Path));
    return false;
  }
  const std::uint32_t Code = Gbx_Save_File(File_Name, Image, 0, Xor_Key);
  if (Code != Gbx_Code::Ok)
  {
    Show_Error(tr(SSave_Error).arg(Code));
    return false;
  }
  Disk_Stamp = Gbx_File_Stamp(File_Name);
  Current_File_Name = Path;
  Current_Folder = Folder_Part(Path);
  return true;
}

void TMainForm::ChallengeSaveAsCopy_ActionExecute()
{
  if (Current_File_Name.isEmpty())
    return;
  // Saved over its own file, the original would be gone and the copy would stand in its place.
  const QString Path = Ask_Save_Path(tr(SCopy_Needs_Own_File));
  if (Path.isEmpty())
    return;
  // The copy is made and saved before the open challenge takes it: a refusal or a failed save
  // changes nothing in memory.
  TFlexible_Byte_Array Copy = Challenge_Data;
  TTMF_Identity_Request Request;
  Request.Uid = TMF_Random_Uid();
  const TTMF_Identity_Outcome Outcome = TMF_Set_Identity(Copy, Request, Xor_Key);
  if (!Outcome.Done())
  {
    Show_Error(Map_Info_Refusal_Text(Outcome));
    return;
  }
  if (!Save_Image_As(Path, Copy))
    return;
  const QString Uid = QString::fromLatin1(Request.Uid->data(), static_cast<qsizetype>(Request.Uid->size()));
  (void)Edit_Image(
    [this, &Copy, &Uid] {
      Challenge_Data = std::move(Copy);
      return std::optional<QString>(tr("new UID %1").arg(Uid));
    },
    TTMF_Edited_Blocks::Every_Block_Moved());
  History->Mark_Saved();
  Refresh_Summary_Page();
  FormUpdate();
  Main_StatusBar->showMessage(tr(SSaved_As_Copy).arg(Uid));
}

QString TMainForm::Dropped_Challenge(const QMimeData* Data)
{
  if (!Data || !Data->hasUrls() || Data->urls().size() != 1 || !Data->urls().front().isLocalFile())
    return QString();
  // Its bytes as the URL carries them, so that a name that is no UTF-8 opens too.
  const QString Path = From_Local_Url(Data->urls().front());
  // The dialog's filter, as the desktop's file type: only challenges are taken.
  return Path.endsWith(QStringLiteral(".Challenge.Gbx"), Qt::CaseInsensitive) ? Path : QString();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* Event)
{
  if (!Dropped_Challenge(Event->mimeData()).isEmpty())
    Event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* Event)
{
  const QString Path = Dropped_Challenge(Event->mimeData());
  if (Path.isEmpty())
    return;
  Event->acceptProposedAction();
  Run_Command([this, Path] { Open_Challenge(Path); });
}

void TMainForm::Exit_ActionExecute()
{
  close();
}

void TMainForm::Help_AboutExecute()
{
  Dialogs->Show_Modal(AboutBox);
}

void TMainForm::List_Block_BitBtnClick()
{
  Show_Block_List(std::make_shared<const TTMF_Challenge_Block_Address_List>(
    Gbx_Read_Block_Address_List(Challenge_Data, Xor_Key)));
}

void TMainForm::Show_Block_List(std::shared_ptr<const TTMF_Challenge_Block_Address_List> Walked)
{
  Block_List = std::move(Walked);
  // A rename can change the length of the packed run's instruction: the offsets shown follow at once.
  Size_Delta = Gbx_Packed_Size_Delta(Challenge_Data, Xor_Key);
  // A walk cut short lists the blocks it found; the last line says more are missing, and selecting
  // it selects nothing since it stands past the last block's line.
  if (Block_List->Walk_Cut_Short)
    Main_StatusBar->showMessage(tr(SList_Incomplete));
  else if (Main_StatusBar->currentMessage() == tr(SList_Incomplete))
    Main_StatusBar->clearMessage();
  Changing_List_From_Code = true;
  List_Block_Lines->Show(Block_List, Size_Delta, Xor_Key, tr(SList_Incomplete));
  List_Block_ListBox->selectionModel()->clear();
  Changing_List_From_Code = false;
  Summary_Page->Set_Block_Count(Block_List->Block_Count());
  Map_Page_Stale = true;
  Show_Map_Page();
  Checks_Stale = true;
  Show_Summary_Page();
  Show_Selection();
}

void TMainForm::Select_List_Line_From_Code(int Line)
{
  Changing_List_From_Code = true;
  const QModelIndex Index = List_Block_Lines->index(Line);
  List_Block_ListBox->selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect);
  List_Block_ListBox->scrollTo(Index);
  Changing_List_From_Code = false;
}

void TMainForm::List_Block_ListBoxDblClick()
{
  const int Line_Block = Selected_Line_Block();
  if (Line_Block < 0)
    return;
  Selected_Block = Line_Block;
  const auto Block = static_cast<std::uint32_t>(Selected_Block);
  if (!TMF_Block_Record_Fits(Challenge_Data, *Block_List, Block, Xor_Key))
  {
    Block_Panel->hide();
    return;
  }
  Block_Name_ComboBox->clear();
  Block_Name_ComboBox->setEditText(QString());
  const TGbx_Indexed_String Name = TMF_Read_Block_Name(Challenge_Data, *Block_List, Block, Xor_Key);
  if (Name.Index != 0)
  {
    QStringList Offered;
    for (const std::uint32_t Entry : TMF_Offered_Name_Entries(*Block_List, Block))
      Offered.append(From_File_Bytes(Block_List->String_Table[Entry]));
    Block_Name_ComboBox->addItems(Offered);
    Block_Name_ComboBox->setEditText(From_File_Bytes(TMF_Shown_Name(*Block_List, Name)));
    Block_Name_ComboBox->setEnabled(true);
    Block_Name_Unlock_SpeedButton->hide();
  }
  else
  {
    Block_Name_ComboBox->setEditText(From_File_Bytes(Name.Text));
    const TTMF_Name_List Names =
      TMF_Read_Name_List(TMF_Editor_Name_List_Folders(), Block_List->Environment);
    if (!Names.Opened)
    {
      // The panel would still show the block shown before under the new block's name; hidden, it
      // cannot save one block's bytes into another.
      Block_Panel->hide();
      Show_Error(tr(SName_List_Error).arg(Names.Path, Names.Reason));
      return;
    }
    Block_Name_ComboBox->addItems(Names.Names);
    Block_Name_ComboBox->setEditText(From_File_Bytes(Name.Text));
    Block_Name_ComboBox->setEnabled(false);
    Block_Name_Unlock_SpeedButton->show();
    Block_Name_Unlock_SpeedButton->Set_Allow_All_Up(true);
    Block_Name_Unlock_SpeedButton->Set_Down(false);
    Block_Name_Unlock_SpeedButton->Set_Tag(0);
  }
  const TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Challenge_Data, *Block_List, Block, Xor_Key);
  TSpin_Edit* const Edits[] = {Block_Rotation_SpinEdit, Block_X_SpinEdit,  Block_Z_SpinEdit,  Block_Y_SpinEdit,
                               Block_V1_SpinEdit,       Block_V2_SpinEdit, Block_V3_SpinEdit, Block_V4_SpinEdit};
  for (std::size_t Byte = 0; Byte < Bytes.size(); ++Byte)
    Edits[Byte]->Set_Value(Bytes[Byte]);
  Block_Panel->show();
}

void TMainForm::Block_Name_Unlock_SpeedButtonClick()
{
  if (Block_Name_Unlock_SpeedButton->Tag() != 0)
    return;
  if (Dialogs->Ask_Ok_Cancel(this, TUser_Box_Icon::Warning, tr("Warning"), tr(SMain_Description_Warning)))
  {
    Block_Name_ComboBox->setEnabled(true);
    Block_Name_Unlock_SpeedButton->Set_Allow_All_Up(false);
    Block_Name_Unlock_SpeedButton->Set_Tag(1);
  }
  else
    Block_Name_Unlock_SpeedButton->Set_Down(false);
}

void TMainForm::Block_Save_BitBtnClick()
{
  // Only a block the panel shows may be saved: a hidden panel may hold another block's values.
  if (!Block_List || Block_Panel->isHidden() || Selected_Block < 0 ||
      static_cast<std::uint32_t>(Selected_Block) >= Block_List->Block_Count())
    return;
  TTMF_Block_Save_Request Request;
  Request.Block = static_cast<std::uint32_t>(Selected_Block);
  Request.Name = To_File_Bytes(Block_Name_ComboBox->currentText());
  // Clamped as losing the focus clamps them, also when the save came without a focus change.
  Request.Bytes = {
    static_cast<std::uint8_t>(Value_In_Range(Block_Rotation_SpinEdit)),
    static_cast<std::uint8_t>(Value_In_Range(Block_X_SpinEdit)),
    static_cast<std::uint8_t>(Value_In_Range(Block_Z_SpinEdit)),
    static_cast<std::uint8_t>(Value_In_Range(Block_Y_SpinEdit)),
    static_cast<std::uint8_t>(Value_In_Range(Block_V1_SpinEdit)),
    static_cast<std::uint8_t>(Value_In_Range(Block_V2_SpinEdit)),
    static_cast<std::uint8_t>(Value_In_Range(Block_V3_SpinEdit)),
    static_cast<std::uint8_t>(Value_In_Range(Block_V4_SpinEdit)),
  };
  // No entry of the typed name: the block keeps its index word and its eight bytes are still written.
  Request.Write_Bytes_Without_Entry = true;
  // Told once the save is done whether it wrote the name too.
  TTMF_Edited_Blocks Edited = TTMF_Edited_Blocks::Only(Request.Block);
  const bool Saved = Edit_Image(
    [this, &Request, &Edited]() -> std::optional<QString> {
      const TTMF_Block_Save_Outcome Outcome = TMF_Save_Block(Challenge_Data, *Block_List, Request, Xor_Key);
      Edited.Bytes_Only = Outcome.Kept() && Outcome.Wrote_Bytes_Only();
      if (!Outcome.Kept())
      {
        // Nothing changed: the panel keeps what was typed, so that it can be corrected.
        Main_StatusBar->showMessage(Save_Refusal_Text(Outcome, Block_Name_ComboBox->currentText()));
        return std::nullopt;
      }
      if (Outcome.Name_Change == TTMF_Name_Change::No_Such_Entry)
        Main_StatusBar->showMessage(tr(SName_Not_Found).arg(Block_Name_ComboBox->currentText()));
      return Save_Step_Text(Outcome, Request);
    },
    Edited);
  if (!Saved)
    return;
  Select_List_Line_From_Code(Selected_Block + 1);
  List_Block_ListBox->setFocus();
}

void TMainForm::Rotate_Minus90_BitBtnClick()
{
  // With no list read from this image there are no offsets to act on.
  if (!Block_List)
    return;
  const auto Zone_Size = static_cast<std::uint8_t>(Value_In_Range(Zone_Size_SpinEdit));
  (void)Edit_Image(
    [this, Zone_Size] {
      TMF_Turn_Map(Challenge_Data, *Block_List, Zone_Size, 1, Xor_Key);
      return std::optional<QString>(tr("-90 turn"));
    },
    TTMF_Edited_Blocks::Turned(Zone_Size, 1));
}

void TMainForm::Rotate_Plus90_BitBtnClick()
{
  if (!Block_List)
    return;
  (void)Edit_Image(
    [this] {
      TMF_Turn_Map(Challenge_Data, *Block_List, TMF_Plus90_Zone_Size, -1, Xor_Key);
      return std::optional<QString>(tr("+90 turn"));
    },
    TTMF_Edited_Blocks::Turned(TMF_Plus90_Zone_Size, -1));
}

void TMainForm::Edit_Map_Info(bool Focus_Medals)
{
  if (Current_File_Name.isEmpty())
    return;
  TMap_Info_Dialog Dialog(TMF_Read_Challenge_Header(Challenge_Data, Xor_Key), this);
  if (Focus_Medals)
    Dialog.Focus_Medals();
  Dialogs->Show_Modal(&Dialog);
  if (Dialog.result() != QDialog::Accepted)
    return;
  const TTMF_Identity_Request Request = Dialog.Request();
  if (Request.Empty())
    return;
  const bool Changed = Edit_Image(
    [this, &Request]() -> std::optional<QString> {
      const TTMF_Identity_Outcome Outcome = TMF_Set_Identity(Challenge_Data, Request, Xor_Key);
      if (!Outcome.Done())
      {
        Main_StatusBar->showMessage(Map_Info_Refusal_Text(Outcome));
        return std::nullopt;
      }
      if (Request.Name && Request.Medals)
        return tr("change of the name and the medal times");
      return Request.Name ? tr("change of the name") : tr("change of the medal times");
    },
    TTMF_Edited_Blocks::Every_Block_Moved());
  if (Changed)
    Refresh_Summary_Page();
}

bool TMainForm::Edit_Image(const std::function<std::optional<QString>()>& Edit, const TTMF_Edited_Blocks& Edited)
{
  TFlexible_Byte_Array Before = History->Copy_Of_Image();
  const std::optional<QString> Step_Text = Edit();
  if (!Step_Text)
    return false;
  History->Record(*Step_Text, std::move(Before));
  // The edit may have moved every offset after it: the list is read again, unless only the bytes a
  // walk steps over unread were written.
  std::shared_ptr<const TTMF_Challenge_Block_Address_List> Walked =
    Edited.Bytes_Only && Block_List ? Block_List
                                    : std::make_shared<const TTMF_Challenge_Block_Address_List>(
                                        Gbx_Read_Block_Address_List(Challenge_Data, Xor_Key));
  if (!List_Block_Lines->Keeps_Rows(*Walked, Gbx_Packed_Size_Delta(Challenge_Data, Xor_Key)))
  {
    Show_Block_List(std::move(Walked));
    return true;
  }
  // Nothing moved: the rows, the selection and the scroll position stay, and only the lines and
  // the map's cells of the edited blocks are made again.
  Block_List = std::move(Walked);
  List_Block_Lines->Show_Edited(Block_List, Edited);
  if (!Map_Page_Stale && Main_PageControl->currentWidget() == Map_TabSheet)
  {
    Map_View->Change_Map(
      [this, &Edited](TTMF_Map_Layout& Layout) {
        TMF_Update_Map_Layout(Layout, Challenge_Data, *Block_List, Edited, Xor_Key);
      },
      Edited.Every_Block ? std::vector<std::uint32_t>() : Edited.Blocks);
    // The differences shown follow the edited map, as they do when the page is shown anew.
    if (Compared_Side)
      Show_Comparison();
  }
  else
    Map_Page_Stale = true;
  // The checks read the blocks' bytes too.
  Checks_Stale = true;
  Show_Summary_Page();
  return true;
}
