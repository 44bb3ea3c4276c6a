@echo off
rem Takes away what register.cmd wrote: for the current user, or with
rem /machine for every user of the machine.
rem   unregister.cmd [/machine]
setlocal
set "root=HKCU"
set "view="
if "%~1"=="" goto chosen
if /i not "%~1"=="/machine" goto usage
set "root=HKLM"
rem The key lies in the 32-bit view, where register.cmd wrote it.
if defined PROCESSOR_ARCHITEW6432 set "view=/reg:32"
if /i "%PROCESSOR_ARCHITECTURE%"=="AMD64" set "view=/reg:32"
if /i "%PROCESSOR_ARCHITECTURE%"=="ARM64" set "view=/reg:32"
:chosen
set "key=%root%\Software\MozillaPlugins\@kelvora/npMorvane,version=1.0.0.1"
reg query "%key%" %view% >nul 2>&1
if errorlevel 1 goto absent
reg delete "%key%" /f %view% >nul 2>&1
if errorlevel 1 goto failed
echo removed %key%
exit /b 0

:absent
echo nothing to remove: %key% does not exist
exit /b 0

:usage
echo usage: unregister.cmd [/machine] 1>&2
exit /b 2

:failed
echo unregister: could not remove %key% 1>&2
echo unregister: for /machine, run it from an administrator's prompt 1>&2
exit /b 1
