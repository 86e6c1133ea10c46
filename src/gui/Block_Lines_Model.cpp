/*
 * Serves a walked block list to a view as text rows, each made from the image when asked for. Show
 * and Clear swap the list inside a model reset. Show_Edited swaps it without one and only signals
 * changed text, so it relies on Keeps_Rows having just returned true.
 */
#include "gui/Block_Lines_Model.h"

#include "qt_shared/File_Text.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

TBlock_Lines_Model::TBlock_Lines_Model(const TFlexible_Byte_Array& Image, QObject* Parent)
  : QAbstractListModel(Parent), Image(Image)
{
}

void TBlock_Lines_Model::Show(std::shared_ptr<const TTMF_Challenge_Block_Address_List> New_List,
                              std::int32_t New_Size_Delta, std::uint8_t New_Xor_Key, const QString& New_Incomplete_Line)
{
  beginResetModel();
  // Lines was built from the old list, so it goes before that list can be freed.
  Lines.reset();
  List = std::move(New_List);
  Size_Delta = New_Size_Delta;
  Xor_Key = New_Xor_Key;
  Incomplete_Line = New_Incomplete_Line;
  if (List)
    Lines.emplace(*List, Size_Delta);
  endResetModel();
}

bool TBlock_Lines_Model::Keeps_Rows(const TTMF_Challenge_Block_Address_List& New_List,
                                    std::int32_t New_Size_Delta) const
{
  // The pointer test answers at once when the shown list itself comes back, as after an edit that
  // wrote only block bytes.
  return List && New_Size_Delta == Size_Delta && (&New_List == List.get() || TMF_Same_Blocks(*List, New_List));
}

void TBlock_Lines_Model::Show_Edited(std::shared_ptr<const TTMF_Challenge_Block_Address_List> New_List,
                                     const TTMF_Edited_Blocks& Edited)
{
  // Compared before List is replaced, as the old table may be gone afterwards.
  const bool Names_Changed = !(New_List->String_Table == List->String_Table);
  Lines.reset();
  List = std::move(New_List);
  Lines.emplace(*List, Size_Delta);
  const auto Row_Of = [this](std::uint32_t Block) {
    // Widened to 64 bits so that adding 1 cannot wrap, then held to the last row: with 4 rows,
    // block 2 gives row 3.
    return index(static_cast<int>(std::min<std::uint64_t>(std::uint64_t{Block} + 1, rowCount() - 1)));
  };
  // Block_Count() - 1 would wrap on an empty list.
  if (List->Block_Count() == 0)
    return;
  // One signal for a range: a view repaints what it shows of it, whatever its length.
  if (Edited.Every_Block || Names_Changed)
  {
    emit dataChanged(Row_Of(0), Row_Of(List->Block_Count() - 1), {Qt::DisplayRole, Qt::ToolTipRole});
    return;
  }
  for (const std::uint32_t Block : Edited.Blocks)
    if (Block < List->Block_Count())
      emit dataChanged(Row_Of(Block), Row_Of(Block), {Qt::DisplayRole, Qt::ToolTipRole});
}

void TBlock_Lines_Model::Clear()
{
  Show(nullptr, 0, 0, QString());
}

QString TBlock_Lines_Model::Block_Line(std::uint32_t Block) const
{
  if (!List || Block >= List->Block_Count() || std::uint64_t{Block} + 1 >= static_cast<std::uint64_t>(rowCount()))
    return QString();
  return Line(static_cast<int>(Block + 1));
}

int TBlock_Lines_Model::rowCount(const QModelIndex& Parent) const
{
  if (Parent.isValid() || !List)
    return 0;
  // A view counts its rows in an int: a list longer than that shows its first rows.
  const std::uint64_t Lines = std::uint64_t{List->Block_Count()} + 1 + (List->Walk_Cut_Short ? 1 : 0);
  return static_cast<int>(std::min<std::uint64_t>(Lines, std::numeric_limits<int>::max()));
}

QVariant TBlock_Lines_Model::data(const QModelIndex& Index, int Role) const
{
  if (!Index.isValid() || Index.row() < 0 || Index.row() >= rowCount() ||
      (Role != Qt::DisplayRole && Role != Qt::EditRole && Role != Qt::ToolTipRole))
    return QVariant();
  return Line(Index.row());
}

QString TBlock_Lines_Model::Line(int Row) const
{
  std::string Text;
  if (Row == 0)
  {
    TMF_Append_Block_Count_Line(Text, List->Block_Count());
    return From_File_Bytes(Text);
  }
  const auto Block = static_cast<std::uint32_t>(Row - 1);
  // With 10 blocks, row 11 gives 10, past the last block 9: the closing line. Row 0 has to leave
  // earlier, since 0 - 1 would become a huge unsigned number and land here too.
  if (Block >= List->Block_Count())
    return Incomplete_Line;
  // A name may hold a line end or another control byte: escaped, each block keeps one line of its own.
  Lines->Append_Line(Text, Image, Xor_Key, Block);
  return From_File_Bytes(Text);
}
