; The per-user installer of Quorel LPR: no administrator rights; the program,
; lpr-convert.exe, a Start-menu entry, the program under "Abrir con" for
; .xlsx, .xls, .ods and .csv (never as their default program) and an
; uninstaller that removes all of it. /S installs or uninstalls silently.
; makensis -DOUTFILE=... -DPROGRAM=... -DCONVERTER=... -DICON=... installer.nsi
Unicode true
; A 64-bit installer for a 64-bit program (and for 64-bit-only Wine).
Target amd64-unicode
SetCompressor /SOLID lzma
!define PRODUCT "Quorel LPR"
!define VERSION "0.1.0"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QuorelLPR"
; The program's own entry among the user's applications, which "Abrir con"
; lists for the types named under it; each type then names the program in
; its OpenWithList, which leaves the type's default program as it was.
!define APPLICATION_KEY "Software\Classes\Applications\quorel-lpr.exe"
!macro OpenWith EXTENSION
  WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" "${EXTENSION}" ""
  WriteRegStr HKCU "Software\Classes\${EXTENSION}\OpenWithList\quorel-lpr.exe" "" ""
!macroend
!macro NoLongerOpenWith EXTENSION
  DeleteRegKey HKCU "Software\Classes\${EXTENSION}\OpenWithList\quorel-lpr.exe"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXTENSION}\OpenWithList"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXTENSION}"
!macroend

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
ShowInstDetails nevershow

VIProductVersion "0.1.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "Quorel"
VIAddVersionKey /LANG=0 "LegalCopyright" "Quorel"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=quorel-lpr.exe" "${PROGRAM}"
  File "/oname=lpr-convert.exe" "${CONVERTER}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\quorel-lpr.exe" "" "$INSTDIR\quorel-lpr.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quorel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorel-lpr.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKCU "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\quorel-lpr.exe,0"
  WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\quorel-lpr.exe" "%1"'
  !insertmacro OpenWith ".xlsx"
  !insertmacro OpenWith ".xls"
  !insertmacro OpenWith ".ods"
  !insertmacro OpenWith ".csv"
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\quorel-lpr.exe"
  Delete "$INSTDIR\lpr-convert.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${APPLICATION_KEY}"
  !insertmacro NoLongerOpenWith ".xlsx"
  !insertmacro NoLongerOpenWith ".xls"
  !insertmacro NoLongerOpenWith ".ods"
  !insertmacro NoLongerOpenWith ".csv"
SectionEnd
