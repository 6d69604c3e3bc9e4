/*
 * Builds the result dialog's caption and three answer buttons, each of which ends the modal
 * showing with its own answer; the client size is set once pending events run, and ShowModal folds
 * every other way of closing into undo.
 */
#include "result_unit.h"

#include "events.h"

using duskline::platform::Font;
using duskline::platform::PushButton;
using duskline::platform::Rect;

namespace {

std::unique_ptr<PushButton> answer_button(Tresult_form& dialog, Rect bounds, const char* text,
                                          int answer) {
    auto button = std::make_unique<PushButton>(dialog, bounds, text, Font{"Arial", 13, true});
    // The button is owned by the dialog, so the captured reference outlives the handler.
    button->on_click = [&dialog, answer] { dialog.end(answer); };
    return button;
}

} // namespace

Tresult_form::Tresult_form() : Dialog("    finished", {215, 227, 241}) {
    Label1 = std::make_unique<duskline::platform::Label>(
        *this, Rect{12, 8, 113, 25}, "good result?", Font{"Trebuchet MS", 17, true},
        duskline::platform::Colour{0, 0, 255}, duskline::platform::TextAlign::left_top);
    undo_button = answer_button(*this, {128, 8, 90, 25}, "no  -  undo", result_undo);
    ok_button = answer_button(*this, {240, 8, 48, 25}, "yes", result_yes);
    yes_copy_button =
        answer_button(*this, {310, 8, 140, 25}, "yes  -  copy image", result_yes_copy);
    duskline::platform::set_tab_order({yes_copy_button.get(), ok_button.get(), undo_button.get()});
    yes_copy_button->set_focus();

    // Runs after construction, through dispatch.
    duskline::platform::dispatch([this] { FormCreate(); });
}

void Tresult_form::FormCreate() {
    set_client_size(460, 40);
}

int Tresult_form::ShowModal() {
    const int answer = show_modal();
    // Anything but 1 or 6 comes back as 2, e.g. 0 gives result_undo.
    return answer == result_yes || answer == result_yes_copy ? answer : result_undo;
}
