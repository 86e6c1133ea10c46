#include "gui/Block_List_View.h"

TBlock_List_View::TBlock_List_View(QWidget* Parent) : QListView(Parent)
{
  setUniformItemSizes(true);
}

void TBlock_List_View::dataChanged(const QModelIndex& Top_Left, const QModelIndex& Bottom_Right,
                                   const QList<int>& Roles)
{
  // Every row keeps its place and its height, so no layout is needed. One row: the item view
  // repaints its rectangle (and tells assistive technology). A range: the item view would work out
  // the rectangle of every row in it, which for a million rows costs far more than repainting what
  // is shown; the rows are not edited in place, so no editor needs their data.
  if (Top_Left == Bottom_Right)
    QAbstractItemView::dataChanged(Top_Left, Bottom_Right, Roles);
  else
    viewport()->update();
}
