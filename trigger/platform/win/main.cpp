// orvtrigger for Windows: a windowed program without a window. It gathers this computer's
// facts, sends one scan request and, with /showresult, tells the outcome in a message box.

#include "core/scan_request.h"
#include "platform/http_request.h"
#include "platform/win/scan_facts.h"
#include "win/text_conversion.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <vector>

namespace orv::trigger {
namespace {

class WindowsTriggerPlatform final : public TriggerPlatform {
public:
    ScanFacts gatherFacts() override { return gatherWindowsScanFacts(); }
    bool sendRequest(const std::string& url) override
    {
        m_outcome = httpGet(url);
        return m_outcome.succeeded();
    }
    std::string lastFailureReason() const override { return failureReason(m_outcome); }
    void showInformation(const std::string& text) override { show(text, L"Information", MB_ICONINFORMATION); }
    void showError(const std::string& text) override { show(text, L"Error", MB_ICONERROR); }

private:
    RequestOutcome m_outcome;

    static void show(const std::string& text, const wchar_t* title, UINT icon)
    {
        MessageBoxW(nullptr, win::utf8ToWide(text).c_str(), title, MB_OK | icon);
    }
};

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> argv(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    std::vector<std::string> arguments;
    for (int i = 1; argv && i < count; ++i)
        arguments.push_back(win::wideToUtf8(argv.get()[i]));
    return arguments;
}

} // namespace
} // namespace orv::trigger

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        orv::trigger::WindowsTriggerPlatform platform;
        return orv::trigger::runScanRequest(orv::trigger::commandLineArguments(), platform);
    } catch (...) {
        return 0;
    }
}
