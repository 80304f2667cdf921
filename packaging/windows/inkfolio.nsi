; SPDX-License-Identifier: MIT
; Inkfolio's installer for 64-bit Windows, in Russian. build.sh gives it
; VERSION, DIST (the folder with the program's files), OUTFILE and ICON.
; What it installs is listed file by file, so that the uninstaller removes
; exactly that and leaves a folder the user chose alone when it holds more.
;
; It installs for the current user (no administrator rights needed: the user's
; own Programs folder, Start menu and HKCU) or, for an administrator who chooses
; so, for all users (Program Files, the common Start menu, HKLM). Silently, /S
; installs for the current user and /S /AllUsers for all users; /D=FOLDER, last,
; chooses the folder.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; The installed files get the time of their installation, so the installer
; stores none of the build's.
SetDateSave off

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Inkfolio"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Inkfolio"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE \
    "Установить Inkfolio для всех пользователей может только администратор."
!define MULTIUSER_INIT_FUNCTIONQUIT QuitUnchanged
; The uninstaller finds its installation by its own folder (un.onInit).
!define MULTIUSER_NOUNINSTALL
!include "MultiUser.nsh"
!include "MUI2.nsh"
!include "LogicLib.nsh"

Name "Inkfolio"
OutFile "${OUTFILE}"
BrandingText "Inkfolio ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunFromStartMenu

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${DIST}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

LangString RUNNING ${LANG_RUSSIAN} "Inkfolio запущен. Закройте его и нажмите «Повтор»; «Отмена» прервёт установку, ничего не изменив."
LangString UN_RUNNING ${LANG_RUSSIAN} "Inkfolio запущен. Закройте его и нажмите «Повтор»; «Отмена» прервёт удаление, ничего не изменив."
LangString NOT_REMOVED ${LANG_RUSSIAN} "Прежнюю версию Inkfolio в $R0 удалить не удалось."
LangString UN_ADMIN_NEEDED ${LANG_RUSSIAN} "Inkfolio установлен для всех пользователей: удалить его может только администратор."

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "Inkfolio"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка Inkfolio"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "MIT"

; Ends the setup with exit code 2, before it has changed anything.
!macro QUIT_UNCHANGED
    SetErrorLevel 2
    Quit
!macroend

Function QuitUnchanged
    !insertmacro QUIT_UNCHANGED
FunctionEnd

; CloseRunningCopies and un.CloseRunningCopies: while a program of the
; installation in folder $R0 runs (Windows keeps a running program's file open and
; lets no one write to it), asks the user to close it. Silently, or when the user
; cancels, ends the setup unchanged.
!macro HELD_BY_A_RUNNING_COPY FILE
    ${If} ${FileExists} "${FILE}"
        ClearErrors
        FileOpen $1 "${FILE}" a
        ${If} ${Errors}
            StrCpy $0 1
        ${Else}
            FileClose $1
        ${EndIf}
    ${EndIf}
!macroend

!macro CLOSE_RUNNING_COPIES PREFIX MESSAGE
Function ${PREFIX}CloseRunningCopies
    Push $0
    Push $1
    ${Do}
        StrCpy $0 0
        !insertmacro HELD_BY_A_RUNNING_COPY "$R0\inkfolio.exe"
        !insertmacro HELD_BY_A_RUNNING_COPY "$R0\bmpconv.exe"
        ${If} $0 = 0
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(${MESSAGE})" /SD IDCANCEL IDRETRY retry
        !insertmacro QUIT_UNCHANGED
        retry:
    ${Loop}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_COPIES "" RUNNING
!insertmacro CLOSE_RUNNING_COPIES "un." UN_RUNNING

; A folder given with /D= is kept over the install mode's own. A silent install
; for all users without administrator rights ends at once, where MultiUser.nsh
; would wait for the user to close its message.
Function .onInit
    SetRegView 64
    ${If} ${Silent}
        ${GetParameters} $R9
        ClearErrors
        ${GetOptions} $R9 "/AllUsers" $R8
        ${IfNot} ${Errors}
            UserInfo::GetAccountType
            Pop $R9
            ${If} $R9 != "Admin"
            ${AndIf} $R9 != "Power"
                !insertmacro QUIT_UNCHANGED
            ${EndIf}
        ${EndIf}
    ${EndIf}
    StrCpy $R9 "$INSTDIR"
    !insertmacro MULTIUSER_INIT
    ${If} $R9 != ""
        StrCpy $INSTDIR "$R9"
    ${EndIf}
FunctionEnd

; An installation already there for the same users, of this version or an older
; one, is removed by its own uninstaller, which knows its files, so that nothing of
; it is left and there is one entry in the installed programs.
Function RemovePreviousInstallation
    ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 == ""
    ${OrIfNot} ${FileExists} "$R0\uninstall.exe"
        Return
    ${EndIf}
    Call CloseRunningCopies
    ; In place (_?=), so that ExecWait waits for it and has its exit code.
    ClearErrors
    ExecWait '"$R0\uninstall.exe" /S _?=$R0' $0
    ${If} ${Errors}
    ${OrIf} $0 <> 0
        MessageBox MB_OK|MB_ICONSTOP "$(NOT_REMOVED)" /SD IDOK
        SetErrorLevel 1
        Quit
    ${EndIf}
    Delete "$R0\uninstall.exe"
    RMDir "$R0"
FunctionEnd

Section
    StrCpy $R0 "$INSTDIR"
    Call CloseRunningCopies
    Call RemovePreviousInstallation
    SetOutPath "$INSTDIR"
    File "${DIST}\inkfolio.exe"
    File "${DIST}\bmpconv.exe"
    File "${DIST}\qt.conf"
    File "${DIST}\LICENSE.txt"
    SetOutPath "$INSTDIR\translations"
    File "${DIST}\translations\qtbase_ru.qm"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The program opens and saves in its working folder, which a shortcut takes from
    ; $OUTDIR. The user's own folder, expanded for whoever starts it: an ordinary user
    ; cannot write into the installation's folder under Program Files.
    StrCpy $OUTDIR "%USERPROFILE%"
    CreateShortcut "$SMPROGRAMS\Inkfolio.lnk" "$INSTDIR\inkfolio.exe" "" \
        "$INSTDIR\inkfolio.exe" 0

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Inkfolio"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\inkfolio.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Inkfolio"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; The finish page's "run" goes through the desktop's shell and the Start menu's
; entry: the shell starts the program with the user's own rights even when this
; setup runs as administrator, and in the folder that the entry names.
Function RunFromStartMenu
    Exec '"$WINDIR\explorer.exe" "$SMPROGRAMS\Inkfolio.lnk"'
FunctionEnd

; The installation for all users is the one that HKLM names; any other is the
; current user's.
Function un.onInit
    SetRegView 64
    StrCpy $R0 "$INSTDIR"
    Call un.CloseRunningCopies
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == "$INSTDIR"
        UserInfo::GetAccountType
        Pop $1
        ${If} $1 != "Admin"
            MessageBox MB_OK|MB_ICONSTOP "$(UN_ADMIN_NEEDED)" /SD IDOK
            !insertmacro QUIT_UNCHANGED
        ${EndIf}
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\Inkfolio.lnk"
    Delete "$INSTDIR\inkfolio.exe"
    Delete "$INSTDIR\bmpconv.exe"
    Delete "$INSTDIR\qt.conf"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\translations\qtbase_ru.qm"
    RMDir "$INSTDIR\translations"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
