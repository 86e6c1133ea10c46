#pragma once

#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Formatted_Text.h"
#include "challenge/TMF_Map_Checks.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;
class TSummary_Thumbnail_Label;

// The most problems the Checks part lists: a map turned out of its size can have a line for every block.
inline constexpr int Summary_Shown_Problems = 100;

// How the open challenge's body was found in its file.
enum class TSummary_Body_Form
{
  Literal_Runs,            // the editor's own form, opened as it is
  Expanded_From_Compressed // compressed by the game, expanded when opened
};

// The strip the map's name is drawn on: dark like the game's menus, so that its white names read,
// and dark enough that the pure red of "$f00" reads as it is.
inline const QColor Summary_Name_Background = QColor(0x12, 0x14, 0x18);
// The colour of the name's text where no code gives one: the game's own default.
inline const QColor Summary_Name_Default_Colour = QColor(0xFF, 0xFF, 0xFF);

// Colour itself when it stands out enough from Background to be read (a contrast ratio of 4.5 or
// more, the WCAG measure for body text), else the same hue made lighter (on a dark background) or
// darker (on a light one) until it does: a black "$000" on the dark strip becomes a grey.
[[nodiscard]] QColor Summary_Readable_Colour(QColor Colour, QColor Background);

// The rich text the page shows a formatted name with, on Summary_Name_Background: each run in its
// colour made readable, bold, italic, wide and narrow as letter spacing. Shadow is not drawn.
[[nodiscard]] QString Summary_Name_Html(const std::vector<TTMF_Text_Run>& Runs);

// The Summary page: what the open challenge is, as its header describes it. The thumbnail upright
// and as wide as the page, the name in the game's colours and styles, the author, environment,
// mood, type, laps (when run in laps), price, the medal times, the author score of a Stunts map,
// the comments, the block count, the body's form, the map's identifier, what the header could
// not tell, and last the map's checks (TMF_Map_Checks.h) in the words of korvane-gbx check. A field the header does not hold hides its row. Every value is a label with a caption
// label as its buddy, so assistive technology reads it with what it is; the page scrolls at any
// size rather than cut anything off. It only shows what it is given and keeps no challenge data.
class TSummary_Page : public QWidget
{
  Q_OBJECT

public:
  explicit TSummary_Page(QWidget* Parent = nullptr);

  // Shows a challenge, replacing whatever was shown. No block count (the challenge was opened without
  // reading its blocks) hides its row.
  void Show_Challenge(const TTMF_Challenge_Header& Header, std::optional<std::uint32_t> Block_Count,
                      TSummary_Body_Form Form);
  // The block count after an edit or a read; shown only while a challenge is.
  void Set_Block_Count(std::optional<std::uint32_t> Block_Count);
  // The map's problems after an edit or a read, one line each as "CODE: what and where", or "No
  // problems found"; nothing (its blocks were not read) hides the part. Kept for the next challenge
  // shown until set again; shown only while a challenge is. The first Summary_Shown_Problems lines
  // are shown, then how many more there are.
  void Set_Checks(const std::optional<std::vector<TTMF_Map_Problem>>& Problems);
  // Shows that nothing is open.
  void Clear();

private:
  class TRow
  {
  public:
    QLabel* Caption = nullptr;
    QLabel* Value = nullptr;
  };

  TRow Add_Row(const char* Value_Name, const QString& Caption, QLabel* Caption_Label = nullptr);
  // An empty row of a few pixels between groups of rows.
  void Add_Gap();
  static void Set_Row(const TRow& Row, const QString& Text);

  QScrollArea* Scroll_Area = nullptr;
  QWidget* Contents = nullptr;
  QGridLayout* Grid = nullptr;
  QLabel* Empty_Label = nullptr;
  TSummary_Thumbnail_Label* Thumbnail_Label = nullptr;
  TRow Name;
  TRow Author;
  TRow Environment;
  TRow Mood;
  TRow Type;
  TRow Laps;
  TRow Price;
  TRow Author_Time;
  TRow Gold;
  TRow Silver;
  TRow Bronze;
  TRow Author_Score;
  TRow Comments;
  TRow Blocks;
  TRow Body;
  TRow Uid;
  TRow Notes;
  TRow Checks;
  QString Checks_Text;
  bool Showing = false;
};
