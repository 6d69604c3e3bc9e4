#include "context_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>
#include <vector>

#include "events.h"
#include "native.h"

namespace duskline::platform {

class ContextMenu::Native {
  public:
    explicit Native(QWidget* owner) : owner(owner) {
        owner->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    QWidget* owner;
    std::vector<QAction*> check_items;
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

int ContextMenu::add_check(const std::string& text, const std::string& keys,
                           std::function<void()> handler) {
    add(text, keys, std::move(handler));
    QAction* action = native_->owner->actions().back();
    action->setCheckable(true);
    native_->check_items.push_back(action);
    return int(native_->check_items.size()) - 1;
}

void ContextMenu::set_checked(int item, bool checked) {
    native_->check_items.at(size_t(item))->setChecked(checked);
}

bool ContextMenu::checked(int item) const {
    return native_->check_items.at(size_t(item))->isChecked();
}

} // namespace duskline::platform
