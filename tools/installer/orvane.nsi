; The Windows installer of one installation folder; tools/package compiles it with
;   -DARCH=x86_64|i686 -DVERSION=a.b.c.d -DPUBLISHER=... -DSOURCE=<installation folder>
;   -DFILES=<file lists> -DOUTFILE=<setup.exe>
;
; Command line of the installer:    /S silent, /D=FOLDER target folder (last, unquoted),
;                                   /NODESKTOP no desktop shortcut
; Command line of uninstall.exe:    /S silent, /KEEPDATA or /REMOVEDATA answers the question
;                                   whether to remove the player's data (silent default: keep)
Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma

!if "${ARCH}" == "x86_64"
  Target amd64-unicode
  !define PROGRAMS_FOLDER "$PROGRAMFILES64"
!else
  Target x86-unicode
  !define PROGRAMS_FOLDER "$PROGRAMFILES"
!endif

!define PRODUCT "Orvane"
!define TITLE "激战2Tavrin"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane"
; The companion holds this mutex while it runs; files in use cannot be replaced or removed.
!define INSTANCE_MUTEX "QuillRunOnlyOneInstance_GW2"
; Where the companion keeps the stored sign-in, below the player's roaming application data.
!define CREDENTIALS_FOLDER "marrowuserlogin"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "${FILES}"

Name "${TITLE}"
Caption "${TITLE} ${VERSION} 安装"
UninstallCaption "${TITLE} 卸载"
OutFile "${OUTFILE}"
InstallDir "${PROGRAMS_FOLDER}\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; The companion itself needs administrator rights; Program Files needs them too.
RequestExecutionLevel admin
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "FileDescription" "${TITLE} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${SOURCE}\OrvaneUIPro.ico"
!define MUI_UNICON "${SOURCE}\OrvaneUIPro.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Orvane.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行${TITLE}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Refuses to go on while the companion runs, in the words the companion uses for a second start.
!macro REFUSE_WHILE_RUNNING WHAT
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${INSTANCE_MUTEX}") p .r0'
  ${If} $0 P<> 0
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_OK|MB_ICONSTOP "${TITLE}正在运行，请先退出${TITLE}再${WHAT}。" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
!macroend

Section "${TITLE}（必需）" SecProgram
  SectionIn RO
  SetShellVarContext all
  ; Over an earlier installation the program files are replaced; the player's data in user\ and
  ; the stored sign-in are left as they are.
  !insertmacro ORVANE_INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${TITLE}"
  CreateShortCut "$SMPROGRAMS\${TITLE}\${TITLE}.lnk" "$INSTDIR\Orvane.exe" "" "$INSTDIR\OrvaneUIPro.ico" 0
  CreateShortCut "$SMPROGRAMS\${TITLE}\卸载${TITLE}.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\OrvaneUIPro.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "桌面快捷方式" SecDesktop
  SetShellVarContext all
  CreateShortCut "$DESKTOP\${TITLE}.lnk" "$INSTDIR\Orvane.exe" "" "$INSTDIR\OrvaneUIPro.ico" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "程序文件、开始菜单快捷方式和卸载程序。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "在桌面上放一个${TITLE}快捷方式。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  !insertmacro REFUSE_WHILE_RUNNING "安装"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/NODESKTOP" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecDesktop} 0
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro REFUSE_WHILE_RUNNING "卸载"
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  ; Asked before anything is removed; a silent uninstall keeps the data unless told otherwise.
  StrCpy $R9 "keep"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVEDATA" $R1
  ${IfNot} ${Errors}
    StrCpy $R9 "remove"
  ${Else}
    ClearErrors
    ${GetOptions} $R0 "/KEEPDATA" $R1
    ${If} ${Errors}
      MessageBox MB_YESNO|MB_ICONQUESTION "是否同时删除您的个人数据？$\r$\n$\r$\n包括设置、活动时间表、头像和保存的登录信息。选择“否”将保留这些数据，重新安装后可继续使用。" /SD IDNO IDNO keep
      StrCpy $R9 "remove"
      keep:
    ${EndIf}
  ${EndIf}

  Delete "$DESKTOP\${TITLE}.lnk"
  Delete "$SMPROGRAMS\${TITLE}\${TITLE}.lnk"
  Delete "$SMPROGRAMS\${TITLE}\卸载${TITLE}.lnk"
  RMDir "$SMPROGRAMS\${TITLE}"

  !insertmacro ORVANE_REMOVE_FILES
  ; What the programs write beside themselves that is not the player's: logs, the fetched version
  ; file and server list, and the updater's working files.
  RMDir /r "$INSTDIR\log"
  Delete "$INSTDIR\server_version.ini"
  Delete "$INSTDIR\TV.temp"
  Delete "$INSTDIR\LocalDate.ini"
  Delete "$INSTDIR\UpDate.ini"
  Delete "$INSTDIR\Update_Logo.txt"
  Delete "$INSTDIR\delete.bat"
  Delete "$INSTDIR\*.tmp"
  Delete "$INSTDIR\uninstall.exe"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ${If} $R9 == "remove"
    RMDir /r "$INSTDIR\user"
    SetShellVarContext current
    Delete "$APPDATA\${CREDENTIALS_FOLDER}\logininfo.ini"
    RMDir "$APPDATA\${CREDENTIALS_FOLDER}"
    SetShellVarContext all
  ${EndIf}
  RMDir "$INSTDIR"
SectionEnd
