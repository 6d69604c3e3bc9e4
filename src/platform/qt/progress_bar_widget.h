// The Qt widget behind a ProgressBar (controls.h): one continuous bar in the highlight
// colour inside a thin sunken edge; it never takes the focus.
//
// Setting a position redraws the bar at once, but only when what it shows
// changes: the filled width is (inside width * position / maximum) pixels,
// so over a run of thousands of rows it is drawn at most once per pixel of
// progress rather than once per row.
#pragma once

#include <QWidget>

namespace duskline::platform::qt {

class ProgressBarWidget : public QWidget {
    Q_OBJECT

  public:
    ProgressBarWidget(QWidget* parent, const QRect& bounds, int maximum);

    int value() const { return value_; }
    int maximum() const { return maximum_; }
    // Held within 0 .. maximum.
    void setValue(int value);
    void setMaximum(int maximum);

  signals:
    void valueChanged(int value);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int filled_width(int value) const;

    int value_ = 0;
    int maximum_;
};

} // namespace duskline::platform::qt
