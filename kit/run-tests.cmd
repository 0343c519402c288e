@echo off
rem The calculator's self-test on this PC. kit_runner.exe beside this script
rem does the work: it runs each test program of test-programs.txt, writes
rem everything to result.txt and ends with one line "N passed, M failed".
rem Exit code 0 only when all pass. Names given on the command line run only
rem those programs. The runner itself refuses to run in a temporary copy
rem that an archiver made of the zip's files; what only this script sees is
rem a copy of itself alone, without the runner. This file stays ASCII: cmd
rem reads it in the console's code page, and the folder's own name comes
rem from %~dp0 alone.
setlocal
rem The runner tells a double-click ("cmd /c" in a window of its own) from a
rem prompt by this, and waits for a key only after a double-click.
set "LPG_KIT_CMDLINE=%cmdcmdline:"=%"
if not exist "%~dp0kit_runner.exe" goto unpack
"%~dp0kit_runner.exe" %*
exit /b %errorlevel%

:unpack
echo run-tests.cmd runs only in the unpacked kit, and this is not it:
echo "%~dp0"
echo has no kit_runner.exe. It may be a temporary copy of this file alone,
echo which Explorer, 7-Zip or WinRAR made to open it from inside the zip.
echo Unpack the whole zip first (right-click it, "Extract All..."; in 7-Zip or
echo WinRAR "Extract to"), then start run-tests.cmd in the unpacked folder.
echo.
echo 0 passed, 1 failed
rem Started by a double-click, the window would close with the message.
if not defined LPG_KIT_CMDLINE exit /b 2
if /i not "%LPG_KIT_CMDLINE:run-tests=%"=="%LPG_KIT_CMDLINE%" pause
exit /b 2
