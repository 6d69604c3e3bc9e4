// The small modal dialog at the end of a darkening run: "good result?" with
// three answers. The main window makes it once and shows it at each run that
// completes; it keeps its keyboard focus between showings.
#pragma once

#include <memory>

#include "controls.h"
#include "dialog.h"

class Tresult_form : public duskline::platform::Dialog {
  public:
    // The answers ShowModal() returns (the standard dialog results).
    static constexpr int result_yes = 1;      // ok_button: keep the result
    static constexpr int result_undo = 2;     // undo_button, or closed any other way
    static constexpr int result_yes_copy = 6; // yes_copy_button: keep it and copy it

    Tresult_form();

    // Shows the dialog modally where the caller placed it; returns 1, 2 or 6.
    int ShowModal();

  private:
    void FormCreate();

    std::unique_ptr<duskline::platform::PushButton> ok_button;
    std::unique_ptr<duskline::platform::PushButton> undo_button;
    std::unique_ptr<duskline::platform::Label> Label1;
    std::unique_ptr<duskline::platform::PushButton> yes_copy_button;
};
