// A fresh main window and result dialog for each test, shown on the offscreen
// platform, and a watch that answers the modal windows the program opens.
#pragma once

#include <memory>

#include <QTest>
#include <gtest/gtest.h>

#include "modal_watch.h"
#include "pd_unit.h"
#include "result_unit.h"

using duskline::test::ModalWatch;
using duskline::test::SeenModal;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Counts the runs of the resize handler from now on.
    std::shared_ptr<int> count_resizes();

    Tpd_form* form() { return form_.get(); }

    // Presses GO as the user does.
    void click_go();

    ModalWatch modals;

private:
    std::unique_ptr<Tpd_form> form_;
    std::unique_ptr<Tresult_form> dialog_;
};
