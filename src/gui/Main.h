#pragma once

#include "challenge/TMF_Block_Edit.h"
#include "challenge/Gbx_Challenge_Structure.h"
#include "challenge/TMF_Block_Group_Edit.h"
#include "gbx/Gbx_File_Stamp.h"
#include "gui/User_Dialogs.h"
#include "image/Base_Structure.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class TSpeed_Button;
class TSpin_Edit;
class TBlock_Lines_Model;
class TSummary_Page;
class TMap_View;
class TEdit_History;
class TCompare_Panel;
class TMap_Compare_Layer;
class TTMF_Compare_Side;
class TTMF_Map_Comparison;

// The title of the application: the caption of the box that shows a failure no command handled.
inline const QString Application_Title = QStringLiteral("Korvane Light");

// The number of the backup copy last made by Save; one counter for the whole run, shared by every
// file opened in it. FormCreate sets it to 0.
extern std::uint32_t Backup_Counter;

// The editor's one main window. It owns all of the program's state: the scramble byte, the start folder,
// the open challenge's name, its expanded image, its block address list, the offset correction of the
// listed positions and the block shown in the inspector. Every command runs through one entry wrapper
// that shows a failure the command did not handle in an error box and lets the program carry on.
//
// Commands are named QActions (ChallengeOpen_Action...) holding caption, hints, shortcut and picture;
// they are never placed in a widget. Each menu item and tool button has its own QAction made from its
// command (ChallengeOpen_Item, ChallengeOpen_ToolButton's action) that triggers the command, so
// FormUpdate can switch the controls on and off while the commands stay enabled, and a shortcut, which
// only the menu item carries, acts only while its item is enabled.
class TMainForm : public QMainWindow
{
  Q_OBJECT

public:
  explicit TMainForm(std::unique_ptr<TUser_Dialogs> Dialogs = Make_Qt_User_Dialogs(), QWidget* Parent = nullptr);
  ~TMainForm() override;

  // Opens a challenge named on the command line, as Open does once its dialog returned the name.
  void Open_Named_File(const QString& Path);

private:
  friend class TMainForm_Probe;

  void Build_Commands();
  void Build_Menu();
  void Build_Edit_Menu();
  // The Edit menu's items and the title's mark follow the history.
  void Show_History_State();
  // After an undo or a redo has replaced the image.
  void After_History_Step();
  void Build_Client_Area();
  void Build_Block_Panel(QWidget* Page);
  void Build_Zone_Controls();
  // Runs one command handler, catching whatever it throws; nothing ever unwinds into Qt's event loop.
  void Run_Command(void (TMainForm::*Handler)()) noexcept;
  void Run_Command(const std::function<void()>& Handler) noexcept;
  void Connect_Command(QAction* Command, void (TMainForm::*Handler)());

  void FormCreate();
  void FormUpdate();

  void ChallengeNew_ActionExecute();
  void ChallengeOpen_ActionExecute();
  void ChallengeReload_ActionExecute();
  void ChallengeSave_ActionExecute();
  void ChallengeSaveAs_ActionExecute();
  // The name Save As and Save As Copy write to, asked in the save dialog, with the question before a
  // file is replaced; empty when cancelled. With a refusal text, the challenge's own file is refused
  // with it.
  [[nodiscard]] QString Ask_Save_Path(const QString& Own_File_Refusal = QString());
  // Writes Image to Path under its save lock, which then is the open challenge's file; false after the
  // error was shown.
  [[nodiscard]] bool Save_Image_As(const QString& Path, const TFlexible_Byte_Array& Image);
  // Saves the challenge under a new file name with a fresh UID, which the open challenge then has:
  // the game and servers tell the copy apart from the original.
  void ChallengeSaveAsCopy_ActionExecute();
  void Exit_ActionExecute();

  // The one local challenge file a drag carries, or nothing.
  [[nodiscard]] static QString Dropped_Challenge(const QMimeData* Data);
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void Help_AboutExecute();
  void ChallengeCompare_ActionExecute();
  void ChallengeStopCompare_ActionExecute();

  void List_Block_BitBtnClick();
  void List_Block_ListBoxDblClick();
  void Block_Name_Unlock_SpeedButtonClick();
  void Block_Save_BitBtnClick();
  void Rotate_Minus90_BitBtnClick();
  void Rotate_Plus90_BitBtnClick();
  // The Summary page's "Edit..." buttons: the map's name and medals dialog, its change one step.
  void Edit_Map_Info(bool Focus_Medals);

