// SPDX-License-Identifier: MIT
// mail_handler LOG LINK: stands in for the mail program that the shell starts for
// a "mailto:" link. Writes to LOG how it was asked to show its window (WinMain's
// show command, and STARTUPINFO's when it carries one) and the link, one a line.
#include <cstdio>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int show) {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!arguments || count != 3)
        return 2;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    FILE* log = _wfopen(arguments[1], L"w");
    if (!log)
        return 1;
    std::fprintf(log, "%d\n%d\n%ls\n", show,
                 (startup.dwFlags & STARTF_USESHOWWINDOW) ? int(startup.wShowWindow) : -1,
                 arguments[2]);
    std::fclose(log);
    return 0;
}
