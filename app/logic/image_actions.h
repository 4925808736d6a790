#pragma once
// The main window's image actions. For now the rotation wizard's action;
// the window fills the seam with the wizard and its own reactions.
#include <functional>

struct TMainState;

struct TImageActionsSeam {
  // Scans the folder's files and shows the rotation wizard; true when the
  // main window's current file was turned.
  std::function<bool()> RunRotWizard;
  // The folder changed: relisted by the change rule.
  std::function<void()> FilesChanged;
  // The current file was turned: loaded again.
  std::function<void()> ReloadImage;
};

// "Image Rotation Wizard...": the wizard runs as a file operation (the
// folder is not refreshed meanwhile); afterwards the folder is relisted and
// a turned current file loaded again.
void ActImgRotAutoExecute(TMainState& State, const TImageActionsSeam& Seam);
