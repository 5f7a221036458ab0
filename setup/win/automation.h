#pragma once

#include "win/com.h"

#include <windows.h>
#include <oaidl.h>

#include <span>
#include <string>

namespace orv::setup {

// An owned VARIANT, cleared when it goes out of scope.
class Variant {
public:
    Variant() { VariantInit(&m_value); }
    ~Variant() { VariantClear(&m_value); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* get() { return &m_value; }
    const VARIANT* get() const { return &m_value; }

    // The value converted to text or an integer; throws when it can't be converted.
    std::wstring text() const;
    int integer() const;

private:
    VARIANT m_value;
};

// An automation object reached by late binding: members are called by name, and every
// failure throws.
class AutomationObject {
public:
    explicit AutomationObject(win::ComRef<IDispatch> object);

    void get(const wchar_t* name, Variant& result) const;
    void put(const wchar_t* name, VARIANT value) const;
    // Arguments in the order of the member's signature.
    void call(const wchar_t* name, std::span<VARIANT> arguments, Variant& result) const;
    // The object's enumerator (the member DISPID_NEWENUM).
    win::ComRef<IEnumVARIANT> enumerator() const;

private:
    DISPID memberId(const wchar_t* name) const;
    void invoke(DISPID member, WORD flags, DISPPARAMS& parameters, Variant* result) const;

    win::ComRef<IDispatch> m_object;
};

// Binds a display name such as a directory-service path to its automation object, the way a
// script's object lookup does.
win::ComRef<IDispatch> BindObjectByName(const std::wstring& displayName);

// The automation object held by a VARIANT of type VT_DISPATCH; throws for any other type.
win::ComRef<IDispatch> dispatchOf(const Variant& value);

} // namespace orv::setup
