// A fresh main window, with its result dialog, for each test, shown on the
// offscreen platform, and a watch that answers the modal windows the program
// opens.
#pragma once

#include <memory>

#include <QTest>
#include <gtest/gtest.h>

#include "modal_watch.h"
#include "native.h"
#include "pd_form_probe.h"

using duskline::platform::Rect;
using duskline::platform::qt::widget;
using duskline::platform::qt::widget_as;
using duskline::test::ModalWatch;
using duskline::test::SeenModal;

// The message after a copy; only a Windows build names the Windows clipboard.
#ifdef _WIN32
inline const char* const copied_message = "The image has been copied to the Windows clipboard.\n\n"
                                          "It can now be pasted into any image editor program.";
#else
inline const char* const copied_message = "The image has been copied to the clipboard.\n\n"
                                          "It can now be pasted into any image editor program.";
#endif

// Puts a width x height picture on the clipboard as an image, the way another
// window of this process would: pixel (x, y) is red x * 7, green y * 3, blue
// x + y, each modulo 256.
void put_picture_on_clipboard(int width, int height);

// Clicks a control with the mouse, as the user does.
void click(const duskline::platform::Control& control);

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Counts the runs of the resize handler from now on.
    std::shared_ptr<int> count_resizes();

    Tpd_form* form() { return form_.get(); }
    Tpd_form_probe& window() { return *probe_; }

    // Presses GO as the user does.
    void click_go();

    ModalWatch modals;

  private:
    std::unique_ptr<Tpd_form> form_;
    std::unique_ptr<Tpd_form_probe> probe_;
};
