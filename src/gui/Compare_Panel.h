#pragma once

#include "challenge/TMF_Map_Compare.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QString>

#include <memory>

class QAction;
class QLabel;
class QListView;
class QPushButton;

// The lines of a comparison: its header differences, then its block differences, each as
// TMF_*_Difference_Line writes it (block names as file bytes, header texts as UTF-8). A line is made
// when a view asks for it, so that a million differences cost no million strings.
class TCompare_Lines_Model final : public QAbstractListModel
{
public:
  explicit TCompare_Lines_Model(QObject* Parent);

  void Show(std::shared_ptr<const TTMF_Map_Comparison> Comparison);
  void Clear();

  // The block difference of a row (an index into Comparison.Blocks), or -1 for a header line.
  [[nodiscard]] int Block_Difference(int Row) const;

  [[nodiscard]] int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& Index, int Role) const override;

private:
  std::shared_ptr<const TTMF_Map_Comparison> Comparison;
};

// The Map page's panel while two maps are compared: which file the open map is compared with, how
// many differences there are, a legend of the map's colours, the list of differences
// ("Compare_ListBox") and the "Stop Comparing" button, which triggers Stop_Command. Selecting a line
// emits Difference_Selected. objectName "Compare_Panel", accessible name "Differences".
class TCompare_Panel final : public QFrame
{
  Q_OBJECT

public:
  explicit TCompare_Panel(QAction* Stop_Command, QWidget* Parent = nullptr);

  // Shows Comparison of the map in Other_Path (the old one) with the open map (the new one). No line
  // is selected.
  void Show_Comparison(std::shared_ptr<const TTMF_Map_Comparison> Comparison, const QString& Other_Path);
  void Clear();

signals:
  // The user selected a line: the index of its block difference, or -1 for a header line.
  void Difference_Selected(int Block_Difference);

private:
  TCompare_Lines_Model* Lines_Model = nullptr;
  QLabel* Compare_Label = nullptr;
  QLabel* Compare_Count_Label = nullptr;
  QListView* Compare_ListBox = nullptr;
  QPushButton* CompareStop_BitBtn = nullptr;
};
