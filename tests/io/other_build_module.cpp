// A module that claims another build, for the loader's test.
extern "C" __attribute__((visibility("default"))) const char* pna_module_build_id() {
    return "0.0.0 (commit 0000000) other";
}
extern "C" __attribute__((visibility("default"))) int pna_test_entry() {
    return 1;
}
