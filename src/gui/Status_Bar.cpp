#include "gui/Status_Bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace
{
// The margin Qt's own status bar leaves on each side of its message.
constexpr int Message_Margin = 6;
}

TStatus_Bar::TStatus_Bar(QWidget* Parent) : QStatusBar(Parent)
{
  connect(this, &QStatusBar::messageChanged, this, [this](const QString& Message) { setToolTip(Message); });
}

QRect TStatus_Bar::Message_Rect() const
{
  // The size grip stands at the trailing end; its room is kept clear as Qt's own bar keeps it.
  const int Grip = isSizeGripEnabled() ? style()->pixelMetric(QStyle::PM_SizeGripSize, nullptr, this) : 0;
  return rect().adjusted(Message_Margin, 0, -Message_Margin - Grip, 0);
}

QString TStatus_Bar::Shown_Message() const
{
  return fontMetrics().elidedText(currentMessage(), Qt::ElideMiddle, Message_Rect().width());
}

void TStatus_Bar::paintEvent(QPaintEvent* Event)
{
  if (currentMessage().isEmpty())
  {
    QStatusBar::paintEvent(Event);
    return;
  }
  QPainter Painter(this);
  QStyleOption Option;
  Option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_PanelStatusBar, &Option, &Painter, this);
  Painter.setPen(palette().windowText().color());
  Painter.drawText(Message_Rect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, Shown_Message());
}
