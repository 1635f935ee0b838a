/* A tiny loadable library for the dynamic-library tests: one exported
 * function with a known result. */
__attribute__((visibility("default"))) int tarrow_test_module_answer(void);

int tarrow_test_module_answer(void) { return 42; }
