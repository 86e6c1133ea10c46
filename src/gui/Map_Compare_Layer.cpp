/*
 * Paints a comparison's differences over the map view. Show_Comparison keeps a shared hold on the
 * data and shows the widget, paintEvent draws it with the view's current layout and geometry, and
 * Clear lets it go. A filter on the viewport keeps both the same size.
 */
#include "gui/Map_Compare_Layer.h"

#include "qt_shared/Map_Compare_Painter.h"
#include "gui/Map_View.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

TMap_Compare_Layer::TMap_Compare_Layer(TMap_View* View) : QWidget(View->viewport()), View(View)
{
  setObjectName(QStringLiteral("Map_Compare_Layer"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(View->viewport()->rect());
  // The viewport's size is the layer's: it follows every resize.
  View->viewport()->installEventFilter(this);
  hide();
}

void TMap_Compare_Layer::Show_Comparison(std::shared_ptr<const TTMF_Map_Comparison> Shown)
{
  Comparison = std::move(Shown);
  // An index chosen in the former comparison would mean another difference in this one.
  Selected = -1;
  setGeometry(View->viewport()->rect());
  show();
  update();
}

void TMap_Compare_Layer::Clear()
{
  Comparison.reset();
  Selected = -1;
  hide();
}

void TMap_Compare_Layer::Select_Difference(int Difference)
{
  // The index is stored unchecked and goes to the painter at the next paint.
  Selected = Difference;
  update();
}

void TMap_Compare_Layer::paintEvent(QPaintEvent* Event)
{
  if (!Comparison || !View->Has_Map())
    return;
  QPainter Painter(this);
  Map_Paint_Comparison(Painter, View->Layout(), View->Geometry(), *Comparison, Selected, Event->rect());
}

bool TMap_Compare_Layer::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == View->viewport() && Event->type() == QEvent::Resize)
    setGeometry(View->viewport()->rect());
  // The resize is only watched, so the viewport still gets the event.
  return QWidget::eventFilter(Watched, Event);
}
