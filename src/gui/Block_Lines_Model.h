#pragma once

#include "challenge/TMF_Block_Edit.h"
#include "challenge/TMF_Block_Lines.h"
#include "challenge/Gbx_Challenge_Structure.h"
#include "image/Base_Structure.h"

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// The block list's lines: the count line, a line a block, and the line that says the walk was cut
// short when it was. A line is made from the image when a view asks for it (each name's shown text
// made once for the list), so that a rebuild after an open or an edit only walks the blocks and a
// long list formats only the lines on screen. It keeps the list it was shown, so an image read with
// a list walked before an edit still gives lines (the line reader stays inside the image), until
// the window shows the new list.
class TBlock_Lines_Model final : public QAbstractListModel
{
public:
  // Image is the window's challenge image, which outlives the model.
  TBlock_Lines_Model(const TFlexible_Byte_Array& Image, QObject* Parent);

  // Shows List's lines anew (a reset: views drop their selection); Incomplete_Line closes them when
  // its walk was cut short.
  void Show(std::shared_ptr<const TTMF_Challenge_Block_Address_List> List, std::int32_t Size_Delta,
            std::uint8_t Xor_Key, const QString& Incomplete_Line);
  // Whether List, walked again after an edit, can be shown by Show_Edited: a list is shown, and List
  // finds the same blocks at the same offsets, cut short as the shown one, with the same Size_Delta.
  [[nodiscard]] bool Keeps_Rows(const TTMF_Challenge_Block_Address_List& List, std::int32_t Size_Delta) const;
  // Shows List in place of the shown list (Keeps_Rows holds): the rows stay, and dataChanged tells
  // views of the rows of Edited's blocks, or of every block's row when Edited says every block or
  // when a name of the string table changed (a renamed type renames all its blocks).
  void Show_Edited(std::shared_ptr<const TTMF_Challenge_Block_Address_List> List, const TTMF_Edited_Blocks& Edited);
  // Shows no lines.
  void Clear();

  // The line of block Block (the list's line Block + 1); an empty text past the list.
  [[nodiscard]] QString Block_Line(std::uint32_t Block) const;

  [[nodiscard]] int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  // The line for the display, its tooltip (a long line is cut at the list's edge) and editing roles.
  [[nodiscard]] QVariant data(const QModelIndex& Index, int Role) const override;

private:
  [[nodiscard]] QString Line(int Row) const;

  const TFlexible_Byte_Array& Image;
  std::shared_ptr<const TTMF_Challenge_Block_Address_List> List;
  // The lines of List, while a list is shown.
  std::optional<TTMF_Block_Lines> Lines;
  std::int32_t Size_Delta = 0;
  std::uint8_t Xor_Key = 0;
  QString Incomplete_Line;
};
