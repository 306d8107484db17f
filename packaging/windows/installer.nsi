; The per-user NSIS installer of an application. scripts/package runs makensis with these defines:
;   PRODUCT   the product name, from the application file: the install folder, start-menu entry
;             and uninstall entry are named after it
;   COMPANY   the publisher, from the application file
;   VERSION   the release version, MAJOR.MINOR.PATCH
;   STAGE     the Windows layout to install: resources\node.exe and resources\next (the web
;             application)
;   SHELL_EXE the tessory-shell.exe to install, marked as installed by NSIS
;   ICON      the application icon
;   OUTFILE   the installer to write
;
; Besides NSIS's own /S (silent) and /D=<folder>, it takes the flags the shell's updater hands
; it: /P (passive: a progress window and nothing to answer), /R (start the program again once
; installed), /UPDATE (an update of an installed copy: the start-menu entry stays as the user
; left it) and /ARGS <argument> (the last flag: the one argument the restarted program gets; the
; updater puts the program's whole command line into it, in characters that neither this
; script's nor the stub's reading of the command line can take for anything else). The user's
; data folder is never touched, neither by installing nor by uninstalling.
;
; On a Windows older than 10 (NT 10.0; Windows Server 2016 on servers), where the bundled Node.js
; runtime does not start, it installs nothing: it says so (in silent mode too, through its exit
; code 1150, ERROR_OLD_WIN_VERSION) rather than leave a program behind that cannot run.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "StrFunc.nsh"
!include "WinVer.nsh"
${StrStr}

!define EXE "tessory-shell.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SETTINGS_KEY "Software\${COMPANY}\${PRODUCT}"
; How long the installer waits for a running copy to end before it gives up.
!define WAIT_TENTHS 600

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\${PRODUCT}"
InstallDirRegKey HKCU "${SETTINGS_KEY}" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright ${COMPANY}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"

Var Passive
Var Restart
Var Update
Var Arguments

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The flags come before /ARGS; everything after it belongs to the program, so a program argument
; that looks like a flag is never read as one.
Function .onInit
  ${IfNot} ${AtLeastWin10}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs Windows 10 or Windows Server 2016 or later: the Node.js runtime it runs on does not start on this version of Windows. Nothing was installed." /SD IDOK
    SetErrorLevel 1150
    Quit
  ${EndIf}
  SetShellVarContext current
  ${GetParameters} $0
  ${StrStr} $1 $0 "/ARGS"
  StrLen $2 $0
  StrLen $3 $1
  IntOp $2 $2 - $3
  StrCpy $4 $0 $2
  StrCpy $Arguments $1 "" 5
  ; Leading spaces of the arguments are the separator, not part of them.
  ${Do}
    StrCpy $5 $Arguments 1
    ${If} $5 != " "
      ${Break}
    ${EndIf}
    StrCpy $Arguments $Arguments "" 1
  ${Loop}
  StrCpy $Passive 0
  StrCpy $Restart 0
  StrCpy $Update 0
  ClearErrors
  ${GetOptions} "$4 " "/P " $5
  ${IfNot} ${Errors}
    StrCpy $Passive 1
  ${EndIf}
  ClearErrors
  ${GetOptions} "$4 " "/R " $5
  ${IfNot} ${Errors}
    StrCpy $Restart 1
  ${EndIf}
  ClearErrors
  ${GetOptions} "$4 " "/UPDATE " $5
  ${IfNot} ${Errors}
    StrCpy $Update 1
  ${EndIf}
  ${If} $Passive == 1
    SetAutoClose true
  ${EndIf}
FunctionEnd

Function SkipWhenPassive
  ${If} $Passive == 1
    Abort
  ${EndIf}
FunctionEnd

; A program file that is running cannot be opened for writing; the updater starts this installer
; and then ends the shell, and the shell's server ends with it.
!macro WaitForFile PREFIX FILE
  Push "${FILE}"
  Call ${PREFIX}WaitForFile
!macroend

!macro DefineWaitForFile PREFIX
Function ${PREFIX}WaitForFile
  Exch $0
  Push $1
  Push $2
  StrCpy $1 0
  ${Do}
    ${IfNot} ${FileExists} $0
      ${Break}
    ${EndIf}
    ClearErrors
    FileOpen $2 $0 a
    ${IfNot} ${Errors}
      FileClose $2
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    ${If} $1 >= ${WAIT_TENTHS}
      ${If} ${Silent}
      ${OrIf} $Passive == 1
        SetErrorLevel 5
        Quit
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${PRODUCT} is still running. Close it, then choose Retry." /SD IDCANCEL IDRETRY +2
      Quit
      StrCpy $1 0
    ${EndIf}
    Sleep 100
  ${Loop}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro DefineWaitForFile ""
!insertmacro DefineWaitForFile "un."

Section "Install"
  SetOutPath "$INSTDIR"
  !insertmacro WaitForFile "" "$INSTDIR\${EXE}"
  !insertmacro WaitForFile "" "$INSTDIR\resources\node.exe"
  ; The web application is replaced as a whole, so no file of the old version stays behind.
  RMDir /r "$INSTDIR\resources\next"
  File "/oname=${EXE}" "${SHELL_EXE}"
  SetOutPath "$INSTDIR\resources"
  File "${STAGE}/resources/node.exe"
  SetOutPath "$INSTDIR\resources\next"
  File /r "${STAGE}/resources/next/*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ${If} $Update != 1
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}"
  ${EndIf}

  ${If} $Restart == 1
    Exec '"$INSTDIR\${EXE}" $Arguments'
  ${EndIf}
SectionEnd

Function un.onInit
  SetShellVarContext current
  StrCpy $Passive 0
FunctionEnd

Section "Uninstall"
  !insertmacro WaitForFile "un." "$INSTDIR\${EXE}"
  !insertmacro WaitForFile "un." "$INSTDIR\resources\node.exe"
  Delete "$INSTDIR\${EXE}"
  RMDir /r "$INSTDIR\resources"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\${COMPANY}"
SectionEnd
