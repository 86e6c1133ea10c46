#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

// The sides of an anchored area a child keeps its distance to.
enum TAnchor : unsigned
{
  Anchor_Left = 1,
  Anchor_Top = 2,
  Anchor_Right = 4,
  Anchor_Bottom = 8,
  Anchor_All = Anchor_Left | Anchor_Top | Anchor_Right | Anchor_Bottom
};

// A widget whose children keep fixed places, each anchored to some of its sides: an anchored side
// keeps its distance to the same side of the area as the area grows or shrinks from its design
// size. A child anchored to neither of two opposite sides keeps its place and size along them.
class TAnchored_Area : public QWidget
{
public:
  explicit TAnchored_Area(QSize Design_Size, QWidget* Parent = nullptr);

  // Makes Child a child of the area, placed at Design_Rect of the design size.
  void Place(QWidget* Child, QRect Design_Rect, unsigned Anchors);

protected:
  void resizeEvent(QResizeEvent* Event) override;

private:
  class TPlaced
  {
  public:
    QPointer<QWidget> Child;
    QRect Design_Rect;
    unsigned Anchors = Anchor_Left | Anchor_Top;
  };

  [[nodiscard]] QSize Placed_Size() const;
  void Apply(const TPlaced& Entry, QSize Area_Size) const;

  QSize Design_Size;
  std::vector<TPlaced> Placed;
};
