/*
 * Drives COM automation objects by member name. A name is first resolved to a DISPID, then
 * property reads, property writes and method calls all go through one invoke, and failed HRESULTs
 * become runtime errors. Results land in a Variant that the caller owns, from which text, an
 * integer or a further object can be taken. COM must be initialised on the calling thread before
 * an object is bound.
 */
#include "win/automation.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace orv::setup {
namespace {

void check(HRESULT result, const char* what)
{
    // The HRESULT is printed as a signed decimal, so access denied, 0x80070005, reads -2147024891.
    if (FAILED(result))
        throw std::runtime_error(std::string(what) + " failed with HRESULT " + std::to_string(result));
}

// The conversion leaves its source unchanged; the headers just don't say so.
void convert(Variant& converted, const VARIANT& source, VARTYPE type, const char* what)
{
    check(VariantChangeType(converted.get(), const_cast<VARIANT*>(&source), 0, type), what);
}

} // namespace

std::wstring Variant::text() const
{
    Variant converted;
    convert(converted, m_value, VT_BSTR, "conversion to text");
    const BSTR text = converted.get()->bstrVal;
    // A null BSTR stands for an empty string. SysStringLen keeps embedded null characters that a
    // search for the terminator would cut off.
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

int Variant::integer() const
{
    Variant converted;
    convert(converted, m_value, VT_I4, "conversion to an integer");
    return converted.get()->lVal;
}

AutomationObject::AutomationObject(win::ComRef<IDispatch> object) : m_object(std::move(object))
{
    if (!m_object)
        throw std::invalid_argument("no automation object");
}

DISPID AutomationObject::memberId(const wchar_t* name) const
{
    DISPID id = DISPID_UNKNOWN;
    auto* names = const_cast<LPOLESTR>(name);
    check(m_object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id), "looking up a member");
    return id;
}

void AutomationObject::invoke(DISPID member, WORD flags, DISPPARAMS& parameters, Variant* result) const
{
    check(m_object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result ? result->get() : nullptr,
                           nullptr, nullptr),
          "an automation call");
}

void AutomationObject::get(const wchar_t* name, Variant& result) const
{
    DISPPARAMS none{};
    invoke(memberId(name), DISPATCH_PROPERTYGET, none, &result);
}

void AutomationObject::put(const wchar_t* name, VARIANT value) const
{
    // Automation requires the new value of a property to be a named argument called
    // DISPID_PROPERTYPUT, hence the counts of 1 argument and 1 named one.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&value, &named, 1, 1};
    invoke(memberId(name), DISPATCH_PROPERTYPUT, parameters, nullptr);
}

void AutomationObject::call(const wchar_t* name, std::span<VARIANT> arguments, Variant& result) const
{
    // Automation takes the arguments last first.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    // The reversed VARIANTs are shallow copies that are not cleared here, so what they point to
    // stays the caller's to free. For (a, b, c) the array holds c, b, a.
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    invoke(memberId(name), DISPATCH_METHOD, parameters, &result);
}

win::ComRef<IEnumVARIANT> AutomationObject::enumerator() const
{
    DISPPARAMS none{};
    Variant value;
    invoke(DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET, none, &value);
    // IDispatch derives from IUnknown and both share the VARIANT's pointer field, so V_UNKNOWN
    // reads either type.
    IUnknown* unknown =
        V_VT(value.get()) == VT_UNKNOWN || V_VT(value.get()) == VT_DISPATCH ? V_UNKNOWN(value.get()) : nullptr;
    if (!unknown)
        throw std::runtime_error("the object has no enumerator");
    void* enumerator = nullptr;
    check(unknown->QueryInterface(IID_IEnumVARIANT, &enumerator), "asking for the enumerator");
    return win::ComRef<IEnumVARIANT>(static_cast<IEnumVARIANT*>(enumerator));
}

win::ComRef<IDispatch> BindObjectByName(const std::wstring& displayName)
{
    IBindCtx* rawContext = nullptr;
    check(CreateBindCtx(0, &rawContext), "creating a bind context");
    // Each raw pointer is wrapped before the next check, so a throw there still releases it.
    const win::ComRef<IBindCtx> context(rawContext);
    IMoniker* rawMoniker = nullptr;
    ULONG eaten = 0;
    check(MkParseDisplayName(context.get(), displayName.c_str(), &eaten, &rawMoniker), "parsing a display name");
    const win::ComRef<IMoniker> moniker(rawMoniker);
    void* object = nullptr;
    check(moniker->BindToObject(context.get(), nullptr, IID_IDispatch, &object), "binding an object");
    return win::ComRef<IDispatch>(static_cast<IDispatch*>(object));
}

win::ComRef<IDispatch> dispatchOf(const Variant& value)
{
    if (V_VT(value.get()) != VT_DISPATCH || !V_DISPATCH(value.get()))
        throw std::runtime_error("not an automation object");
    IDispatch* object = V_DISPATCH(value.get());
    // The VARIANT releases its own reference when cleared, so the returned ComRef needs a separate
    // one.
    object->AddRef();
    return win::ComRef<IDispatch>(object);
}

} // namespace orv::setup
