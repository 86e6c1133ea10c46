/*
 * Lets a person select several blocks, in the list or on the map, and move, turn, copy or delete
 * them as one group. The list view's selection model holds the selection; list clicks, map signals
 * and menu commands change it, and Show_Selection passes the result to the map, the menu items and
 * the side panel. Commands that edit build a TTMF_Group_Edit for Edit_Block_Group, which runs it
 * through Edit_Image and then selects the blocks the outcome names. Blocks count from 0 but their
 * list lines from 1, so crossing over adds or takes off one.
 */
#include "gui/Main.h"

#include "challenge/TMF_Block_Lines.h"
#include "challenge/TMF_Block_Group_Edit.h"
#include "challenge/TMF_Block_Record.h"
#include "gui/Anchored_Area.h"
#include "qt_shared/Block_Group_Text.h"
#include "gui/Block_Lines_Model.h"
#include "gui/Map_View.h"

#include <QAction>
#include <QFrame>
#include <QItemSelection>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStatusBar>

#include <algorithm>

namespace
{
// The macro only marks the text for the translation tools; tr() looks it up at the time of use, so
// the context named here has to stay TMainForm.
const char* const SNo_Blocks_Selected = QT_TRANSLATE_NOOP("TMainForm", "No blocks are selected");
const char* const SBlocks_Selected = QT_TRANSLATE_NOOP("TMainForm", "%1 blocks selected");

// A line of the core's words as the status bar shows it: a sentence.
QString Sentence(const std::string& Text)
{
  QString Shown = QString::fromStdString(Text);
  // An empty string has no first character to write to.
  if (!Shown.isEmpty())
    Shown[0] = Shown[0].toUpper();
  return Shown;
}
}

// Has to run before Show_Selection does, as that uses these items without a null check.
void TMainForm::Build_Group_Menu()
{
  Edit_Menu->addSeparator();
  const auto Add_Item = [this](const char* Name, const QString& Caption, const QString& Tip, QKeySequence Shortcut,
                               void (TMainForm::*Handler)()) {
    QAction* Item = Edit_Menu->addAction(Caption);
    Item->setObjectName(QString::fromLatin1(Name));
    Item->setStatusTip(Tip);
    // The items given {} as their sequence get no shortcut.
    if (!Shortcut.isEmpty())
      Item->setShortcut(Shortcut);
    // Handler is captured by value because Add_Item has long returned when the item is triggered.
    // Going through Run_Command gives the menu the same path as the map's signals.
    connect(Item, &QAction::triggered, this, [this, Handler] { Run_Command(Handler); });
    return Item;
  };
  EditSelectAll_Item = Add_Item("EditSelectAll_Item", tr("Select &All"), tr("Select every block of the list"),
                                QKeySequence(Qt::CTRL | Qt::Key_A), &TMainForm::EditSelectAll_ItemClick);
  EditSelectType_Item =
    Add_Item("EditSelectType_Item", tr("Select Blocks of This &Type"),
             tr("Select every block with the selected block's name"), {}, &TMainForm::EditSelectType_ItemClick);
  Edit_Menu->addSeparator();
  EditMoveSelection_Item =
    Add_Item("EditMoveSelection_Item", tr("&Move Selection..."), tr("Move the selected blocks by a step"), {},
             &TMainForm::EditMoveSelection_ItemClick);
  EditTurnMinus90_Item =
    Add_Item("EditTurnMinus90_Item", tr("Turn Selection -90"),
             tr("Turn the selected blocks -90 degrees within their bounding box"), {},
             &TMainForm::EditTurnMinus90_ItemClick);
  EditTurnPlus90_Item =
    Add_Item("EditTurnPlus90_Item", tr("Turn Selection +90"),
             tr("Turn the selected blocks +90 degrees within their bounding box"), {},
             &TMainForm::EditTurnPlus90_ItemClick);
  EditDuplicate_Item =
    Add_Item("EditDuplicate_Item", tr("&Duplicate"), tr("Copy the selected blocks after the last block, by a step"),
             QKeySequence(Qt::CTRL | Qt::Key_D), &TMainForm::EditDuplicate_ItemClick);
  EditDelete_Item = Add_Item("EditDelete_Item", tr("De&lete"), tr("Delete the selected blocks"),
                             QKeySequence(QKeySequence::Delete), &TMainForm::EditDelete_ItemClick);
  // Until a block list is shown there is nothing to select; Show_Selection switches them on.
  for (QAction* Item : {EditSelectAll_Item, EditSelectType_Item, EditMoveSelection_Item, EditTurnMinus90_Item,
                        EditTurnPlus90_Item, EditDuplicate_Item, EditDelete_Item})
    Item->setEnabled(false);
}

