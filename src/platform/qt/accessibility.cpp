// The program's own widgets as screen readers see them, through Qt's
// accessibility (AT-SPI on Linux). Qt's defaults describe the sliders by
// their raw positions (30 where the read-out says "+10"), give the progress
// bar, a widget of ours, no value, and take a top-level window of ours for a
// mere container ("filler"). The interfaces here put that right; everything
// else keeps Qt's own. The picture is a graphic, described by its size.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include <cmath>
#include <string>

#include "application_object.h"
#include "display_widget.h"
#include "form_widget.h"
#include "progress_bar_widget.h"
#include "slider_widget.h"

namespace duskline::platform::qt {

namespace {

// A slider whose value is what its read-out says (Slider::spoken_value): the
// number for the value interface, the text for the value a reader speaks.
// A widget of ours with a value: its value interface, and its value as the
// text a reader speaks.
class ValueAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    ValueAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return value_text();
        return QAccessibleWidget::text(t);
    }

  protected:
    virtual QString value_text() const = 0;
};

class SliderAccessible : public ValueAccessible {
  public:
    explicit SliderAccessible(SliderWidget* slider)
        : ValueAccessible(slider, QAccessible::Slider) {}

    QVariant currentValue() const override { return number(slider()->value()); }
    QVariant minimumValue() const override { return number(0); }
    QVariant maximumValue() const override { return number(slider()->maximum()); }
    QVariant minimumStepSize() const override {
        const int max = slider()->maximum();
        return max > 0 ? (number(max) - number(0)) / max : 0.0;
    }
    // The position whose value lies nearest, the values being spread evenly.
    void setCurrentValue(const QVariant& value) override {
        const double low = number(0), high = number(slider()->maximum());
        const double wanted = value.toDouble();
        const int position =
            high > low ? int(std::lround((wanted - low) / (high - low) * slider()->maximum()))
                       : int(std::lround(wanted));
        slider()->set_position(position);
    }

  protected:
    QString value_text() const override { return spoken(slider()->value()); }

  private:
    SliderWidget* slider() const { return static_cast<SliderWidget*>(widget()); }

    QString spoken(int position) const {
        const auto* value = slider()->spoken_value;
        if (value == nullptr || !*value)
            return QString::number(position);
        return QString::fromStdString((*value)(position)).trimmed();
    }
    double number(int position) const {
        bool ok = false;
        const double n = spoken(position).toDouble(&ok); // "+10" reads as 10
        return ok ? n : position;
    }
};

class ProgressBarAccessible : public ValueAccessible {
  public:
    explicit ProgressBarAccessible(ProgressBarWidget* bar)
        : ValueAccessible(bar, QAccessible::ProgressBar) {}

    QVariant currentValue() const override { return bar()->value(); }
    QVariant minimumValue() const override { return 0; }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumStepSize() const override { return 1; }
    void setCurrentValue(const QVariant&) override {} // the run's alone to set

  protected:
    QString value_text() const override { return QString::number(bar()->value()); }

  private:
    ProgressBarWidget* bar() const { return static_cast<ProgressBarWidget*>(widget()); }
};

// Qt asks once for each class of the object's, its own first. Our widgets
// have no meta-objects of their own, so they are told apart by their types.
QAccessibleInterface* accessible_for(const QString&, QObject* object) {
    if (auto* slider = dynamic_cast<SliderWidget*>(object))
        return new SliderAccessible(slider);
    if (auto* bar = dynamic_cast<ProgressBarWidget*>(object))
        return new ProgressBarAccessible(bar);
    if (auto* form = dynamic_cast<FormWidget*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    if (auto* display = dynamic_cast<DisplayWidget*>(object))
        return new QAccessibleWidget(display, QAccessible::Graphic);
    return nullptr;
}

} // namespace

void install_accessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(accessible_for);
        return true;
    }();
    (void)installed;
}

} // namespace duskline::platform::qt
