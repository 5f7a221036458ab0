#pragma once

#include <objbase.h>
#include <oleauto.h>

#include <memory>
#include <string>

namespace orv::win {

// COM initialised on this thread as a single-threaded apartment for this object's lifetime.
class ComApartment {
public:
    ComApartment() : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment()
    {
        if (m_initialised)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool m_initialised;
};

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};

// An owned interface pointer, released when it goes out of scope.
template <typename Interface>
using ComRef = std::unique_ptr<Interface, ComRelease>;

template <typename Interface>
ComRef<Interface> createInProcess(REFCLSID classId, REFIID interfaceId)
{
    void* object = nullptr;
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, &object)))
        return nullptr;
    return ComRef<Interface>(static_cast<Interface*>(object));
}

// An owned BSTR, for properties read through automation interfaces.
class BString {
public:
    BString() = default;
    ~BString() { SysFreeString(m_value); }
    BString(const BString&) = delete;
    BString& operator=(const BString&) = delete;

    BSTR* out()
    {
        SysFreeString(m_value);
        m_value = nullptr;
        return &m_value;
    }
    std::wstring text() const { return m_value ? std::wstring(m_value, SysStringLen(m_value)) : std::wstring(); }

private:
    BSTR m_value = nullptr;
};

} // namespace orv::win
