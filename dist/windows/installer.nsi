; The Windows installer: both programs, the PCI ID database beside them
; (Windows has none; the programs read the NVMe controllers' vendor names
; from it) and smartmontools' drive database (the USB disk bridges it
; names), a start-menu folder and an uninstaller. scripts/package-windows
; builds it with makensis, giving VERSION, FILE_VERSION (VERSION in four
; numbers, as Windows version resources have them), FILES_DIR (the stripped
; programs, pci.ids and drivedb.h), ICON (the programs' icon) and OUTFILE.
Unicode true
; A 64-bit installer for the 64-bit programs (and for Wine without its 32-bit half).
Target amd64-unicode
SetCompressor /SOLID lzma

!include FileFunc.nsh

!define PRODUCT "Zentrova"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zentrova"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show

VIProductVersion "${FILE_VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Zentrova project"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Zentrova"
  SetRegView 64
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${FILES_DIR}/zentrova.exe"
  File "${FILES_DIR}/zentrova-gui.exe"
  File "${FILES_DIR}/pci.ids"
  File "${FILES_DIR}/drivedb.h"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\zentrova-gui.exe" "" \
    "$INSTDIR\zentrova-gui.exe" 0
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe" "" \
    "$INSTDIR\uninstall.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Zentrova project"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\zentrova-gui.exe",0'
  ; What the folder holds, in KiB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$INSTDIR\zentrova.exe"
  Delete "$INSTDIR\zentrova-gui.exe"
  Delete "$INSTDIR\pci.ids"
  Delete "$INSTDIR\drivedb.h"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; The uninstaller runs from a copy of itself in a folder of its own in
; %TEMP% (~nsuN.tmp), which Windows would remove only at the next restart.
; Once the uninstaller's window has closed (or, silent, once it has
; succeeded), a hidden command removes the copy as soon as it has ended
; (trying for half a minute, a second apart) and then its folder, which
; rmdir removes only when nothing else is in it.
!macro RemoveTemporaryCopy done
  ${GetParent} "$EXEDIR" $0
  StrCmp $0 $TEMP 0 ${done}
  ${GetFileName} "$EXEDIR" $1
  StrCpy $2 $1 4
  StrCmp $2 "~nsu" 0 ${done}
  ExecShell "open" "$SYSDIR\cmd.exe" '/C for /L %i in (1,1,30) do @if exist "$EXEPATH" (ping -n 2 127.0.0.1 >NUL & del /F /Q "$EXEPATH" >NUL 2>&1) & rmdir "$EXEDIR" >NUL 2>&1' SW_HIDE
  ${done}:
!macroend

Function un.onUninstSuccess
  IfSilent 0 notSilent
  !insertmacro RemoveTemporaryCopy silentDone
  notSilent:
FunctionEnd

Function un.onGUIEnd
  !insertmacro RemoveTemporaryCopy guiDone
FunctionEnd
