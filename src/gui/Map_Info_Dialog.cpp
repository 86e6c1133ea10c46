/*
 * Edits a map's name and medal times and reports only what differs. The constructor fills the
 * edits from the header, keeps the old values and the times' first texts, and then connects the
 * edits to Check, which turns OK on or off at each change. Request compares the edits with what
 * was kept. The first texts have to be taken after the edits are filled and before anyone types,
 * or untouched times would count as changed.
 */
#include "gui/Map_Info_Dialog.h"

#include "challenge/TMF_Formatted_Text.h"
#include "challenge/TMF_Medal_Targets.h"
#include "gui/Summary_Page.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace
{
// Author_Time holds this when the header has no author time. Map_Info_Refusal_Text looks for the
// same value in the outcome, so the two have to agree.
constexpr std::uint32_t No_Time = 0xFFFFFFFF;

QString From_Utf8(const std::string& Text)
{
  // The size is passed along so that a NUL byte inside the text does not end it early.
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

std::string To_Utf8(const QString& Text)
{
  return Text.toUtf8().toStdString();
}

QString Time_Text(std::uint32_t Milliseconds)
{
  return From_Utf8(TMF_Time_Text(Milliseconds));
}

QLineEdit* Make_Time_Edit(const char* Name, const QString& Accessible_Name, QWidget* Parent)
{
  auto* Edit = new QLineEdit(Parent);
  Edit->setObjectName(QString::fromLatin1(Name));
  Edit->setAccessibleName(Accessible_Name);
  Edit->setPlaceholderText(QStringLiteral("m:ss.cc"));
  // A free function has no tr() of the dialog, so the context is named by hand.
  Edit->setToolTip(QCoreApplication::translate("TMap_Info_Dialog",
                                               "As m:ss.cc (0:24.54) or in milliseconds (24540)"));
  return Edit;
}

// A caption label for an edit, its buddy, named after it.
QLabel* Make_Caption(const QString& Text, QWidget* Buddy, QWidget* Parent)
{
  auto* Label = new QLabel(Text, Parent);
  // Buddy has to have its object name already: Gold_Time_Edit gives Gold_Time_Edit_Label. The
  // buddy link also lets the caption's & key move the focus to the edit.
  Label->setObjectName(Buddy->objectName() + QStringLiteral("_Label"));
  Label->setBuddy(Buddy);
  return Label;
}
}

// None gives an empty text, which Check takes to mean that there is no problem.
QString Map_Info_Refusal_Text(const TTMF_Identity_Outcome& Outcome)
{
  const auto Text = [](const char* Source) { return QCoreApplication::translate("TMap_Info_Dialog", Source); };
  switch (Outcome.Refusal)
  {
  case TTMF_Identity_Refusal::None:
    return QString();
  case TTMF_Identity_Refusal::Nothing_Asked:
    return Text("Nothing to change.");
  case TTMF_Identity_Refusal::Name_Empty:
    return Text("The map needs a name.");
  case TTMF_Identity_Refusal::Name_Too_Long:
    return Text("The name is longer than the %1 bytes the game takes.").arg(TMF_Most_Name_Bytes);
  case TTMF_Identity_Refusal::Name_Has_Nul:
  case TTMF_Identity_Refusal::Name_Has_Control:
    return Text("A map's name cannot hold a control character.");
  case TTMF_Identity_Refusal::Name_Not_Utf8:
    return Text("The name is not UTF-8.");
  case TTMF_Identity_Refusal::Uid_Malformed:
    return Text("A UID is 25 to 27 characters of A-Z, a-z, 0-9 and _.");
  case TTMF_Identity_Refusal::Medals_Out_Of_Order:
    // Without an author time there is no lower bound to quote, so this case gets a sentence of its
    // own instead of printing the marker value as a time.
    if (Outcome.Author_Time == No_Time)
      return Text("The map has no author time: drive it in the game before setting its medals.");
    return Text("The medals must keep author %1 \u2264 gold \u2264 silver \u2264 bronze.")
      .arg(Time_Text(Outcome.Author_Time));
  case TTMF_Identity_Refusal::Place_Not_Found:
    return Text("The map cannot be changed in every place it stores this: %1.").arg(From_Utf8(Outcome.Reason));
  case TTMF_Identity_Refusal::Image_Too_Large:
    return Text("The changed map would be larger than its sizes can count.");
  }
  // Reached only by a value with no case above. With no default label, the compiler can warn when
  // a refusal is added and not handled.
  return QString();
}

TMap_Info_Dialog::TMap_Info_Dialog(const TTMF_Challenge_Header& Header, QWidget* Parent)
    : QDialog(Parent), Old_Name(Header.Name), Author_Time(Header.Author_Time.value_or(No_Time))
{
  setObjectName(QStringLiteral("Map_Info_Dialog"));
  setWindowTitle(tr("Name and Medals"));
  // The old medals count only as a full set: if one of the three is absent, Old_Medals stays empty
  // and all three edits start blank.
  if (Header.Gold_Time && Header.Silver_Time && Header.Bronze_Time)
    Old_Medals = TTMF_Medal_Targets{*Header.Gold_Time, *Header.Silver_Time, *Header.Bronze_Time};
  // May be empty, in which case the proposal's label and button stay hidden.
  Suggestion = TMF_Suggested_Medal_Times(Author_Time);

  auto* Layout = new QVBoxLayout(this);
  auto* Name_Form = new QFormLayout;
  Name_Edit = new QLineEdit(From_Utf8(Header.Name), this);
  Name_Edit->setObjectName(QStringLiteral("Map_Name_Edit"));
  Name_Edit->setAccessibleName(tr("Name"));
  Name_Edit->setToolTip(tr("With the game's $ codes: $o bold, $i italic, $f00 red... $$ for a $"));
  Name_Form->addRow(Make_Caption(tr("&Name:"), Name_Edit, this), Name_Edit);
  Name_Preview_Label = new QLabel(this);
  Name_Preview_Label->setObjectName(QStringLiteral("Map_Name_Preview_Label"));
  Name_Preview_Label->setAccessibleName(tr("Name preview"));
  Name_Preview_Label->setTextFormat(Qt::RichText);
  Name_Preview_Label->setWordWrap(true);
  // The strip the Summary page draws names on, so the preview shows what the page will.
  Name_Preview_Label->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; padding: 3px 6px; }")
                                      .arg(Summary_Name_Background.name(), Summary_Name_Default_Colour.name()));
  Name_Preview_Label->setMinimumWidth(280);
  Name_Form->addRow(QString(), Name_Preview_Label);
  Layout->addLayout(Name_Form);

  auto* Medals_Box = new QGroupBox(tr("Medals"), this);
  Medals_Box->setObjectName(QStringLiteral("Medals_GroupBox"));
  auto* Medals_Form = new QFormLayout(Medals_Box);
  auto* Author_Label = new QLabel(Author_Time == No_Time ? tr("none: drive the map in the game to set it")
                                                         : Time_Text(Author_Time),
                                  Medals_Box);
  Author_Label->setObjectName(QStringLiteral("Author_Time_Value_Label"));
  Author_Label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  auto* Author_Caption = new QLabel(tr("Author:"), Medals_Box);
  Author_Caption->setObjectName(QStringLiteral("Author_Time_Value_Caption_Label"));
  Author_Caption->setBuddy(Author_Label);
  Medals_Form->addRow(Author_Caption, Author_Label);
  Gold_Edit = Make_Time_Edit("Gold_Time_Edit", tr("Gold"), Medals_Box);
  Silver_Edit = Make_Time_Edit("Silver_Time_Edit", tr("Silver"), Medals_Box);
  Bronze_Edit = Make_Time_Edit("Bronze_Time_Edit", tr("Bronze"), Medals_Box);
  Medals_Form->addRow(Make_Caption(tr("&Gold:"), Gold_Edit, Medals_Box), Gold_Edit);
  Medals_Form->addRow(Make_Caption(tr("&Silver:"), Silver_Edit, Medals_Box), Silver_Edit);
  Medals_Form->addRow(Make_Caption(tr("&Bronze:"), Bronze_Edit, Medals_Box), Bronze_Edit);
  if (Old_Medals)
  {
    Gold_Edit->setText(Time_Text(Old_Medals->Gold));
    Silver_Edit->setText(Time_Text(Old_Medals->Silver));
    Bronze_Edit->setText(Time_Text(Old_Medals->Bronze));
  }
  // Medals follow the author time; without one there is nothing they could follow.
  Initial_Times = {Gold_Edit->text(), Silver_Edit->text(), Bronze_Edit->text()};
  for (QLineEdit* Edit : {Gold_Edit, Silver_Edit, Bronze_Edit})
    Edit->setEnabled(Author_Time != No_Time);

  auto* Suggestion_Line = new QHBoxLayout;
  Suggestion_Label = new QLabel(Medals_Box);
  Suggestion_Label->setObjectName(QStringLiteral("Medal_Suggestion_Label"));
  Suggestion_Label->setWordWrap(true);
  Suggestion_Button = new QPushButton(tr("&Use These"), Medals_Box);
  Suggestion_Button->setObjectName(QStringLiteral("Medal_Suggestion_Button"));
  Suggestion_Button->setAccessibleName(tr("Use the proposed medal times"));
  // Buttons in a dialog are auto-default, which could let Enter press this one instead of OK.
  Suggestion_Button->setAutoDefault(false);
  if (Suggestion)
    Suggestion_Label->setText(tr("The game proposes gold %1, silver %2, bronze %3.")
                                .arg(Time_Text(Suggestion->Gold), Time_Text(Suggestion->Silver),
                                     Time_Text(Suggestion->Bronze)));
  Suggestion_Label->setVisible(Suggestion.has_value());
  Suggestion_Button->setVisible(Suggestion.has_value());
  Suggestion_Line->addWidget(Suggestion_Label, 1);
  Suggestion_Line->addWidget(Suggestion_Button);
  Medals_Form->addRow(Suggestion_Line);
  Layout->addWidget(Medals_Box);

  Problem_Label = new QLabel(this);
  Problem_Label->setObjectName(QStringLiteral("Map_Info_Problem_Label"));
  Problem_Label->setWordWrap(true);
  Layout->addWidget(Problem_Label);

  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->setObjectName(QStringLiteral("Map_Info_ButtonBox"));
  Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Map_Info_Ok_Button"));
  Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Map_Info_Cancel_Button"));
  Layout->addWidget(Buttons);

  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Only the name has a preview, so the time edits below call Check alone.
  connect(Name_Edit, &QLineEdit::textChanged, this, [this] {
    Show_Preview();
    Check();
  });
  for (QLineEdit* Edit : {Gold_Edit, Silver_Edit, Bronze_Edit})
    connect(Edit, &QLineEdit::textChanged, this, [this] { Check(); });
  connect(Suggestion_Button, &QPushButton::clicked, this, [this] { Use_Suggestion(); });

  // The texts were set before the signals were connected, so the preview and OK's state need this
  // first run.
  Show_Preview();
  Check();
  Name_Edit->setFocus();
}

