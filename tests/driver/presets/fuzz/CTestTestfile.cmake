add_test(input_fuzzer "sh" "../record.sh" "input_fuzzer")