  enum class TLoad_Kind
  {
    Open,
    Reload
  };
  void Open_Challenge(const QString& Path);
  // Loads the file into the window as the open challenge (Open and Reload); when it does not load,
  // the error is shown and the challenge open before stays. A map compressed as the game saves it is
  // opened expanded when the user says Yes, and reloaded expanded without asking again.
  void Load_Challenge(const QString& Path, TLoad_Kind Kind);
  // Keeps a freshly loaded image as the open challenge read from Path: its name and folder,
  // Size_Delta, and the block list when "Read Challenge" is on.
  void Take_Loaded_Image(const QString& Path, TFlexible_Byte_Array&& Image, bool Expanded);
  // One change of the image, one step of the history: Edit changes Challenge_Data and returns the
  // step's name, or nothing when it changed nothing and wants no step. The block list is then read
  // again (not when Edited says only the bytes a walk steps over were written); when it finds every
  // block where it was, the list's lines and the map update only the Edited blocks, else both are
  // shown anew. Edited is read once Edit has run, so Edit may fill it in. False when Edit returned
  // nothing.
  [[nodiscard]] bool Edit_Image(const std::function<std::optional<QString>()>& Edit, const TTMF_Edited_Blocks& Edited);
  // Shows Walked, the list of Challenge_Data, in the list, the Summary and the Map pages.
  void Show_Block_List(std::shared_ptr<const TTMF_Challenge_Block_Address_List> Walked);
  void Drop_Block_List();
  // The block of the list's current line, -1 for none.
  [[nodiscard]] int Selected_Line_Block() const;
  // Shows the loaded challenge's header on the Summary page when the page is shown and another was
  // loaded since.
  void Show_Summary_Page();
  // Shows the header again after a change of it (an edit, an undo, a redo).
  void Refresh_Summary_Page();
  // Brings the Map page's picture up to date when it is shown and something changed.
  void Show_Map_Page();
  void Select_Block_From_Map(int Block);
  // The Challenge menu's comparison commands and the Map page's panel and layer that show it.
  void Build_Compare_Commands();
  void Build_Compare_View();
  // Compares the map last picked with the open one again and shows the outcome on the Map page.
  void Show_Comparison();
  // A line of the comparison's panel was selected: its block is selected (a removed one's old cell
  // is shown instead).
  void Select_Difference(int Difference);
  void Stop_Comparing();
  // Logs where the name list of the challenge's environment is found.
  void Log_Name_List() const;
  void Show_Error(const QString& Text);
  void Select_List_Line_From_Code(int Line);

  // The group of blocks: the lines selected in the block list, marked on the Map page, and the
  // Edit menu's commands over it (Main_Block_Group.cpp).
  void Build_Group_Menu();
  void Build_Group_Controls(QWidget* Page);
  // The selected blocks, in list order.
  [[nodiscard]] std::vector<std::uint32_t> Selected_Blocks() const;
  // Selects the lines of Blocks (list order), instead of the selection or, with Add, besides it.
  void Select_Blocks(const std::vector<std::uint32_t>& Blocks, bool Add);
  // Takes Blocks out of the selection when all are in it, else adds them.
  void Toggle_Blocks(const std::vector<std::uint32_t>& Blocks);
  // The map's marks, the inspector (one block) or the count (several) and the Edit items follow
  // the selection.
  void Show_Selection();
  // Makes Edit on the selected blocks as one step of the history, then selects what it names.
  void Edit_Block_Group(const TTMF_Group_Edit& Edit);
  void EditSelectAll_ItemClick();
  void EditSelectType_ItemClick();
  void EditMoveSelection_ItemClick();
  void EditTurnMinus90_ItemClick();
  void EditTurnPlus90_ItemClick();
  void EditDuplicate_ItemClick();
  void EditDelete_ItemClick();

  std::unique_ptr<TUser_Dialogs> Dialogs;

  std::uint8_t Xor_Key = 0;
  QString Current_Folder;
  QString Current_File_Name;
  TFlexible_Byte_Array Challenge_Data;
  // Shared with the block list's lines, which read the image with it.
  std::shared_ptr<const TTMF_Challenge_Block_Address_List> Block_List;
  std::int32_t Size_Delta = 0;
  std::int32_t Selected_Block = 0;
  // The open challenge was read from a compressed body, expanded at the user's word.
  bool Opened_Expanded = false;
  // The file as it was read or last saved, to tell whether another program changed it since.
  TGbx_File_Stamp Disk_Stamp;

  // Set while code changes the list's lines or selection, so that only the user's changes select a block.
  bool Changing_List_From_Code = false;

