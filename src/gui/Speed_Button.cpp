#include "gui/Speed_Button.h"

#include <QStyleOptionToolButton>

TSpeed_Button::TSpeed_Button(QWidget* Parent) : QToolButton(Parent)
{
  setCheckable(true);
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  // A click leaves the focus where it was, as the classic speed button does; Tab still reaches it.
  setFocusPolicy(Qt::TabFocus);
}

void TSpeed_Button::Set_Pictures(const QIcon& Up, const QIcon& Down, const QIcon& Disabled)
{
  QIcon Pictures;
  const auto Add = [&](const QIcon& Source, QIcon::Mode Mode, QIcon::State State)
  {
    QList<QSize> Sizes = Source.availableSizes();
    if (Sizes.isEmpty())
      Sizes.append(iconSize());
    for (const QSize& Size : Sizes)
      Pictures.addPixmap(Source.pixmap(Size), Mode, State);
  };
  Add(Up, QIcon::Normal, QIcon::Off);
  Add(Up, QIcon::Active, QIcon::Off);
  Add(Down, QIcon::Normal, QIcon::On);
  Add(Down, QIcon::Active, QIcon::On);
  // The disabled picture is drawn as it is, not greyed out by the style a second time.
  Add(Disabled, QIcon::Disabled, QIcon::Off);
  Add(Disabled, QIcon::Disabled, QIcon::On);
  setIcon(Pictures);
}

void TSpeed_Button::nextCheckState()
{
  if (!isChecked())
    setChecked(true);
  else if (All_Up_Allowed)
    setChecked(false);
}

void TSpeed_Button::initStyleOption(QStyleOptionToolButton* Option) const
{
  QToolButton::initStyleOption(Option);
  // While the mouse holds it, the button shows its down picture, as it will once released.
  if (isDown() && isEnabled())
    Option->state |= QStyle::State_On;
}
