; Inkfolio's installer for 64-bit Windows, in Russian. build.sh gives it
; VERSION, DIST (the folder with the program's files), OUTFILE and ICON.
; What it installs is listed file by file, so that the uninstaller removes
; exactly that and leaves a folder the user chose alone when it holds more.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; The installed files get the time of their installation, so the installer
; stores none of the build's.
SetDateSave off
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Inkfolio"

Name "Inkfolio"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Inkfolio"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Inkfolio ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\inkfolio.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${DIST}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "Inkfolio"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка Inkfolio"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "MIT"

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${DIST}\inkfolio.exe"
    File "${DIST}\bmpconv.exe"
    File "${DIST}\qt.conf"
    File "${DIST}\LICENSE.txt"
    SetOutPath "$INSTDIR\translations"
    File "${DIST}\translations\qtbase_ru.qm"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Inkfolio.lnk" "$INSTDIR\inkfolio.exe" "" \
        "$INSTDIR\inkfolio.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Inkfolio"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\inkfolio.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Inkfolio"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Inkfolio.lnk"
    Delete "$INSTDIR\inkfolio.exe"
    Delete "$INSTDIR\bmpconv.exe"
    Delete "$INSTDIR\qt.conf"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\translations\qtbase_ru.qm"
    RMDir "$INSTDIR\translations"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
