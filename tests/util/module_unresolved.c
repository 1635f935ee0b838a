/* A loadable library that calls a function nobody defines: loading it with
 * every symbol bound at once must fail. */
int tarrow_test_missing_function(void);
__attribute__((visibility("default"))) int tarrow_test_calls_missing(void);

int tarrow_test_calls_missing(void) { return tarrow_test_missing_function(); }
