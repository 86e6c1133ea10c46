#pragma once

#include "challenge/TMF_Challenge_Header.h"
#include "challenge/TMF_Challenge_Identity.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Why an identity edit was refused, in the window's words: one sentence with its full stop.
[[nodiscard]] QString Map_Info_Refusal_Text(const TTMF_Identity_Outcome& Outcome);

// The small dialog of the Summary page's "Edit..." buttons: the map's name, with a live preview of
// its colours on the strip the Summary page draws names on, and the gold, silver and bronze times as
// m:ss.cc beside the author time, with the medals the game would propose for it. OK is enabled only
// while the name and the times can be written as they stand (the core's rules; the problem is told
// below them). It holds copies of what it was given, never the image; the caller applies Request().
class TMap_Info_Dialog : public QDialog
{
  Q_OBJECT

public:
  TMap_Info_Dialog(const TTMF_Challenge_Header& Header, QWidget* Parent = nullptr);

  // What differs from the map as it was given: a name changed, medals changed. Empty when nothing does.
  [[nodiscard]] TTMF_Identity_Request Request() const;

  // Puts the focus in the gold time, for the medals' "Edit..." button.
  void Focus_Medals();

private:
  void Show_Preview();
  // Checks what is typed, shows the first problem and enables OK when there is none.
  void Check();
  void Use_Suggestion();
  // The three times typed, when each reads as a time.
  [[nodiscard]] std::optional<TTMF_Medal_Targets> Typed_Medals() const;
  // Whether a time's text differs from the one it was shown with.
  [[nodiscard]] bool Times_Touched() const;

  std::string Old_Name;
  std::optional<TTMF_Medal_Targets> Old_Medals;
  std::uint32_t Author_Time = 0xFFFFFFFF;
  std::optional<TTMF_Medal_Targets> Suggestion;
  std::array<QString, 3> Initial_Times; // gold, silver, bronze as first shown

  QLineEdit* Name_Edit = nullptr;
  QLabel* Name_Preview_Label = nullptr;
  QLineEdit* Gold_Edit = nullptr;
  QLineEdit* Silver_Edit = nullptr;
  QLineEdit* Bronze_Edit = nullptr;
  QLabel* Suggestion_Label = nullptr;
  QPushButton* Suggestion_Button = nullptr;
  QLabel* Problem_Label = nullptr;
  QDialogButtonBox* Buttons = nullptr;
};
