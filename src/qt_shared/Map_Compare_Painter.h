#pragma once

#include "challenge/TMF_Map_Compare.h"
#include "challenge/TMF_Map_Layout.h"
#include "qt_shared/Map_Painter.h"

#include <QColor>
#include <QRect>

#include <cstdint>

class QPainter;

// The comparison's own layer, painted over the map's picture (Map_Paint) of the new map: each
// block difference marks its cell in its kind's colour. An added block's cell is outlined, a
// removed block's old cell outlined with a dashed line and crossed, a moved block's new cell
// outlined with a line from its old cell's centre to an arrowhead in the new one, a turned or
// changed block's cell outlined with a corner flag. The selected difference is drawn over the
// others on a white halo, so that it stands out in a crowd. A cell outside the new map's grid is
// not drawn (the list still holds its difference). Like Map_Paint it needs no display.

// The colour of each kind's marks.
[[nodiscard]] QColor Map_Compare_Colour(TTMF_Block_Change Change);

// The cell a difference marks: the new block's, or a removed block's old one.
[[nodiscard]] const TTMF_Compared_Block& Map_Compare_Cell(const TTMF_Block_Difference& Difference);

// Paints every block difference of Comparison whose marks meet Exposed (an empty rectangle: the
// whole device) as Geometry places Layout's grid; Selected_Difference indexes Comparison.Blocks
// (-1: none). Leaves the painter's state as it found it. Work grows with the differences, and only
// those in view are drawn.
void Map_Paint_Comparison(QPainter& Painter, const TTMF_Map_Layout& Layout, const TMap_Geometry& Geometry,
                          const TTMF_Map_Comparison& Comparison, std::int64_t Selected_Difference, QRect Exposed);
