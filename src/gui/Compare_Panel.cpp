/*
 * Shows the differences between two maps and reports the line a user picks. The model shares the
 * comparison with its caller and formats a line per request, header differences first and block
 * differences after them. Block_Difference turns a row back into a block index, which serves the
 * line's text, its colour and the Difference_Selected signal. The panel silences the list's
 * selection model while it fills or empties the model.
 */
#include "gui/Compare_Panel.h"

#include "qt_shared/File_Text.h"
#include "qt_shared/Map_Compare_Painter.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

TCompare_Lines_Model::TCompare_Lines_Model(QObject* Parent) : QAbstractListModel(Parent) {}

void TCompare_Lines_Model::Show(std::shared_ptr<const TTMF_Map_Comparison> Shown)
{
  beginResetModel();
  Comparison = std::move(Shown);
  endResetModel();
}

void TCompare_Lines_Model::Clear()
{
  Show(nullptr);
}

int TCompare_Lines_Model::Block_Difference(int Row) const
{
  // Without a current line the view passes an invalid index, whose row is -1; it gets the same
  // answer as a header line.
  if (!Comparison || Row < 0)
    return -1;
  const auto Header_Lines = static_cast<int>(Comparison->Header.size());
  // With 2 header lines and 5 rows, row 1 gives -1, row 2 gives 0, row 4 gives 2 and row 5 gives
  // -1.
  return Row >= Header_Lines && Row < rowCount() ? Row - Header_Lines : -1;
}

int TCompare_Lines_Model::rowCount(const QModelIndex& Parent) const
{
  if (Parent.isValid() || !Comparison)
    return 0;
  return static_cast<int>(Comparison->Difference_Count());
}

QVariant TCompare_Lines_Model::data(const QModelIndex& Index, int Role) const
{
  if (!Comparison || !Index.isValid() || Index.row() >= rowCount())
    return {};
  const int Difference = Block_Difference(Index.row());
  // Answered before the role filter below, which would drop it. darker(130) divides the brightness
  // by 1.3, so a value of 200 becomes about 154; header lines keep the view's own colour.
  if (Role == Qt::ForegroundRole && Difference >= 0)
    return Map_Compare_Colour(Comparison->Blocks[static_cast<std::size_t>(Difference)].Change).darker(130);
  if (Role != Qt::DisplayRole && Role != Qt::ToolTipRole)
    return {};
  // Rows past the end were refused above, so -1 can only mean a header line here and the row
  // indexes Header directly.
  if (Difference < 0)
    return QString::fromStdString(
      TMF_Header_Difference_Line(Comparison->Header[static_cast<std::size_t>(Index.row())]));
  return From_File_Bytes(
    TMF_Block_Difference_Line(*Comparison, Comparison->Blocks[static_cast<std::size_t>(Difference)]));
}

TCompare_Panel::TCompare_Panel(QAction* Stop_Command, QWidget* Parent) : QFrame(Parent)
{
  setObjectName(QStringLiteral("Compare_Panel"));
  setAccessibleName(tr("Differences"));
  setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(6, 4, 6, 6);
  Layout->setSpacing(3);

  auto* Top_Row = new QHBoxLayout;
  Compare_Label = new QLabel;
  Compare_Label->setObjectName(QStringLiteral("Compare_Label"));
  // Otherwise a file name that looks like markup would be rendered as rich text.
  Compare_Label->setTextFormat(Qt::PlainText);
  Top_Row->addWidget(Compare_Label, 1);
  // The caption is copied without its mnemonic mark, so "Stop &Comparing" reads "Stop Comparing"
  // and the button claims no Alt key. Later changes to the command's text do not reach it.
  CompareStop_BitBtn = new QPushButton(Stop_Command->text().remove(QLatin1Char('&')));
  CompareStop_BitBtn->setObjectName(QStringLiteral("CompareStop_BitBtn"));
  CompareStop_BitBtn->setToolTip(Stop_Command->toolTip());
  connect(CompareStop_BitBtn, &QPushButton::clicked, Stop_Command, &QAction::trigger);
  Top_Row->addWidget(CompareStop_BitBtn);
  // Joining the panel's layout gives the label and the button their parent, and with it their
  // owner.
  Layout->addLayout(Top_Row);

  Compare_Count_Label = new QLabel;
  Compare_Count_Label->setObjectName(QStringLiteral("Compare_Count_Label"));
  Compare_Count_Label->setTextFormat(Qt::PlainText);
  Compare_Count_Label->setWordWrap(true);
  Layout->addWidget(Compare_Count_Label);

  // The legend names each colour of the map's marks.
  QString Legend;
  // The kinds are listed by hand: a new one needs an entry here to appear in the legend.
  for (const TTMF_Block_Change Change : {TTMF_Block_Change::Added, TTMF_Block_Change::Removed,
                                         TTMF_Block_Change::Moved, TTMF_Block_Change::Turned,
                                         TTMF_Block_Change::Changed})
    Legend += QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2&nbsp; ")
                .arg(Map_Compare_Colour(Change).name(), QString::fromLatin1(TMF_Block_Change_Key(Change)));
  auto* Legend_Label = new QLabel(Legend);
  Legend_Label->setObjectName(QStringLiteral("Compare_Legend_Label"));
  Legend_Label->setTextFormat(Qt::RichText);
  Legend_Label->setWordWrap(true);
  Legend_Label->setAccessibleName(tr("Legend"));
  Layout->addWidget(Legend_Label);

  Lines_Model = new TCompare_Lines_Model(this);
  Compare_ListBox = new QListView;
  Compare_ListBox->setObjectName(QStringLiteral("Compare_ListBox"));
  Compare_ListBox->setAccessibleName(tr("Differences"));
  Compare_ListBox->setModel(Lines_Model);
  // The view measures one row for all, so laying out a long list does not format every line.
  Compare_ListBox->setUniformItemSizes(true);
  Compare_ListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Compare_ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  Layout->addWidget(Compare_ListBox, 1);
  // Connected after setModel, which gives the view a new selection model; an earlier connection
  // would miss it.
  connect(Compare_ListBox->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& Current) { emit Difference_Selected(Lines_Model->Block_Difference(Current.row())); });
}

void TCompare_Panel::Show_Comparison(std::shared_ptr<const TTMF_Map_Comparison> Comparison, const QString& Other_Path)
{
  Compare_Label->setText(tr("Compared with %1").arg(QFileInfo(Other_Path).fileName()));
  Compare_Label->setToolTip(Other_Path);
  Compare_Count_Label->setText(Comparison->Same() ? tr("The open map is the same as this one.")
                                                  : QString::fromStdString(TMF_Comparison_Count_Line(*Comparison)));
  // Replacing the rows loses the current line, which must not be reported as a user's choice.
  const QSignalBlocker Quiet(Compare_ListBox->selectionModel());
  // Moved from last, since the count text above still reads it.
  Lines_Model->Show(std::move(Comparison));
}

void TCompare_Panel::Clear()
{
  const QSignalBlocker Quiet(Compare_ListBox->selectionModel());
  Lines_Model->Clear();
  Compare_Label->clear();
  Compare_Count_Label->clear();
}
