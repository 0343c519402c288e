# Stand-ins for the host preset's tests: model_test has a namesake in win32.
add_test(model_test "sh" "../record.sh" "model_test")
add_test(rules_test "sh" "../record.sh" "rules_test")