void TMainForm::Build_Group_Controls(QWidget* Page)
{
  Block_Selection_Label = new QLabel;
  Block_Selection_Label->setObjectName(QStringLiteral("Block_Selection_Label"));
  Block_Selection_Label->setAlignment(Qt::AlignCenter);
  Block_Selection_Label->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  // The cast is unchecked, so Page has to be a TAnchored_Area.
  static_cast<TAnchored_Area*>(Page)->Place(Block_Selection_Label, QRect(3, 343, 339, 187),
                                             Anchor_Left | Anchor_Right | Anchor_Bottom);
  // Show_Selection reads this hidden state as "several blocks were not selected before", so the
  // label has to start hidden.
  Block_Selection_Label->hide();

  List_Block_ListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A view gets a new selection model when its model is set, so the list's model has to be in
  // place before this and stay there, or the signal would come from an object no longer used.
  connect(List_Block_ListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { Show_Selection(); });
  // The inner lambda holds Blocks by reference, so Run_Command has to call it before it returns.
  connect(Map_View, &TMap_View::Cells_Selected, this, [this](const std::vector<std::uint32_t>& Blocks, bool Add) {
    Run_Command([this, &Blocks, Add] { Select_Blocks(Blocks, Add); });
  });
  connect(Map_View, &TMap_View::Cell_Toggled, this, [this](const std::vector<std::uint32_t>& Blocks) {
    Run_Command([this, &Blocks] { Toggle_Blocks(Blocks); });
  });
  connect(Map_View, &TMap_View::Move_Requested, this, [this](int X, int Z, int Y) {
    Run_Command([this, X, Z, Y] {
      TTMF_Group_Edit Edit;
      // Only the step is set, in the order X, Z, Y; the kind stays the struct's default, as in
      // EditMoveSelection_ItemClick.
      Edit.Step = {X, Z, Y};
      Edit_Block_Group(Edit);
    });
  });
}

std::vector<std::uint32_t> TMainForm::Selected_Blocks() const
{
  std::vector<std::uint32_t> Blocks;
  if (!Block_List)
    return Blocks;
  // Line 0 is the count line, and a line past the last block says the walk was cut short.
  const int Last_Line = static_cast<int>(Block_List->Block_Count());
  for (const QItemSelectionRange& Range : List_Block_ListBox->selectionModel()->selection())
    for (int Line = std::max(Range.top(), 1); Line <= std::min(Range.bottom(), Last_Line); ++Line)
      Blocks.push_back(static_cast<std::uint32_t>(Line - 1));
  // The model promises no order for its ranges, while std::includes in Toggle_Blocks needs an
  // ascending list.
  return TMF_Sorted_Selection(std::move(Blocks));
}

namespace
{
// The lines of Blocks (list order) as ranges of consecutive lines.
QItemSelection Lines_Of(const QAbstractItemModel& Model, const std::vector<std::uint32_t>& Blocks)
{
  QItemSelection Lines;
  for (std::size_t Start = 0; Start < Blocks.size();)
  {
    std::size_t End = Start + 1;
    while (End < Blocks.size() && Blocks[End] == Blocks[End - 1] + 1)
      ++End;
    Lines.select(Model.index(static_cast<int>(Blocks[Start]) + 1, 0), Model.index(static_cast<int>(Blocks[End - 1]) + 1, 0));
    Start = End;
  }
  return Lines;
}
}

