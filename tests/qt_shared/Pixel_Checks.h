#pragma once

// Reading pictures the map is drawn in: colours compared with some room for the drawing's edges.
#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdlib>

// Whether two colours match, each of red, green and blue within Tolerance.
inline bool Near(QRgb Left, QRgb Right, int Tolerance = 12)
{
  return std::abs(qRed(Left) - qRed(Right)) <= Tolerance && std::abs(qGreen(Left) - qGreen(Right)) <= Tolerance &&
         std::abs(qBlue(Left) - qBlue(Right)) <= Tolerance;
}

// Pixels of Area that differ clearly from Base: on a cell's interior, its arrow and its marks.
inline int Pixels_Unlike(const QImage& Picture, const QRect& Area, QRgb Base)
{
  int Count = 0;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X)
      Count += !Near(Picture.pixel(X, Y), Base, 40);
  return Count;
}
