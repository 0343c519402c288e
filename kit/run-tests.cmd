@echo off
rem The calculator's self-test on this PC. kit_runner.exe beside this script
rem does the work: it runs each test program of test-programs.txt, writes
rem everything to result.txt and ends with one line "N passed, M failed".
rem Exit code 0 only when all pass. Names given on the command line run only
rem those programs. This file stays ASCII: cmd reads it in the console's code
rem page, and the folder's own name comes from %~dp0 alone.
setlocal
set "LPG_KIT_FOLDER=%~dp0"
rem Explorer, 7-Zip and WinRAR start a file from inside a zip from a copy, of
rem that file alone or of the rest too, in a folder inside the temporary
rem folder, and delete it later: Explorer's named after the zip
rem ("Temp1_kit.zip", "{GUID}_kit.zip.9f5" and others, each with ".zip" in
rem it), 7-Zip's "7z" and a capital letter ("7zO...", "7zE...", "7zS...")
rem and WinRAR's "Rar$EX...". The temporary folder is the one they ask
rem Windows for (GetTempPath): TMP, else TEMP, else the profile folder, else
rem the Windows folder. Inside or not is told by the short names, since the
rem variable may name one, in any case of the letters; ".zip" by the long
rem name, since a short one may lack it; "Rar$" by either, since a short
rem name keeps its first letters. 7-Zip's are told by the long name of the
rem first folder below, whose short one ("7ZO8A3~1") has lost their case, in
rem that case alone, since "7zip" or "7z kit" may be a tester's own: "if"
rem without /i compares case and all, where findstr's [A-Z] would take small
rem letters too.
set "LPG_TEMP=%TMP%"
if not defined LPG_TEMP set "LPG_TEMP=%TEMP%"
if not defined LPG_TEMP set "LPG_TEMP=%USERPROFILE%"
if not defined LPG_TEMP set "LPG_TEMP=%SystemRoot%"
set "LPG_KIT_SHORT=%~sdp0"
for %%I in ("%LPG_TEMP%\.") do set "LPG_TEMP_SHORT=%%~sfI\"
call set "LPG_BELOW_TEMP=%%LPG_KIT_SHORT:*%LPG_TEMP_SHORT%=%%"
set "LPG_IN_TEMP="
if /i "%LPG_TEMP_SHORT%%LPG_BELOW_TEMP%"=="%LPG_KIT_SHORT%" set "LPG_IN_TEMP=1"
if defined LPG_IN_TEMP if /i not "%LPG_KIT_FOLDER:.zip=%"=="%LPG_KIT_FOLDER%" goto unpack
if defined LPG_IN_TEMP if /i "%LPG_BELOW_TEMP:~0,4%"=="Rar$" goto unpack
set "LPG_FIRST_SHORT="
if defined LPG_IN_TEMP for /f "delims=\" %%F in ("%LPG_BELOW_TEMP%") do set "LPG_FIRST_SHORT=%%F"
set "LPG_FIRST=%LPG_FIRST_SHORT%"
rem A name Windows made short has a "~", and a search of its folder for it
rem finds its long name. A DIRCMD of the tester's could make dir pause.
set "DIRCMD="
if defined LPG_FIRST if not "%LPG_FIRST:*~=%"=="%LPG_FIRST%" for /f "delims=" %%D in ('dir /b /ad "%LPG_TEMP_SHORT%%LPG_FIRST_SHORT%*" 2^>nul') do set "LPG_FIRST=%%D"
if defined LPG_FIRST if "%LPG_FIRST:~0,2%"=="7z" for %%L in (A B C D E F G H I J K L M N O P Q R S T U V W X Y Z) do if "%LPG_FIRST:~2,1%"=="%%L" goto unpack
if not exist "%~dp0kit_runner.exe" goto unpack
rem The runner tells a double-click ("cmd /c" in a window of its own) from a
rem prompt by this, and waits for a key only after a double-click.
set "LPG_KIT_CMDLINE=%cmdcmdline:"=%"
"%~dp0kit_runner.exe" %*
exit /b %errorlevel%

:unpack
echo run-tests.cmd runs only in the unpacked kit, and this is not it:
echo "%~dp0"
echo is a folder inside the zip (a temporary copy, which Explorer, 7-Zip or
echo WinRAR deletes with result.txt), or kit_runner.exe is missing from it.
echo Unpack the whole zip first (right-click it, "Extract All..."; in 7-Zip or
echo WinRAR "Extract to"), then start run-tests.cmd in the unpacked folder.
echo.
echo 0 passed, 1 failed
rem Started by a double-click, the window would close with the message.
set "LPG_KIT_CMDLINE=%cmdcmdline:"=%"
if not defined LPG_KIT_CMDLINE exit /b 2
if /i not "%LPG_KIT_CMDLINE:run-tests=%"=="%LPG_KIT_CMDLINE%" pause
exit /b 2
