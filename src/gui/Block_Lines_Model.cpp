#include "gui/Block_Lines_Model.h"

#include "challenge/TMF_Block_Lines.h"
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
  List = std::move(New_List);
  Size_Delta = New_Size_Delta;
  Xor_Key = New_Xor_Key;
  Incomplete_Line = New_Incomplete_Line;
  endResetModel();
}

void TBlock_Lines_Model::Clear()
{
  Show(nullptr, 0, 0, QString());
}

QStringList TBlock_Lines_Model::Block_Lines() const
{
  QStringList Lines;
  if (!List)
    return Lines;
  const auto Blocks = static_cast<int>(std::min<std::uint64_t>(List->Block_Count(), rowCount() - 1));
  Lines.reserve(Blocks);
  for (int Row = 1; Row <= Blocks; ++Row)
    Lines.append(Line(Row));
  return Lines;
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
  if (Block >= List->Block_Count())
    return Incomplete_Line;
  // A name may hold a line end or another control byte: escaped, each block keeps one line of its own.
  TMF_Append_Shown_Block_List_Line(Text, Image, *List, Block, Size_Delta, Xor_Key);
  return From_File_Bytes(Text);
}
