#pragma once

#include <QStatusBar>
#include <QString>

class QPaintEvent;

// The window's status bar: a message longer than the bar is shown cut in the middle with "…", never
// cut off at its end, and the whole message is the bar's tooltip.
class TStatus_Bar : public QStatusBar
{
  Q_OBJECT

public:
  explicit TStatus_Bar(QWidget* Parent = nullptr);

  // The message as the bar shows it at its present width.
  [[nodiscard]] QString Shown_Message() const;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  // Where the message is drawn: the bar less its margins and the size grip.
  [[nodiscard]] QRect Message_Rect() const;
};
