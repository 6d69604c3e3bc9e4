#include "application_object.h"

#include <exception>

#include <QFont>
#include <QProxyStyle>
#include <QStyleFactory>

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