  QAction* ChallengeNew_Action = nullptr;
  QAction* ChallengeOpen_Action = nullptr;
  QAction* ChallengeReload_Action = nullptr;
  QAction* ChallengeSave_Action = nullptr;
  QAction* ChallengeSaveAs_Action = nullptr;
  QAction* ChallengeSaveAsCopy_Action = nullptr;
  QAction* Exit_Action = nullptr;
  QAction* Help_About = nullptr;

  QMenuBar* Main_Menu = nullptr;
  QMenu* Challenge_Menu = nullptr;
  QMenu* Help1 = nullptr;
  QMenu* Edit_Menu = nullptr;
  QAction* EditUndo_Item = nullptr;
  QAction* EditRedo_Item = nullptr;
  TEdit_History* History = nullptr;
  QAction* EditSelectAll_Item = nullptr;
  QAction* EditSelectType_Item = nullptr;
  QAction* EditMoveSelection_Item = nullptr;
  QAction* EditTurnMinus90_Item = nullptr;
  QAction* EditTurnPlus90_Item = nullptr;
  QAction* EditDuplicate_Item = nullptr;
  QAction* EditDelete_Item = nullptr;
  // In the inspector's place while several blocks are selected: how many.
  QLabel* Block_Selection_Label = nullptr;
  QAction* ChallengeNew_Item = nullptr;
  QAction* ChallengeOpen_Item = nullptr;
  QAction* ChallengeReload_Item = nullptr;
  QAction* ChallengeSave_Item = nullptr;
  QAction* ChallengeSaveAs_Item = nullptr;
  QAction* ChallengeSaveAsCopy_Item = nullptr;
  QAction* ChallengeRead_Item = nullptr;
  QAction* Exit_Item = nullptr;
  QAction* HelpAboutItem = nullptr;

  QToolBar* Main_ToolBar = nullptr;
  QToolButton* ChallengeNew_ToolButton = nullptr;
  QToolButton* ChallengeOpen_ToolButton = nullptr;
  QToolButton* ChallengeReload_ToolButton = nullptr;
  QToolButton* ChallengeSave_ToolButton = nullptr;

  QTabWidget* Main_PageControl = nullptr;
  QWidget* Summary_TabSheet = nullptr;
  TSummary_Page* Summary_Page = nullptr;
  // A challenge was loaded since the Summary page last showed one.
  bool Summary_Page_Stale = false;
  // The image or its list changed since the Summary page's checks were made.
  bool Checks_Stale = true;
  QWidget* Map_TabSheet = nullptr;
  TMap_View* Map_View = nullptr;
  // The image or its list changed since the Map page's picture was made.
  bool Map_Page_Stale = true;
  QWidget* Mapping_TabSheet = nullptr;
  QListView* List_Block_ListBox = nullptr;
  TBlock_Lines_Model* List_Block_Lines = nullptr;

  QFrame* Block_Panel = nullptr;
  QComboBox* Block_Name_ComboBox = nullptr;
  TSpeed_Button* Block_Name_Unlock_SpeedButton = nullptr;
  TSpin_Edit* Block_Rotation_SpinEdit = nullptr;
  TSpin_Edit* Block_X_SpinEdit = nullptr;
  TSpin_Edit* Block_Z_SpinEdit = nullptr;
  TSpin_Edit* Block_Y_SpinEdit = nullptr;
  TSpin_Edit* Block_V1_SpinEdit = nullptr;
  TSpin_Edit* Block_V2_SpinEdit = nullptr;
  TSpin_Edit* Block_V3_SpinEdit = nullptr;
  TSpin_Edit* Block_V4_SpinEdit = nullptr;
  QPushButton* Block_Save_BitBtn = nullptr;

  QWidget* Zone_Controls = nullptr;
  TSpin_Edit* Zone_Size_SpinEdit = nullptr;
  QPushButton* Rotate_Minus90_BitBtn = nullptr;
  QPushButton* Rotate_Plus90_BitBtn = nullptr;

  QStatusBar* Main_StatusBar = nullptr;

  // While comparing: the map picked by Compare With (the old one), its file, and its comparison with
  // the open map, made again whenever the Map page is shown after the open map changed.
  std::unique_ptr<TTMF_Compare_Side> Compared_Side;
  QString Compared_Path;
  std::shared_ptr<const TTMF_Map_Comparison> Comparison;
  QAction* ChallengeCompare_Action = nullptr;
  QAction* ChallengeStopCompare_Action = nullptr;
  QAction* ChallengeCompare_Item = nullptr;
  QAction* ChallengeStopCompare_Item = nullptr;
  TCompare_Panel* Compare_Panel = nullptr;
  TMap_Compare_Layer* Map_Compare_Layer = nullptr;
};

// The main window of the run, created by the program entry.
extern TMainForm* MainForm;
