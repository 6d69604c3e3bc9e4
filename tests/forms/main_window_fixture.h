// A fresh main window, with its result dialog, for each test, shown on the
// front end the build chose, and a watch that answers the modal windows the
// program opens. The tests drive the window through tests/ui, so that the
// same test runs on every front end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "driver.h"
#include "modal_watch.h"
#include "pd_form_probe.h"

using duskline::platform::Rect;
using duskline::test::BoxIcon;
using duskline::test::click;
using duskline::test::Key;
using duskline::test::ModalWatch;
using duskline::test::press_key;
using duskline::test::put_picture_on_clipboard;
using duskline::test::SeenModal;

#ifdef DUSKLINE_TEST_QT_WIDGETS
// The tests that need Qt itself reach the widgets behind the controls.
#include <QTest>

#include "native.h"
using duskline::platform::qt::widget;
using duskline::platform::qt::widget_as;
#endif

// The message after a copy; only a Windows build names the Windows clipboard.
#ifdef _WIN32
inline const char* const copied_message = "The image has been copied to the Windows clipboard.\n\n"
                                          "It can now be pasted into any image editor program.";
#else
inline const char* const copied_message = "The image has been copied to the clipboard.\n\n"
                                          "It can now be pasted into any image editor program.";
#endif

// A paste that fails with message, when allocations picture buffers are to
// be had (-1: any number), leaves the window exactly as it was.
void expect_failed_paste_changes_nothing(Tpd_form_probe& w, ModalWatch& modals, int64_t allocations,
                                         const std::string& message);
// The same of any other way a picture comes in (load).
void expect_failed_load_changes_nothing(Tpd_form_probe& w, ModalWatch& modals, int64_t allocations,
                                        const std::string& message,
                                        const std::function<void()>& load);

// The drop tests' photograph, a 300 x 200 picture of one colour (9, 8, 7),
// taken in without a message, the clipboard's text "left alone" as it was.
void expect_dropped_photo_shown(Tpd_form_probe& w, ModalWatch& modals);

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
