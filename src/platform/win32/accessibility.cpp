/*
 * Attaches screen-reader annotations to a window's client area through one IAccPropServices
 * instance, created on first use and shared by every call. Names and descriptions are set as fixed
 * strings. A value is served live by a ValueServer, whose function runs each time a reader asks,
 * until clear_accessible_value removes that annotation. Each entry point does nothing when the
 * services could not be had or the window is null.
 */
#include "accessibility.h"

#include <initguid.h>

#include <oleacc.h>

#include <atomic>

#include "native.h"

namespace duskline::platform::win32 {

namespace {

// The lambda runs once. A failed creation is kept as null, so later calls do not try again and
// every caller returns early.
IAccPropServices* services() {
    static IAccPropServices* const the_services = [] {
        // On the user-interface thread, which the clipboard may have
        // initialised already (S_FALSE) or in the other model (then COM
        // serves in the model it has).
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IAccPropServices* found = nullptr;
        if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IAccPropServices, reinterpret_cast<void**>(&found))))
            return static_cast<IAccPropServices*>(nullptr);
        return found;
    }();
    return the_services;
}

// Answers PROPID_ACC_VALUE for one window, from a function of ours.
class ValueServer : public IAccPropServer {
  public:
    explicit ValueServer(std::function<std::wstring()> value) : value_(std::move(value)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IAccPropServer)) {
            *object = static_cast<IAccPropServer*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetPropValue(const BYTE*, DWORD, MSAAPROPID property, VARIANT* value,
                                           BOOL* has_value) override {
        *has_value = FALSE;
        // Initialised first, so the caller finds an empty VARIANT and no value on every path that
        // does not fill it in, including any property other than the value.
        VariantInit(value);
        if (!IsEqualGUID(property, PROPID_ACC_VALUE))
            return S_OK;
        try {
            // Called on every request, so a reader always gets the current value, not one taken
            // when the server was set up.
            const std::wstring text = value_();
            value->vt = VT_BSTR;
            value->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
            *has_value = value->bstrVal != nullptr;
        } catch (...) {
            // A value that cannot be told now is left to Windows' own.
        }
        return S_OK;
    }

  private:
    std::function<std::wstring()> value_;
    // Starts at 1 for the reference of whoever created it with new. Release deletes the object
    // when the count reaches 0.
    std::atomic<ULONG> references_{1};
};

} // namespace

void set_accessible_text(HWND window, AccessibleText which, const std::string& text) {
    IAccPropServices* const annotations = services();
    if (annotations == nullptr || window == nullptr)
        return;
    const MSAAPROPID property =
        which == AccessibleText::name ? PROPID_ACC_NAME : PROPID_ACC_DESCRIPTION;
    annotations->SetHwndPropStr(window, DWORD(OBJID_CLIENT), CHILDID_SELF, property,
                                wide(text).c_str());
}

void serve_accessible_value(HWND window, std::function<std::wstring()> value) {
    IAccPropServices* const annotations = services();
    if (annotations == nullptr || window == nullptr)
        return;
    auto* server = new ValueServer(std::move(value));
    MSAAPROPID property = PROPID_ACC_VALUE;
    annotations->SetHwndPropServer(window, DWORD(OBJID_CLIENT), CHILDID_SELF, &property, 1, server,
                                   ANNO_THIS);
    // The count drops from its initial 1, so the server lives on only through references the
    // annotation took. If none were taken, it is deleted here.
    server->Release(); // the annotation holds it now
}

void clear_accessible_value(HWND window) {
    IAccPropServices* const annotations = services();
    if (annotations == nullptr || window == nullptr)
        return;
    MSAAPROPID property = PROPID_ACC_VALUE;
    annotations->ClearHwndProps(window, DWORD(OBJID_CLIENT), CHILDID_SELF, &property, 1);
}

} // namespace duskline::platform::win32
