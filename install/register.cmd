@echo off
rem Registers the npMorvane.dll that lies beside this script for NPAPI
rem browsers, under Software\MozillaPlugins: for the current user, or with
rem /machine for every user of the machine, which needs an administrator's
rem prompt. unregister.cmd takes it away again.
rem   register.cmd [/machine]
setlocal
set "plugin=%~dp0npMorvane.dll"
set "root=HKCU"
set "view="
if "%~1"=="" goto chosen
if /i not "%~1"=="/machine" goto usage
set "root=HKLM"
rem A 32-bit browser on 64-bit Windows reads the 32-bit view of HKLM\Software.
if defined PROCESSOR_ARCHITEW6432 set "view=/reg:32"
if /i "%PROCESSOR_ARCHITECTURE%"=="AMD64" set "view=/reg:32"
if /i "%PROCESSOR_ARCHITECTURE%"=="ARM64" set "view=/reg:32"
:chosen
if not exist "%plugin%" goto missing
set "key=%root%\Software\MozillaPlugins\@kelvora/npMorvane,version=1.0.0.1"
set "type=application/grid-plugin-version-1.0.0.1"
set "description=npMorvane-v-3.1.0.260043"
rem Each step checks errorlevel: Wine's cmd loses the status that "||"
rem should see after a call.
call :value Path "%plugin%"
if errorlevel 1 goto failed
call :value Description "%description%"
if errorlevel 1 goto failed
call :value ProductName "Kelvora"
if errorlevel 1 goto failed
call :value Vendor "Kelvora"
if errorlevel 1 goto failed
call :value Version "1.0.0.1"
if errorlevel 1 goto failed
reg add "%key%\MimeTypes\%type%" /v Description /d "%description%" /f %view% >nul 2>&1
if errorlevel 1 goto failed
echo registered "%plugin%" under %key%
exit /b 0

:value
reg add "%key%" /v %1 /d %2 /f %view% >nul 2>&1
exit /b %errorlevel%

:usage
echo usage: register.cmd [/machine] 1>&2
exit /b 2

:missing
echo register: "%plugin%" is missing 1>&2
exit /b 1

:failed
echo register: could not write %key% 1>&2
echo register: for /machine, run it from an administrator's prompt 1>&2
exit /b 1
