#include "context_menu.h"

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <vector>

#include "events.h"
#include "native.h"

namespace duskline::platform {

namespace {

constexpr const char* shortcut_gap = "   ";

} // namespace

// The owner's window is subclassed: a right click, the menu key or
// Shift+F10 over it (WM_CONTEXTMENU) opens the menu there.
class ContextMenu::Native {
  public:
    static constexpr UINT_PTR subclass_id = 0xC0E7;

    explicit Native(HWND owner) : owner(owner) {
        SetWindowSubclass(owner, procedure, subclass_id, reinterpret_cast<DWORD_PTR>(this));
    }
    ~Native() { RemoveWindowSubclass(owner, procedure, subclass_id); }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR, DWORD_PTR self) {
        if (message == WM_CONTEXTMENU) {
            reinterpret_cast<Native*>(self)->open(lparam);
            return 0;
        }
        return DefSubclassProc(window, message, wparam, lparam);
    }

    void open(LPARAM at) {
        POINT place{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        if (at == -1) { // from the keyboard: the top-left corner of the owner
            place = {0, 0};
            ClientToScreen(owner, &place);
        }
        const HMENU menu = CreatePopupMenu();
        for (size_t i = 0; i < commands.size(); ++i)
            AppendMenuW(menu, MF_STRING | (commands[i].checked ? MF_CHECKED : MF_UNCHECKED),
                        UINT_PTR(i + 1), commands[i].text.c_str());
        const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, place.x,
                                                place.y, 0, owner, nullptr));
        DestroyMenu(menu);
        if (chosen >= 1 && chosen <= commands.size())
            dispatch(commands[chosen - 1].handler);
    }

    struct Command {
        std::wstring text; // with its keys after a tab
        std::function<void()> handler;
        bool checked = false; // shown with a check mark (a check item)
    };
    HWND owner;
    std::vector<Command> commands;
    std::vector<size_t> check_items; // their places in commands
};

ContextMenu::ContextMenu(Control& owner) : native_(std::make_unique<Native>(win32::hwnd(owner))) {}

ContextMenu::~ContextMenu() = default;

void ContextMenu::add(const std::string& text, const std::string& keys,
                      std::function<void()> handler) {
    // The keys' column begins where the longest text ends, plus a gap the
    // system chooses: a few pixels under Wine, where "paste new  image" ran
    // into its keys. The spaces before the keys widen it everywhere alike.
    native_->commands.push_back(
        {win32::wide(keys.empty() ? text : text + "\t" + shortcut_gap + keys), std::move(handler)});
}

// The menu is made afresh at each opening, with each check item's mark.
int ContextMenu::add_check(const std::string& text, const std::string& keys,
                           std::function<void()> handler) {
    add(text, keys, std::move(handler));
    native_->check_items.push_back(native_->commands.size() - 1);
    return int(native_->check_items.size()) - 1;
}

void ContextMenu::set_checked(int item, bool checked) {
    native_->commands.at(native_->check_items.at(size_t(item))).checked = checked;
}

bool ContextMenu::checked(int item) const {
    return native_->commands.at(native_->check_items.at(size_t(item))).checked;
}

} // namespace duskline::platform
