# Stand-ins for the Windows preset's tests: one under Wine without a window,
# three that show windows.
add_test(model_test_win32 "sh" "../record.sh" "model_test_win32")
add_test(dialog_test_ru "sh" "../record.sh" "dialog_test_ru")
add_test(dialog_test_c "sh" "../record.sh" "dialog_test_c")
add_test(process_test "sh" "../record.sh" "process_test")
set_tests_properties(dialog_test_ru dialog_test_c process_test PROPERTIES RESOURCE_GROUPS "screens:1")
