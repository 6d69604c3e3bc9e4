#include "context_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include "events.h"
#include "native.h"

namespace duskline::platform {

class ContextMenu::Native {
  public:
    explicit Native(QWidget* owner) : owner(owner) {
        owner->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    QWidget* owner;
};

ContextMenu::ContextMenu(Control& owner) : native_(std::make_unique<Native>(qt::widget(owner))) {}

ContextMenu::~ContextMenu() = default;

void ContextMenu::add(const std::string& text, const std::string& keys,
                      std::function<void()> handler) {
    // The keys are shown in the menu's shortcut column. The window's own
    // shortcut answers them: the action's is bound to the owner's focus,
    // which the picture never takes, so the two never compete.
    auto* action = new QAction(QString::fromStdString(text), native_->owner);
    action->setShortcut(QKeySequence(QString::fromStdString(keys)));
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, action,
                     [handler = std::move(handler)] { dispatch(handler); });
    native_->owner->addAction(action);
}

} // namespace duskline::platform
