#pragma once

#include "challenge/TMF_Map_Layout.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <cstdint>

class QPainter;

// The picture of a map seen from above, drawn with QPainter on any paint device: the "Map" page
// paints it on its viewport and korvane-gbx preview on a QImage. Nothing here needs a display or
// even a QGuiApplication: the few digits drawn are strokes of our own, not a font's glyphs.
//
// What is drawn: a cell per grid square in the colour of its highest block's name (the selected
// block's own colour in the selected cell), light lines between cells and stronger ones every 8
// cells, an arrow for a direction 0 to 3 (0 up, towards Y 0, then a quarter turn clockwise for
// each step: 1 right, 2 down, 3 left, so that "-90", which takes 1 to 0, turns the arrows with the
// map), the number of blocks of a stacked cell, and a black and white outline round the selected
// block's cell. Details appear only when cells are large enough to hold them.

// Where the map lies on the device: the device position of the grid's top-left corner and the
// side of one cell, in device pixels. Cell edges fall on whole pixels (each rounded on its own),
// so neighbouring cells share their edge and no gap opens between them at any size.
class TMap_Geometry
{
public:
  QPointF Origin;
  double Cell_Size = 1.0;

  // The pixel column of the left edge of column Column (0 to Width), and the row of a row's top edge.
  [[nodiscard]] int Column_Edge(std::uint32_t Column) const;
  [[nodiscard]] int Row_Edge(std::uint32_t Row) const;
  // The whole pixels of cell (X, Y), and of the whole grid.
  [[nodiscard]] QRect Cell_Rect(std::uint32_t X, std::uint32_t Y) const;
  [[nodiscard]] QRect Map_Rect(const TTMF_Map_Layout& Layout) const;
  // The cell holding the device pixel Pixel, as painted; false when the pixel lies outside the grid.
  [[nodiscard]] bool Cell_At(const TTMF_Map_Layout& Layout, QPoint Pixel, std::uint32_t& X, std::uint32_t& Y) const;
};

// The margin left round a fitted map, in pixels.
inline constexpr double Map_Margin = 8.0;

// The geometry that shows the whole grid inside Area, centred, with Margin on the tighter side
// (less when Area is too small for it).
[[nodiscard]] TMap_Geometry Map_Fit_Geometry(const TTMF_Map_Layout& Layout, const QRectF& Area,
                                             double Margin = Map_Margin);

// The colour of a palette index of TMF_Name_Colour_Index; TMF_Missing_Name_Colour (and anything
// past the palette) is the grey of a name that names no entry.
[[nodiscard]] QColor Map_Name_Colour(std::uint8_t Colour_Index);

// What surrounds the grid on the device.
inline constexpr QRgb Map_Page_Colour = 0xFFD5D9DE;
// An empty cell.
inline constexpr QRgb Map_Empty_Cell_Colour = 0xFFF6F7F9;

class TMap_Paint_Options
{
public:
  // The block outlined (and shown in its cell even when a higher one stands there); -1 for none.
  // A number that is not on the map outlines nothing.
  std::int64_t Selected_Block = -1;
  // The device area to paint, in device pixels; an empty rectangle paints the whole device.
  QRect Exposed;
};

// Paints Layout as Geometry places it: the page colour over the exposed area, then every cell of
// the grid that meets it, nothing outside it. Leaves the painter's state as it found it. Work grows
// with the cells shown, not with the map: cells outside the exposed area are never visited.
void Map_Paint(QPainter& Painter, const TTMF_Map_Layout& Layout, const TMap_Geometry& Geometry,
               const TMap_Paint_Options& Options);

// The whole map fitted into a new opaque picture of Size pixels, with Selected_Block outlined
// (-1: none); a null image when Size is empty. Needs no display nor QGuiApplication.
[[nodiscard]] QImage Map_Render_Image(const TTMF_Map_Layout& Layout, QSize Size, std::int64_t Selected_Block = -1);
