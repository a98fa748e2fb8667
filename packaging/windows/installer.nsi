; The Windows installer of one game's launcher, built by packaging/package.py:
;   makensis -INPUTCHARSET UTF8 -DGAME_NSH=game.nsh installer.nsi
; game.nsh defines PACKAGE, TITLE, CLIENT_NAME, VERSION, PRODUCT_VERSION,
; PUBLISHER, SITE, EXE, ICON and OUTFILE.
;
; It installs microclient.exe into the programs folder for every user, adds a
; Start menu entry and registers its uninstaller with the system's program
; list. /S installs (and the uninstaller's /S removes) without asking.
Unicode true
; The launcher is a 64-bit program; so is its installer.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "${GAME_NSH}"
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PACKAGE}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define PROGRAM "microclient.exe"

Name "${TITLE}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${TITLE}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${TITLE}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${TITLE} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartGame
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the one used where the system's is none of these.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString Running ${LANG_SIMPCHINESE} "${TITLE} 正在运行，请先退出游戏。"
LangString Running ${LANG_ENGLISH} "${TITLE} is running. Please end the game first."

; Stops when the game runs: Windows cannot replace or delete a running
; program. The launcher holds a named mutex called after its client name
; while it runs.
!macro StopIfRunning
  StrCpy $1 "${CLIENT_NAME}"
  ${If} $1 != ""
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w r1) p .r0'
    ${If} $0 P<> 0
      System::Call 'kernel32::CloseHandle(p r0)'
      MessageBox MB_OK|MB_ICONEXCLAMATION "$(Running)" /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
  ${EndIf}
!macroend

Function .onInit
  SetRegView 64
  SetShellVarContext all
  !insertmacro StopIfRunning
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "/oname=${PROGRAM}" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${TITLE}.lnk" "$INSTDIR\${PROGRAM}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${SITE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; The installer runs elevated; the shell starts the game as the user who is
; logged on, so that its shortcut lands on that user's desktop.
Function StartGame
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\${PROGRAM}"'
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
  !insertmacro StopIfRunning
FunctionEnd

Section "Uninstall"
  ; The start-at-logon value the launcher writes (quoted, or as a bare path
  ; by older builds) is removed only when it starts this installation: every
  ; game built from this launcher writes a value of the same name.
  ReadRegStr $0 HKLM "${RUN_KEY}" "TEST"
  ${If} $0 == '"$INSTDIR\${PROGRAM}"'
  ${OrIf} $0 == "$INSTDIR\${PROGRAM}"
    DeleteRegValue HKLM "${RUN_KEY}" "TEST"
  ${EndIf}

  Delete "$SMPROGRAMS\${TITLE}.lnk"
  ; The shortcut the launcher writes at every start, on the desktop of the
  ; user who started it.
  SetShellVarContext current
  Delete "$DESKTOP\${TITLE}.lnk"
  SetShellVarContext all

  Delete "$INSTDIR\${PROGRAM}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
