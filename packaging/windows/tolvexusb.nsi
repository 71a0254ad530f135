; SPDX-License-Identifier: MIT
; The Windows installer, TolvexUSB-<version>-setup.exe: the programs and their texts into Program
; Files, a Start-menu entry, and an uninstaller listed in Apps & features. "/S" installs and
; uninstalls silently. The build (cmake/WindowsPackage.cmake) says what goes in, in the file
; ${TOLVEX_BUILD}: the version, the publisher, the folder with the files and the files.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "${TOLVEX_BUILD}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TolvexUSB"

Name "TolvexUSB"
OutFile "${TOLVEX_OUTFILE}"
InstallDir "$PROGRAMFILES64\TolvexUSB"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
VIProductVersion "${TOLVEX_VERSION}.0"
VIAddVersionKey "ProductName" "TolvexUSB"
VIAddVersionKey "ProductVersion" "${TOLVEX_VERSION}"
VIAddVersionKey "FileVersion" "${TOLVEX_VERSION}"
VIAddVersionKey "FileDescription" "TolvexUSB ${TOLVEX_VERSION} setup"
VIAddVersionKey "CompanyName" "${TOLVEX_PUBLISHER}"
VIAddVersionKey "LegalCopyright" "MIT License"

!insertmacro MUI_PAGE_LICENSE "${TOLVEX_STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; For every user of the machine, like the folder in Program Files.
Function .onInit
  SetShellVarContext all
FunctionEnd
Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "TolvexUSB"
  SetOutPath "$INSTDIR"
  !insertmacro TolvexInstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"
  !ifdef TOLVEX_WINDOW
    ; Started from the menu, the window works in the user's own folder, as from a Linux menu:
    ; the record file and TolvexUSB.cal go there, not into Program Files, which users may not
    ; write. The shortcut keeps the variable; Windows puts in each user's folder.
    StrCpy $OUTDIR "%USERPROFILE%"
    CreateShortCut "$SMPROGRAMS\TolvexUSB.lnk" "$INSTDIR\${TOLVEX_WINDOW}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${TOLVEX_WINDOW}"
  !endif
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "TolvexUSB"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${TOLVEX_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${TOLVEX_PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there: the folder itself goes only when nothing else is left in it.
; The settings in HKEY_CURRENT_USER\Software\Halvorn\TolvexUSB stay for the next installation.
Section "Uninstall"
  !insertmacro TolvexRemoveFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\TolvexUSB.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
