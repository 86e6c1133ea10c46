#pragma once

#include <QListView>

// The block list's view: a list of one-line rows of one height (uniform item sizes), which a model
// that changes lines in place (TBlock_Lines_Model::Show_Edited) repaints without laying out its rows
// again. QListView answers any dataChanged by laying out every row anew, which for a map of a
// million blocks costs more than the edit; here a change of lines only repaints what is shown.
// The list is never edited in place (no edit triggers).
class TBlock_List_View final : public QListView
{
public:
  explicit TBlock_List_View(QWidget* Parent = nullptr);

protected:
  void dataChanged(const QModelIndex& Top_Left, const QModelIndex& Bottom_Right,
                   const QList<int>& Roles = QList<int>()) override;
};
