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

; The installer's own log, $INSTDIR\install.log, beside the details list (a silent installer shows
; none): the steps that guard the installation, so that they can be checked afterwards.
Var Log
!macro LOG TEXT
  DetailPrint "${TEXT}"
  FileWrite $Log "${TEXT}$\r$\n"
!macroend

; Runs icacls by full path on the installation folder, logs the command and its result and stops
; the installation when it fails.
!macro ICACLS ARGUMENTS
  nsExec::ExecToStack '"$SYSDIR\icacls.exe" "$INSTDIR" ${ARGUMENTS}'
  Pop $0
  Pop $1
  !insertmacro LOG "access list: icacls $INSTDIR ${ARGUMENTS} -> $0"
  ${If} $0 != 0
    !insertmacro LOG "$1"
    FileClose $Log
    MessageBox MB_OK|MB_ICONSTOP "无法设置安装文件夹“$INSTDIR”的访问权限，安装已停止。请选择另一个文件夹。" /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
!macroend

; Refuses a folder that holds files of something else: the folder's access list is about to be
; replaced, its contents' too. (A drive's root NSIS never takes as the installation folder.)
!macro REFUSE_FOLDER WHY
  MessageBox MB_OK|MB_ICONSTOP "不能安装到“$INSTDIR”：${WHY}。请选择一个新的或空的文件夹。" /SD IDOK
  SetErrorLevel 3
  Quit
!macroend
Function CheckInstallFolder
  ${If} ${FileExists} "$INSTDIR\Orvane.exe"
    Return
  ${EndIf}
  ; Otherwise only what an uninstall keeps, the player's data in user\, may be there.
  FindFirst $0 $1 "$INSTDIR\*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
    ${AndIf} $1 != "user"
      FindClose $0
      !insertmacro REFUSE_FOLDER "文件夹里已有其他文件"
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
FunctionEnd

Section "${TITLE}（必需）" SecProgram
  SectionIn RO
  SetShellVarContext all
  Call CheckInstallFolder
  CreateDirectory "$INSTDIR"
  FileOpen $Log "$INSTDIR\install.log" w
  ; The companion runs elevated and loads libraries and settings from its folder, so only
  ; administrators may change what is in it, wherever it is: owner Administrators, no inherited
  ; entries, Administrators and SYSTEM full control, Users read and execute (SIDs, not names,
  ; which differ by language). Files left from an earlier installation take the folder's list.
  !insertmacro ICACLS "/setowner *S-1-5-32-544 /T /C /Q"
  !insertmacro ICACLS "/reset /T /C /Q"
  !insertmacro ICACLS "/inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /C /Q"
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
  !insertmacro LOG "installed ${VERSION} into $INSTDIR"
  FileClose $Log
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
  Delete "$INSTDIR\install.log"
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
