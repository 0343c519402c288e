@echo off
rem The calculator's self-test on this PC: runs each test program in this
rem folder, one after the other, and ends with one line "N passed, N failed".
rem Exit code 0 only when all pass. Names given on the command line run
rem only those programs.
setlocal
cd /d "%~dp0"
set passed=0
set failed=0
set programs=%*
if "%programs%"=="" set programs=model_test.exe dialog_test.exe random_actions_test.exe process_test.exe
for %%p in (%programs%) do call :run %%p
echo.
echo %passed% passed, %failed% failed
if not "%failed%"=="0" exit /b 1
exit /b 0

:run
echo ==== %1
if not exist "%~1" (
    echo %1 is missing from this folder
    set /a failed+=1
    goto :eof
)
"%~1"
if errorlevel 1 (
    echo ==== %1 FAILED
    set /a failed+=1
) else (
    echo ==== %1 passed
    set /a passed+=1
)
goto :eof
