// SPDX-License-Identifier: MIT
// hold_file PATH MILLISECONDS: opens PATH for itself alone, as a virus scanner
// or a cloud-sync client does for a moment, writes "held" to its standard
// output once it has it, and lets it go after MILLISECONDS. Status 1 when PATH
// does not open.
#include <cwchar>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "held", 4, &written, nullptr);
    ::Sleep(DWORD(std::wcstoul(argv[2], nullptr, 10)));
    ::CloseHandle(file);
    return 0;
}
