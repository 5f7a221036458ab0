/*
 * Starts a program with a modified copy of this process's environment, waits for it up to a limit,
 * and reports its exit code, running time and whether it had to be killed. childEnvironment()
 * serves both platforms; the rest is separate for each. Windows builds one quoted command line and
 * waits on the process handle. Elsewhere the child's two output streams go through pipes, and the
 * parent reads them until both end before it collects the exit status.
 */
#include "testing/child_process.h"

#ifdef _WIN32
#include <windows.h>

#include "win/text_conversion.h"
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

#include <memory>
#include <stdexcept>

#ifndef _WIN32
extern "C" char** environ;
#endif

namespace orv::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> entries;
#ifdef _WIN32
    const std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> block(GetEnvironmentStringsW(),
                                                                             &FreeEnvironmentStringsW);
    // The block is a run of null-terminated strings closed by an empty one, so each step skips the
    // text and its terminator.
    for (const wchar_t* entry = block.get(); *entry; entry += wcslen(entry) + 1)
        entries.push_back(win::wideToUtf8(entry));
#else
    for (char** entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
#endif
    return entries;
}

// Drops every inherited entry whose name is in changes, then adds those that have a value. A
// replaced variable thus appears once, and one mapped to nullopt not at all. Names are compared
// case-sensitively.
std::vector<std::string> childEnvironment(const EnvironmentChanges& changes)
{
    std::vector<std::string> result;
    for (auto& entry : currentEnvironment()) {
        if (!changes.contains(entry.substr(0, entry.find('='))))
            result.push_back(std::move(entry));
    }
    for (const auto& [name, value] : changes) {
        if (value)
            result.push_back(name + "=" + *value);
    }
    return result;
}

#ifdef _WIN32

std::wstring quoteArgument(const std::wstring& argument)
{
    // The quoting CommandLineToArgvW undoes: backslashes are literal unless they precede a quote.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote: one backslash and
        // a quote become three backslashes and a quote. Before other characters their number stays
        // as it is.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Trailing backslashes stand before the closing quote, so they are doubled to keep it from
    // being read as an escaped one.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

#endif

} // namespace

#ifdef _WIN32

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const EnvironmentChanges& environment, std::chrono::milliseconds limit)
{
    const std::wstring program = win::utf8ToWide(path);
    std::wstring commandLine = quoteArgument(program);
    for (const auto& argument : arguments)
        commandLine += L" " + quoteArgument(win::utf8ToWide(argument));
    std::wstring block;
    for (const auto& entry : childEnvironment(environment))
        block += win::utf8ToWide(entry) + L'\0';
    // An environment block ends with an empty string, hence a second terminator after that of the
    // last entry.
    block += L'\0';

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const auto started = Clock::now();
    // CreateProcessW may write to the command line, so it gets the string's own buffer. The flag
    // tells it that the block is UTF-16.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        block.data(), nullptr, &startup, &info))
        throw std::runtime_error("cannot start " + path);
    const std::unique_ptr<void, HandleCloser> process(info.hProcess);
    CloseHandle(info.hThread);

    ProgramRun run;
    if (WaitForSingleObject(info.hProcess, static_cast<DWORD>(limit.count())) == WAIT_TIMEOUT) {
        run.timedOut = true;
        TerminateProcess(info.hProcess, 1);
        // Termination is asynchronous; without this wait the exit code could still read as "still
        // active". A killed program reports 1, the code given above.
        WaitForSingleObject(info.hProcess, INFINITE);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(info.hProcess, &exitCode);
    run.exitCode = static_cast<int>(exitCode);
    run.elapsed = Clock::now() - started;
    return run;
}

#else

namespace {

// A pipe that children started from other threads meanwhile do not inherit, so that each run's
// output ends with its own child.
bool openPipe(int ends[2])
{
    return pipe(ends) == 0 && fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 && fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0;
}

} // namespace

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const EnvironmentChanges& environment, std::chrono::milliseconds limit)
{
    std::vector<std::string> argumentStrings{path};
    argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
    // These pointers refer to the strings' own buffers, so argumentStrings and environmentStrings
    // must stay unchanged until execve. Both arrays are built before the fork, which leaves the
    // child nothing to allocate.
    std::vector<char*> argv;
    for (auto& argument : argumentStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentStrings = childEnvironment(environment);
    std::vector<char*> envp;
    for (auto& entry : environmentStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2];
    int err[2];
    if (!openPipe(out) || !openPipe(err))
        throw std::runtime_error("pipe failed");
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // The copies made by dup2 do not carry the close-on-exec flag, so standard output and
        // error survive execve while the original ends do not.
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]), close(out[1]), close(err[0]), close(err[1]);
        execve(path.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the parent's exit handlers and buffered
        // output, and the caller sees exit code 127.
        _exit(127);
    }
    // The parent must give up its write ends, or the reads below would never reach end of file.
    close(out[1]);
    close(err[1]);

    ProgramRun run;
    pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.standardOutput, &run.standardError};
    int open = 2;
    const auto deadline = started + limit;
    // Both pipes are watched together, so a child that fills one is not stuck while the parent
    // waits on the other. The loop ends when both are closed, not when the child exits.
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The rest is cut to whole milliseconds, so less than one left counts as expired.
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        if (poll(streams, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const auto n = read(streams[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(streams[i].fd);
                // poll ignores a negative descriptor, and the clean-up after the loop skips it.
                streams[i].fd = -1;
                --open;
            }
        }
    }
    for (const auto& stream : streams) {
        if (stream.fd >= 0)
            close(stream.fd);
    }
    int status = 0;
    // Reaps the child on every path, also after a kill, so that no zombie remains.
    waitpid(child, &status, 0);
    run.elapsed = Clock::now() - started;
    // A child ended by a signal has no exit code and reports -1, as one killed at the limit does.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

#endif

} // namespace orv::testing
