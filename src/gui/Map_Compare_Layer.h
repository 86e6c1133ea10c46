#pragma once

#include "challenge/TMF_Map_Compare.h"

#include <QWidget>

#include <memory>

class TMap_View;

// The comparison's marks over the Map page's view: a transparent child of the view's viewport that
// covers it whole, lets every mouse event through to the view and paints Map_Paint_Comparison with
// the view's own geometry whenever the view paints. objectName "Map_Compare_Layer"; hidden while
// nothing is compared.
class TMap_Compare_Layer final : public QWidget
{
public:
  explicit TMap_Compare_Layer(TMap_View* View);

  // Marks Comparison's differences, none selected, and shows the layer.
  void Show_Comparison(std::shared_ptr<const TTMF_Map_Comparison> Comparison);
  // Hides the layer and lets the comparison go.
  void Clear();
  // Draws the block difference Difference (an index into Comparison.Blocks) on its halo; -1 for none.
  void Select_Difference(int Difference);
  [[nodiscard]] int Selected_Difference() const { return Selected; }

protected:
  void paintEvent(QPaintEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  TMap_View* View;
  std::shared_ptr<const TTMF_Map_Comparison> Comparison;
  int Selected = -1;
};
