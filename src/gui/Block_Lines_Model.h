#pragma once

#include "challenge/Gbx_Challenge_Structure.h"
#include "image/Base_Structure.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The block list's lines: the count line, a line a block, and the line that says the walk was cut
// short when it was. A line is made from the image when a view asks for it, so that a rebuild after
// an open or an edit only walks the blocks and a long list formats only the lines on screen. It
// keeps the list it was shown, so an image read with a list walked before an edit still gives
// lines (the line reader stays inside the image), until the window shows the new list.
class TBlock_Lines_Model final : public QAbstractListModel
{
public:
  // Image is the window's challenge image, which outlives the model.
  TBlock_Lines_Model(const TFlexible_Byte_Array& Image, QObject* Parent);

  // Shows List's lines; Incomplete_Line closes them when its walk was cut short.
  void Show(std::shared_ptr<const TTMF_Challenge_Block_Address_List> List, std::int32_t Size_Delta,
            std::uint8_t Xor_Key, const QString& Incomplete_Line);
  // Shows no lines.
  void Clear();

  // Every block's line, in block order (the Map page names its blocks with them).
  [[nodiscard]] QStringList Block_Lines() const;

  [[nodiscard]] int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  // The line for the display, its tooltip (a long line is cut at the list's edge) and editing roles.
  [[nodiscard]] QVariant data(const QModelIndex& Index, int Role) const override;

private:
  [[nodiscard]] QString Line(int Row) const;

  const TFlexible_Byte_Array& Image;
  std::shared_ptr<const TTMF_Challenge_Block_Address_List> List;
  std::int32_t Size_Delta = 0;
  std::uint8_t Xor_Key = 0;
  QString Incomplete_Line;
};
