/*
 * Lays out child widgets from rectangles given for a design size. Place records a child and
 * positions it at once; each resize recomputes every child from its stored rectangle, not its
 * current one, so a length clamped to 0 recovers when the area grows.
 */
#include "gui/Anchored_Area.h"

#include <QResizeEvent>

#include <algorithm>

namespace
{
// One axis of a child's place: kept, stretched between both anchored sides, or moved with the far one.
void Span(int Start, int Length, int Design_Extent, int Extent, bool Near, bool Far, int& New_Start, int& New_Length)
{
  // With design extent 200, start 150 and length 40 the gap is 10; at extent 300 the far anchor
  // alone gives start 250, both anchors length 140.
  const int Far_Gap = Design_Extent - (Start + Length);
  New_Start = Start;
  New_Length = Length;
  if (Near && Far)
    New_Length = std::max(0, Extent - Far_Gap - Start);
  else if (Far)
    New_Start = Extent - Far_Gap - Length;
}
}

TAnchored_Area::TAnchored_Area(QSize Design_Size, QWidget* Parent) : QWidget(Parent), Design_Size(Design_Size)
{
}

void TAnchored_Area::Place(QWidget* Child, QRect Design_Rect, unsigned Anchors)
{
  Child->setParent(this);
  Placed.push_back({Child, Design_Rect, Anchors});
  Apply(Placed.back(), Placed_Size());
}

void TAnchored_Area::resizeEvent(QResizeEvent* Event)
{
  QWidget::resizeEvent(Event);
  for (const TPlaced& Entry : Placed)
    Apply(Entry, Event->size());
}

QSize TAnchored_Area::Placed_Size() const
{
  // Before an explicit resize, size() is only Qt's default, so children keep their design places.
  return testAttribute(Qt::WA_Resized) ? size() : Design_Size;
}

void TAnchored_Area::Apply(const TPlaced& Entry, QSize Area_Size) const
{
  if (!Entry.Child)
    return;
  int X = 0, Width = 0, Y = 0, Height = 0;
  Span(Entry.Design_Rect.x(), Entry.Design_Rect.width(), Design_Size.width(), Area_Size.width(),
       Entry.Anchors & Anchor_Left, Entry.Anchors & Anchor_Right, X, Width);
  Span(Entry.Design_Rect.y(), Entry.Design_Rect.height(), Design_Size.height(), Area_Size.height(),
       Entry.Anchors & Anchor_Top, Entry.Anchors & Anchor_Bottom, Y, Height);
  Entry.Child->setGeometry(X, Y, Width, Height);
}
