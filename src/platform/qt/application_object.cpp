#include "application_object.h"

#include <exception>

#include <QFont>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "events.h"

namespace duskline::platform::qt {

namespace {

// Every slider's thumb is 24 pixels long along its track.
constexpr int slider_thumb_length = 24;

class ClassicStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SliderLength)
            return slider_thumb_length;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // The focus frame: a solid white line around a solid black one, so that
    // one of the two stands out at least 3:1 from any colour behind it (the
    // classic dotted grey line is 2.4:1 on the window's grey).
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameFocusRect) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        const QRect outer = option->rect.adjusted(0, 0, -1, -1);
        painter->setPen(QPen(Qt::white, 1));
        painter->drawRect(outer);
        painter->setPen(QPen(Qt::black, 1));
        painter->drawRect(outer.adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

} // namespace

ApplicationObject::ApplicationObject(int& argc, char** argv) : QApplication(argc, argv) {}

bool ApplicationObject::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_failure(std::current_exception());
        return false;
    }
}

void set_up_application(const QString& title) {
    install_accessibility();
    // The proxy takes ownership of the base style, the application of the proxy.
    QApplication::setStyle(new ClassicStyle(QStyleFactory::create(QStringLiteral("Windows"))));
    // Only the name: a display name would be appended to every window caption
    // by some window systems. applicationDisplayName() falls back to it.
    QCoreApplication::setApplicationName(title);
    // Metric-compatible or nearest faces where the named fonts are missing.
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    QFont::insertSubstitutions(QStringLiteral("Trebuchet MS"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

} // namespace duskline::platform::qt