// Without an author time the medal edits are disabled, and the focus stays where the constructor
// put it, in the name.
void TMap_Info_Dialog::Focus_Medals()
{
  if (Gold_Edit->isEnabled())
  {
    Gold_Edit->setFocus();
    Gold_Edit->selectAll();
  }
}

void TMap_Info_Dialog::Show_Preview()
{
  // The name goes through the same UTF-8 conversion as in Request, so the preview is made from the
  // bytes that would be asked for.
  const std::vector<TTMF_Text_Run> Runs = TMF_Formatted_Runs(To_Utf8(Name_Edit->text()));
  Name_Preview_Label->setText(Summary_Name_Html(Runs));
}

void TMap_Info_Dialog::Use_Suggestion()
{
  if (!Suggestion)
    return;
  // Each text that changes runs Check at once, so it can briefly see the new gold beside the old
  // silver and bronze. The state after the last line is the one that stays.
  Gold_Edit->setText(Time_Text(Suggestion->Gold));
  Silver_Edit->setText(Time_Text(Suggestion->Silver));
  Bronze_Edit->setText(Time_Text(Suggestion->Bronze));
}

// All or nothing: one text that does not read as a time leaves the result empty, because the order
// of the medals can only be judged on the full set.
std::optional<TTMF_Medal_Targets> TMap_Info_Dialog::Typed_Medals() const
{
  const std::optional<std::uint32_t> Gold = TMF_Parse_Time_Text(To_Utf8(Gold_Edit->text()));
  const std::optional<std::uint32_t> Silver = TMF_Parse_Time_Text(To_Utf8(Silver_Edit->text()));
  const std::optional<std::uint32_t> Bronze = TMF_Parse_Time_Text(To_Utf8(Bronze_Edit->text()));
  if (!Gold || !Silver || !Bronze)
    return std::nullopt;
  return TTMF_Medal_Targets{*Gold, *Silver, *Bronze};
}