// With Add the blocks join those already selected; without it they replace them, and an empty list
// then clears the selection.
void TMainForm::Select_Blocks(const std::vector<std::uint32_t>& Blocks, bool Add)
{
  if (!Block_List)
    return;
  // Numbers past the end of the list are dropped, since they have no block line to select.
  std::vector<std::uint32_t> Listed;
  for (const std::uint32_t Block : Blocks)
    if (Block < Block_List->Block_Count())
      Listed.push_back(Block);
  Listed = TMF_Sorted_Selection(std::move(Listed));
  QItemSelectionModel* Selection = List_Block_ListBox->selectionModel();
  Changing_List_From_Code = true;
  Selection->select(Lines_Of(*List_Block_Lines, Listed),
                    Add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
  if (!Listed.empty())
  {
    const QModelIndex First = List_Block_Lines->index(static_cast<int>(Listed.front()) + 1);
    // NoUpdate moves the current line alone; a selecting flag here would change the group just
    // selected.
    Selection->setCurrentIndex(First, QItemSelectionModel::NoUpdate);
    List_Block_ListBox->scrollTo(First);
  }
  Changing_List_From_Code = false;
  // The selectionChanged signal runs this too, but before the current line has moved, and not at
  // all when the same blocks are selected again, as after a move.
  Show_Selection();
}

// Takes the blocks out if all of them are selected, otherwise adds the missing ones. With 1, 2, 5
// selected, toggling 2, 5 leaves 1, while toggling 2, 3 gives 1, 2, 3, 5. Blocks has to be
// ascending for std::includes.
void TMainForm::Toggle_Blocks(const std::vector<std::uint32_t>& Blocks)
{
  if (!Block_List || Blocks.empty())
    return;
  const std::vector<std::uint32_t> Selected = Selected_Blocks();
  const bool All_In = std::includes(Selected.begin(), Selected.end(), Blocks.begin(), Blocks.end());
  if (!All_In)
  {
    Select_Blocks(Blocks, true);
    return;
  }
  Changing_List_From_Code = true;
  List_Block_ListBox->selectionModel()->select(Lines_Of(*List_Block_Lines, Blocks), QItemSelectionModel::Deselect);
  Changing_List_From_Code = false;
  Show_Selection();
}

// Derives everything from the selection model on each call, so calling it twice for one change
// does no harm to the menu or the map.
void TMainForm::Show_Selection()
{
  const std::vector<std::uint32_t> Blocks = Selected_Blocks();
  Map_View->Set_Group(Blocks);
  const bool Some = !Blocks.empty();
  for (QAction* Item : {EditMoveSelection_Item, EditTurnMinus90_Item, EditTurnPlus90_Item, EditDuplicate_Item,
                        EditDelete_Item})
    Item->setEnabled(Some);
  EditSelectAll_Item->setEnabled(Block_List && Block_List->Block_Count() > 0);
  EditSelectType_Item->setEnabled(Selected_Line_Block() >= 0);
  // Read before the label changes, as it tells what the last call showed. isHidden() is used
  // because isVisible() would also be false while the page itself is not on show.
  const bool Was_Counting = !Block_Selection_Label->isHidden();
  if (Blocks.size() > 1)
  {
    // The eight bytes of several blocks are not one set of values: the panel would save one block's
    // into another.
    Block_Panel->hide();
    Block_Selection_Label->setText(tr(SBlocks_Selected).arg(Blocks.size()));
    Block_Selection_Label->show();
    return;
  }
  Block_Selection_Label->hide();
  // One block left of several: the inspector shows it again, as a click on its line does.
  if (Was_Counting && Blocks.size() == 1)
  {
    if (Selected_Line_Block() != static_cast<int>(Blocks.front()))
    {
      Changing_List_From_Code = true;
      List_Block_ListBox->selectionModel()->setCurrentIndex(
        List_Block_Lines->index(static_cast<int>(Blocks.front()) + 1), QItemSelectionModel::NoUpdate);
      Changing_List_From_Code = false;
    }
    List_Block_ListBoxDblClick();
  }
}

void TMainForm::Edit_Block_Group(const TTMF_Group_Edit& Edit)
{
  if (!Block_List)
    return;
  // A copy taken before the edit, used both for the edit itself and for telling Edit_Image which
  // blocks change.
  const std::vector<std::uint32_t> Blocks = Selected_Blocks();
  if (Blocks.empty())
  {
    Main_StatusBar->showMessage(tr(SNo_Blocks_Selected));
    return;
  }
  TTMF_Group_Outcome Outcome;
  QString Step_Name;
  // A move or a turn writes the blocks' eight bytes alone (a checkpoint list that follows them keeps
  // its length); a copy or a delete moves every record after it.
  const bool Bytes_Only = Edit.Kind == TTMF_Group_Edit_Kind::Move || Edit.Kind == TTMF_Group_Edit_Kind::Turn;
  const TTMF_Edited_Blocks Edited = Bytes_Only ? TTMF_Edited_Blocks{false, Blocks, true} : TTMF_Edited_Blocks::Every_Block_Moved();
  // The lambda fills Outcome and Step_Name by reference for use after Edit_Image returns. An empty
  // optional marks a refused edit, and a string names the finished step.
  const bool Done = Edit_Image([&]() -> std::optional<QString> {
    Outcome = TMF_Edit_Block_Group(Challenge_Data, *Block_List, Blocks, Edit, Xor_Key);
    if (!Outcome.Done())
    {
      // Refused: the image is as it was, so its list still names the blocks.
      Main_StatusBar->showMessage(
        Sentence(Block_Group_Refusal_Text(Edit, Outcome, Challenge_Data, *Block_List, Xor_Key)));
      return std::nullopt;
    }
    Step_Name = QString::fromStdString(Block_Group_Edit_Name(Edit, Outcome.Block_Count));
    return Step_Name;
  }, Edited);
  // Nothing more is shown here, so a refusal's message stays on the status bar.
  if (!Done)
    return;
  // Taken from the outcome, not from Blocks, because a copy or a delete can change which numbers
  // the group has.
  Select_Blocks(Outcome.Selection, false);
  Main_StatusBar->showMessage(Step_Name);
}

void TMainForm::EditSelectAll_ItemClick()
{
  if (!Block_List || Block_List->Block_Count() == 0)
    return;
  Changing_List_From_Code = true;
  List_Block_ListBox->selectionModel()->select(
    QItemSelection(List_Block_Lines->index(1), List_Block_Lines->index(static_cast<int>(Block_List->Block_Count()))),
    QItemSelectionModel::ClearAndSelect);
  Changing_List_From_Code = false;
  Show_Selection();
}

void TMainForm::EditSelectType_ItemClick()
{
  const int Block = Selected_Line_Block();
  // The uses of Block_List below have no check of their own and rely on a negative result when
  // there is no list.
  if (Block < 0)
    return;
  const std::string Name =
    TMF_Shown_Name(*Block_List, TMF_Read_Block_Name(Challenge_Data, *Block_List, static_cast<std::uint32_t>(Block), Xor_Key));
  Select_Blocks(TMF_Blocks_Named(Challenge_Data, *Block_List, Name, Xor_Key), false);
}

void TMainForm::EditMoveSelection_ItemClick()
{
  // Checked before asking, so that no step is typed for an empty selection; Edit_Block_Group
  // checks again for its other callers.
  if (Selected_Blocks().empty())
  {
    Main_StatusBar->showMessage(tr(SNo_Blocks_Selected));
    return;
  }
  const std::optional<TTMF_Block_Step> Step = Dialogs->Ask_Block_Step(this, tr("Move Selection"), {});
  if (!Step)
    return;
  TTMF_Group_Edit Edit;
  Edit.Step = *Step;
  Edit_Block_Group(Edit);
}

void TMainForm::EditTurnMinus90_ItemClick()
{
  // The braces fill kind, step and turn in that order, and the step is left at its initial value.
  Edit_Block_Group({TTMF_Group_Edit_Kind::Turn, {}, TTMF_Group_Turn::Minus_90});
}

void TMainForm::EditTurnPlus90_ItemClick()
{
  Edit_Block_Group({TTMF_Group_Edit_Kind::Turn, {}, TTMF_Group_Turn::Plus_90});
}

void TMainForm::EditDuplicate_ItemClick()
{
  if (Selected_Blocks().empty())
  {
    Main_StatusBar->showMessage(tr(SNo_Blocks_Selected));
    return;
  }
  // The copies land one cell further in X unless the person says otherwise.
  const std::optional<TTMF_Block_Step> Step = Dialogs->Ask_Block_Step(this, tr("Duplicate"), {1, 0, 0});
  // No step means the dialog gave no answer, and the map stays as it is.
  if (!Step)
    return;
  Edit_Block_Group({TTMF_Group_Edit_Kind::Duplicate, *Step, TTMF_Group_Turn::Minus_90});
}

// Asks nothing first; an empty selection is turned away in Edit_Block_Group.
void TMainForm::EditDelete_ItemClick()
{
  Edit_Block_Group({TTMF_Group_Edit_Kind::Delete, {}, TTMF_Group_Turn::Minus_90});
}
