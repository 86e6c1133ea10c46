#include "gui/Edit_History.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <utility>

// Not const: a step that lets go of an image nobody else holds hands its memory back to the history.
using TShared_Image = std::shared_ptr<TFlexible_Byte_Array>;

class TEdit_History::TStep final : public QUndoCommand
{
public:
  TStep(const QString& Text, TShared_Image Before, TEdit_History& History)
      : QUndoCommand(Text), Before(std::move(Before)), History(History)
  {
  }
  TStep(const TStep&) = delete;
  TStep& operator=(const TStep&) = delete;

  ~TStep() override
  {
    // Its image before, when no other step shares it as its image after, goes with it: its memory
    // serves the next copy. (Its image after is the next step's before, if there is one.)
    if (Before.use_count() == 1)
      History.Keep_Spare(std::move(*Before));
  }

  void undo() override
  {
    // The latest step learns the image after it only now: until then it was the window's own.
    if (!After)
      After = std::make_shared<TFlexible_Byte_Array>(History.Copy_Of_Image());
    History.Image = *Before;
    History.After_Change();
  }

  void redo() override
  {
    // Pushed once the change was made: the first redo has nothing to do.
    if (!Done_Before)
    {
      Done_Before = true;
      return;
    }
    History.Image = *After;
    History.After_Change();
  }

  // The step before this one ends where this one begins.
  void Share_After(TShared_Image Image) { After = std::move(Image); }
  [[nodiscard]] bool Knows_After() const { return After != nullptr; }

private:
  TShared_Image Before;
  TShared_Image After;
  TEdit_History& History;
  bool Done_Before = false;
};

TEdit_History::TEdit_History(TFlexible_Byte_Array& Image, std::function<void()> After_Change, QObject* Parent)
    : QObject(Parent), Image(Image), After_Change(std::move(After_Change)), Undo_Stack(new QUndoStack(this))
{
  Undo_Stack->setUndoLimit(Most_Steps);
}

TEdit_History::~TEdit_History()
{
  // The steps refer to this history; they go first, and tell no one, since whoever listens may be
  // going too.
  Undo_Stack->blockSignals(true);
  Undo_Stack->clear();
}

void TEdit_History::Start(std::uint32_t Image_Length)
{
  Undo_Stack->clear();
  Latest = nullptr;
  // Another map's (or another version's) memory is not held on for.
  Spare.Clear();
  const std::uint64_t Fitting = Most_Bytes / std::max<std::uint64_t>(Image_Length, 1);
  Undo_Stack->setUndoLimit(static_cast<int>(std::clamp<std::uint64_t>(Fitting, 1, Most_Steps)));
  Undo_Stack->setClean();
}

void TEdit_History::Forget()
{
  const bool Saved = Undo_Stack->isClean();
  Undo_Stack->clear();
  Latest = nullptr;
  // Clearing marks the stack as saved; an image that differs from its file must keep saying so.
  if (!Saved)
    Undo_Stack->resetClean();
}

TFlexible_Byte_Array TEdit_History::Copy_Of_Image()
{
  TFlexible_Byte_Array Copy = std::move(Spare);
  Copy = Image;
  return Copy;
}

void TEdit_History::Keep_Spare(TFlexible_Byte_Array&& Unheld)
{
  Spare = std::move(Unheld);
}

void TEdit_History::Record(const QString& Text, TFlexible_Byte_Array&& Before)
{
  if (Before == Image)
  {
    Keep_Spare(std::move(Before));
    return;
  }
  auto Shared_Before = std::make_shared<TFlexible_Byte_Array>(std::move(Before));
  // Only the latest step can still lack the image after it, and only while it was never undone: then
  // the image it ended with is the one the new step begins with. (The push below may delete it.)
  if (Latest && !Latest->Knows_After())
    Latest->Share_After(Shared_Before);
  Latest = new TStep(Text, std::move(Shared_Before), *this);
  Undo_Stack->push(Latest);
}

void TEdit_History::Mark_Saved()
{
  Undo_Stack->setClean();
}