// Compares texts, not numbers: a time of 24547 cut to 0:24.54 would read back as 24540 and look
// like a change nobody typed.
bool TMap_Info_Dialog::Times_Touched() const
{
  // A time shown as the map holds it counts as untouched: its text may have cut the thousandths.
  return Gold_Edit->text() != Initial_Times[0] || Silver_Edit->text() != Initial_Times[1] ||
         Bronze_Edit->text() != Initial_Times[2];
}

// Meant to be read once OK could be pressed. It leaves out times that cannot be read without a
// word and does not test their order, as Check has done both by then.
TTMF_Identity_Request TMap_Info_Dialog::Request() const
{
  TTMF_Identity_Request Request;
  const std::string Name = To_Utf8(Name_Edit->text());
  if (Name != Old_Name)
    Request.Name = Name;
  if (Times_Touched())
  {
    const std::optional<TTMF_Medal_Targets> Medals = Typed_Medals();
    // Touched texts can still mean the same times: 24540 typed over 0:24.54 reads as the same
    // number, so if the map held 24540 nothing is asked. When Old_Medals is empty, a full set
    // counts as a change.
    if (Medals && Medals != Old_Medals)
      Request.Medals = Medals;
  }
  return Request;
}

// Stops at the first problem, the name's before the times', so one sentence is shown at a time.
void TMap_Info_Dialog::Check()
{
  QString Problem;
  const std::string Name = To_Utf8(Name_Edit->text());
  // A name left alone is not checked, so a map whose name already breaks the rules can still have
  // its medals changed.
  if (Name != Old_Name)
  {
    TTMF_Identity_Outcome Outcome;
    Outcome.Refusal = TMF_Check_Name(Name);
    Problem = Map_Info_Refusal_Text(Outcome);
  }
  // Untouched times are passed over too, so blank or out-of-order medals the map came with do not
  // block a change of name.
  if (Problem.isEmpty() && Times_Touched())
  {
    const std::optional<TTMF_Medal_Targets> Medals = Typed_Medals();
    if (!Medals)
      Problem = tr("Type each time as m:ss.cc (0:24.54) or in milliseconds (24540).");
    else if (!TMF_Medals_In_Order(Author_Time, *Medals))
    {
      // An outcome is built by hand to get the same words as a refused edit. It needs the author
      // time, which the sentence quotes or, when it is No_Time, replaces with other advice.
      TTMF_Identity_Outcome Outcome;
      Outcome.Refusal = TTMF_Identity_Refusal::Medals_Out_Of_Order;
      Outcome.Author_Time = Author_Time;
      Problem = Map_Info_Refusal_Text(Outcome);
    }
  }
  Problem_Label->setText(Problem);
  Problem_Label->setVisible(!Problem.isEmpty());
  // With nothing changed there is no problem either, so OK stays enabled and Request comes back
  // empty.
  Buttons->button(QDialogButtonBox::Ok)->setEnabled(Problem.isEmpty());
}
