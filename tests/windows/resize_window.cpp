// SPDX-License-Identifier: MIT
// resize_window TITLE WIDTH HEIGHT: asks each shown top-level window captioned TITLE for a
// frame of WIDTH by HEIGHT, as another program may (SetWindowPos), and writes a line for each:
// its client size before and after the request, and "sizing" or "fixed" for its frame (a
// sizing frame gives the sizing cursor at its edges and Size in its window menu).
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>

namespace {

struct Request {
    const wchar_t* title;
    int width, height;
    std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM into) {
    auto& request = *reinterpret_cast<Request*>(into);
    wchar_t caption[256] = L"";
    ::GetWindowTextW(window, caption, 256);
    if (::IsWindowVisible(window) && std::wcscmp(caption, request.title) == 0)
        request.found.push_back(window);
    return TRUE;
}

std::string clientSize(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return std::to_string(client.right) + "x" + std::to_string(client.bottom);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4)
        return 2;
    Request request{argv[1],
                    int(std::wcstol(argv[2], nullptr, 10)),
                    int(std::wcstol(argv[3], nullptr, 10)),
                    {}};
    ::EnumWindows(collect, reinterpret_cast<LPARAM>(&request));
    for (HWND window : request.found) {
        const std::string before = clientSize(window);
        ::SetWindowPos(window, nullptr, 0, 0, request.width, request.height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const bool sizing = ::GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME;
        std::printf("%s %s %s\n", before.c_str(), clientSize(window).c_str(),
                    sizing ? "sizing" : "fixed");
    }
    return request.found.empty() ? 1 : 0;
}
