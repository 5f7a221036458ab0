/*
 * Implements the web service, its children and its sites on top of late-bound IIS directory
 * objects, with UTF-8 text outside and UTF-16 inside. Binding the service comes first; it then
 * lists children or creates a site and returns its number, by which the site object can be fetched
 * to set properties and call methods. Text arguments borrow their strings from local Variants,
 * which must outlive the call. Failed automation calls throw, but a failed enumeration step just
 * ends the list.
 */
#include "win/iis_web_server.h"

#include "win/automation.h"
#include "win/text_conversion.h"

#include <windows.h>

#include <stdexcept>

namespace orv::setup {
namespace {

std::string textProperty(const AutomationObject& object, const wchar_t* name)
{
    Variant value;
    object.get(name, value);
    return win::wideToUtf8(value.text());
}

// A BSTR VARIANT for a text argument; its owner clears it.
void setText(Variant& variant, std::string_view text)
{
    // The type is set before the allocation, which does no harm on failure: clearing a VT_BSTR
    // with a null pointer frees nothing.
    V_VT(variant.get()) = VT_BSTR;
    V_BSTR(variant.get()) = SysAllocString(win::utf8ToWide(text).c_str());
    if (!V_BSTR(variant.get()))
        throw std::bad_alloc();
}

class IisSite final : public WebSiteObject {
public:
    explicit IisSite(AutomationObject object) : m_object(std::move(object)) {}

    void setProperty(std::string_view name, const PropertyValue& value) override
    {
        Variant argument;
        if (const auto* text = std::get_if<std::string>(&value)) {
            setText(argument, *text);
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            V_VT(argument.get()) = VT_BOOL;
            // VARIANT_TRUE is -1, not 1, so the flag can't be stored as it is.
            V_BOOL(argument.get()) = *flag ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            V_VT(argument.get()) = VT_I4;
            V_I4(argument.get()) = std::get<int>(value);
        }
        m_object.put(win::utf8ToWide(name).c_str(), *argument.get());
    }

    void call(std::string_view method) override
    {
        Variant result;
        m_object.call(win::utf8ToWide(method).c_str(), {}, result);
    }

private:
    AutomationObject m_object;
};

class IisChild final : public WebServiceChild {
public:
    explicit IisChild(AutomationObject object) : m_object(std::move(object)) {}

    std::string className() override { return textProperty(m_object, L"Class"); }
    std::string name() override { return textProperty(m_object, L"name"); }

    std::string rootDirectoryPath() override
    {
        Variant path;
        m_object.get(L"ADsPath", path);
        const AutomationObject root(BindObjectByName(path.text() + L"/ROOT"));
        return textProperty(root, L"Path");
    }

    std::vector<std::string> serverBindings() override
    {
        Variant bindings;
        m_object.get(L"ServerBindings", bindings);
        // A value that isn't an array is taken as a single binding and gives a list of one.
        if (!(V_VT(bindings.get()) & VT_ARRAY))
            return {win::wideToUtf8(bindings.text())};
        SAFEARRAY* array = V_ARRAY(bindings.get());
        LONG lower = 0;
        LONG upper = -1;
        if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower))
            || FAILED(SafeArrayGetUBound(array, 1, &upper)))
            throw std::runtime_error("unreadable server bindings");
        std::vector<std::string> texts;
        // Both bounds are inclusive, and the lower one needn't be 0. An empty array has its upper
        // bound one below the lower, so the loop doesn't run and the list is empty.
        for (LONG i = lower; i <= upper; ++i) {
            Variant element;
            if (FAILED(SafeArrayGetElement(array, &i, element.get())))
                throw std::runtime_error("unreadable server binding");
            texts.push_back(win::wideToUtf8(element.text()));
        }
        return texts;
    }

private:
    AutomationObject m_object;
};

class IisWebService final : public WebService {
public:
    IisWebService() : m_object(BindObjectByName(L"IIS://localhost/W3SVC")) {}

    std::unique_ptr<WebServiceChild> nextChild() override
    {
        // The enumerator is made on the first call and kept without a reset, so one service object
        // walks its children once.
        if (!m_children)
            m_children = m_object.enumerator();
        Variant child;
        ULONG fetched = 0;
        if (m_children->Next(1, child.get(), &fetched) != S_OK || fetched != 1)
            return nullptr;
        return std::make_unique<IisChild>(AutomationObject(dispatchOf(child)));
    }

    int createNewSite(std::string_view description, std::string_view binding, std::string_view rootPath) override
    {
        Variant bindings;
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
        if (!array)
            throw std::bad_alloc();
        // Handing the array to the Variant at once gets it destroyed if a later step throws.
        V_VT(bindings.get()) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(bindings.get()) = array;
        Variant first;
        setText(first, binding);
        LONG index = 0;
        // SafeArrayPutElement stores its own copy, so the local Variant still clears its own
        // string.
        if (FAILED(SafeArrayPutElement(array, &index, first.get())))
            throw std::runtime_error("the bindings can't be built");

        Variant descriptionText;
        setText(descriptionText, description);
        Variant pathText;
        setText(pathText, rootPath);
        VARIANT arguments[3];
        // These plain VARIANTs share the strings of the Variants above and must not be cleared, or
        // the strings would be freed twice.
        arguments[0] = *descriptionText.get();
        V_VT(&arguments[1]) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&arguments[1]) = bindings.get();
        arguments[2] = *pathText.get();
        Variant number;
        m_object.call(L"CreateNewSite", arguments, number);
        return number.integer();
    }

    std::unique_ptr<WebSiteObject> webServer(int siteNumber) override
    {
        Variant className;
        setText(className, "IIsWebServer");
        LONG number = siteNumber;
        VARIANT arguments[2];
        arguments[0] = *className.get();
        V_VT(&arguments[1]) = VT_BYREF | VT_I4;
        // The number goes by reference, so it needs a LONG that lives until the call returns.
        V_I4REF(&arguments[1]) = &number;
        Variant site;
        m_object.call(L"GetObject", arguments, site);
        return std::make_unique<IisSite>(AutomationObject(dispatchOf(site)));
    }

private:
    AutomationObject m_object;
    win::ComRef<IEnumVARIANT> m_children;
};

} // namespace

std::unique_ptr<WebService> IisWebServerHost::bindWebService()
{
    return std::make_unique<IisWebService>();
}

bool IisWebServerHost::directoryExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(win::utf8ToWide(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled
    // out or a missing path would pass as a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace orv::setup
